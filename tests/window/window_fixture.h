#pragma once

#include "kiss_bytes.h"
#include "form1.h"
#include "session/decode_session.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <memory>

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

    BeaconView &view() { return form->view(); }
    const BeaconStore &store() const { return state.beacons(); }

    // Decodes a log held in memory, then refreshes the window as Open
    // Kissfile does after each file: channel 3 selected and marked, then the
    // navigator update.
    void load(const QByteArray &log)
    {
        state.DecodeKissBytes(log.constData(), log.size());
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
