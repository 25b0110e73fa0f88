#pragma once

#include "kiss_bytes.h"
#include "decode_bytes.h"
#include "beacon_view.h"
#include "form1.h"
#include "view_colours.h"
#include "session/decode_session.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTime>

#include <QAction>

#include <functional>
#include <memory>

// A control of a window, found as any user of the toolkit finds it: by the
// name the layout gives it. A control missing is a failure.
template <typename Control = QWidget>
Control *FindControl(const QWidget &window, const QString &name)
{
    auto *found = window.findChild<Control *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// A command of the menus, found by its object name.
inline QAction *MenuItem(const QWidget &window, const char *name)
{
    return FindControl<QAction>(window, QLatin1String(name));
}

inline QLineEdit *StatusLine(const QWidget &window)
{
    return FindControl<QLineEdit>(window, QStringLiteral("Text4"));
}

inline QPushButton *SnapshotButton(const QWidget &window)
{
    return FindControl<QPushButton>(window, QStringLiteral("Command1"));
}

// A main window over a fresh decoding state, its program directory a
// temporary one that may hold a conf.ini.
struct WindowFixture
{
    explicit WindowFixture(const QByteArray &confIni = QByteArray())
    {
        if (!confIni.isNull()) {
            QFile conf(programDir.filePath(QStringLiteral("conf.ini")));
            if (conf.open(QIODevice::WriteOnly))
                conf.write(confIni);
        }
        form = std::make_unique<Form1>(state, programDir.path());
    }

    const BeaconStore &store() const { return state.beacons(); }

    template <typename Control = QWidget>
    Control *control(const QString &name) const
    {
        return FindControl<Control>(*form, name);
    }
    // A member of a control array: "Option1_3" for Option1(3).
    template <typename Control = QWidget>
    Control *control(const char *name, int index) const
    {
        return control<Control>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    }

    BeaconView &view() const { return *control<BeaconView>(QStringLiteral("BeaconView")); }
    QRadioButton *option(int channel) const { return control<QRadioButton>("Option1", channel); }
    QLineEdit *valueBox(int channel) const { return control<QLineEdit>("Text1", channel); }
    QLabel *label(const char *name) const { return control<QLabel>(QLatin1String(name)); }
    QLineEdit *navigatorText() const { return control<QLineEdit>(QStringLiteral("Text2")); }
    QScrollBar *navigator() const { return control<QScrollBar>(QStringLiteral("HScroll1")); }
    QGroupBox *chartFrame() const { return control<QGroupBox>(QStringLiteral("Frame1")); }
    QCheckBox *formBox() const { return control<QCheckBox>(QStringLiteral("Check1")); }
    // Instantiated only where channel_chart.h is included: the chart
    // library's header would double the compile time of every window test.
    template <typename Chart = class ChannelChart>
    Chart *chart() const { return control<Chart>(QStringLiteral("MSChart1")); }
    QLineEdit *statusLine() const { return StatusLine(*form); }
    QPushButton *snapshotButton() const { return SnapshotButton(*form); }
    QWidget *clientArea() const { return form->centralWidget(); }

    // The channel whose value box is highlighted, the one the chart shows;
    // -1 unless exactly one is.
    int highlightedChannel() const
    {
        int highlighted = -1;
        for (int n = 0; n < ChannelCount; ++n) {
            if (valueBox(n)->palette().color(QPalette::Base) != ValueBoxSelected)
                continue;
            if (highlighted >= 0)
                return -1;
            highlighted = n;
        }
        return highlighted;
    }
    // A click on a channel's option button, as the user gives it.
    void choose(int channel) const { option(channel)->click(); }

    // Decodes a log held in memory, then refreshes the window as Open
    // Kissfile does after each file: channel 3 selected and marked, then the
    // navigator update.
    void load(const QByteArray &log)
    {
        DecodeKissBytes(state, log);
        view().refreshAfterLog();
    }

    QTemporaryDir programDir;
    DecodeSession state;
    std::unique_ptr<Form1> form;
};

// A log of `count` beacons, each under its own time stamp: beacon i was
// received at 12:00:00 plus i seconds on 2017-06-21, and channel `channel`
// holds the byte `byteOf(i)`.
inline QByteArray BeaconLog(int count, int channel, const std::function<unsigned char(int)> &byteOf)
{
    QByteArray log;
    for (int i = 1; i <= count; ++i) {
        const QTime time = QTime(12, 0).addSecs(i);
        log += KissBytes::stamp("2017-06-21 " + time.toString(QStringLiteral("hh:mm:ss")).toLatin1());
        log += KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 36 + channel, byteOf(i)));
    }
    return log;
}

// The row label of beacon i of BeaconLog.
inline QString BeaconLogLabel(int i)
{
    return QTime(12, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss"));
}
