#pragma once

#include "limits/channel_limits.h"
#include "result/result.h"
#include "trend/time_span.h"
#include "trend/trend_index.h"

#include <QWidget>

class BeaconStore;
class FrameLog;
class QCheckBox;
class DateTimeField;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class TrendPlot;
struct ExportFormat;

// View > Trends...: the channels ticked in a list, each in a band over one
// time axis in UTC, with presets and a typed span, the gap, Follow, and
// the span shown written out as an export or a picture. Beacons without a
// trusted reception time are counted below, not drawn.
class TrendsWindow : public QWidget
{
    Q_OBJECT

public:
    TrendsWindow(const BeaconStore &store, const FrameLog &frames, QWidget *parent = nullptr);

    // The store changed (a load, live beacons): the bands take the new beacons;
    // with Follow ticked the newest stays in view.
    void storeChanged();
    // The limits of limits.ini, drawn as bands behind each channel.
    void setLimits(const LimitSet &limits);
    // The beacons of the span shown, in time order.
    Result<> exportSpan(const ExportFormat &format, const QString &path) const;
    // The bands as shown, a PNG or (by the name's extension) a PDF.
    Result<> savePicture(const QString &path);

    const TrendIndex &index() const { return m_index; }
    TrendPlot &plot() const { return *m_plot; }

signals:
    // The user clicked the beacon in `slot`.
    void beaconChosen(int slot);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSide();
    QWidget *buildSpanRow();
    void channelsTicked();
    void showPreset(const TimeSpan &span);
    void showTypedSpan();
    void followTicked(bool follow);
    void spanShown(const TimeSpan &span);
    void showUntimed();
    void askExport(const ExportFormat &format);
    void askPicture(const QString &extension);
    QString suggestedPath(const QString &extension) const;

    const BeaconStore &m_store;
    const FrameLog &m_frames;
    TrendIndex m_index;
    int m_storeResets = 0;   // the store's resetNumber() when the index was last brought up to date
    TrendPlot *m_plot = nullptr;
    QListWidget *m_channels = nullptr;
    DateTimeField *m_from = nullptr;
    DateTimeField *m_to = nullptr;
    QLabel *m_spanProblem = nullptr;   // why the span typed is refused
    QDoubleSpinBox *m_gapFactor = nullptr;
    QCheckBox *m_follow = nullptr;
    QLabel *m_pointed = nullptr;
    QLabel *m_untimed = nullptr;
};
