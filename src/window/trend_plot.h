#pragma once

#include "limits/channel_limits.h"

#include "trend/time_span.h"
#include "trend/trend_trace.h"

#include <qcustomplot.h>

#include <QList>
#include <QPointer>

class QRubberBand;
class TimeAxisTicker;
class TrendIndex;

// The channels of the Trends window, each in a band of its own, stacked
// over one time axis in UTC: zooming or moving one moves them all. The mouse
// wheel zooms about the pointer, dragging moves, a rectangle dragged with
// the right button (or with Shift) zooms to it; the arrows move (left,
// right) and zoom (up, down), + and - zoom, Home shows every beacon. The
// value axis of each band spans the values shown.
class TrendPlot : public QCustomPlot
{
    Q_OBJECT

public:
    explicit TrendPlot(const TrendIndex &index, QWidget *parent = nullptr);

    void setChannels(const QList<int> &channels);
    // Each band shows its channel's limits as coloured bands behind it.
    void setLimits(const LimitSet &limits);
    QList<int> channels() const;
    // Clamped to keep beacons in view, then drawn.
    void setSpan(const TimeSpan &span);
    TimeSpan span() const { return m_span; }
    // A gap is this many times the median spacing of the beacons shown.
    void setGapFactor(double factor);
    qint64 gapThreshold() const { return m_gapThreshold; }
    // The arrows, + and - and Home, wherever in the window they were pressed;
    // false for another key.
    bool moveOrZoomByKey(int key);
    // Draws the bands again over the index as it now stands.
    void redraw();

    // The band of `channel`, null when it is not shown: what a band adds
    // (such as limits) goes into its rectangle.
    QCPAxisRect *bandRect(int channel) const;
    // What the band of `channel` drew last.
    const TrendTrace *trace(int channel) const;
    // What the plot says over the bands when the span holds no beacon; empty otherwise.
    QString emptyNote() const;
    // The instant under a pixel column of the plot.
    qint64 msecsAt(double x) const;
    // The pixel column of an instant.
    double xOf(qint64 msecs) const;

signals:
    void spanChanged(const TimeSpan &span);
    // The beacon nearest the pointer, as text; empty when the pointer left the bands.
    void pointed(const QString &text);
    // The user clicked next to the beacon in `slot`.
    void beaconClicked(int slot);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    LimitSet m_limits;
    struct Band
    {
        int channel;
        QCPAxisRect *rect;
        QCPGraph *line;
        QCPGraph *points;
        TrendTrace trace;
    };
    void addBand(int channel);
    int captionHeight() const;
    int timeLabelsHeight() const;
    void evenBandHeights();
    void drawBand(Band &band, const TrendColumns &columns);
    int plotColumns() const;
    const Band *bandAt(const QPointF &pos) const;
    void point(const QPointF &pos);
    void click(const QPointF &pos);
    void markBeacon(const Band &band, qint64 msecs, double value);
    void hideMarker();
    void showEmptyNote(const TrendColumns &columns);

    const TrendIndex &m_index;
    QList<Band> m_bands;
    QSharedPointer<TimeAxisTicker> m_ticker;
    QCPMarginGroup *m_margins = nullptr;
    TimeSpan m_span;
    double m_gapFactor;
    qint64 m_gapThreshold = 0;

    enum class Drag { None, Pan, Rectangle };
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    TimeSpan m_pressSpan;
    bool m_moved = false;
    QRubberBand *m_rubberBand = nullptr;
    QPointer<QCPItemTracer> m_marker;   // made again after the bands change, which removes every item
    QPointer<QCPItemText> m_emptyNote;   // likewise
};
