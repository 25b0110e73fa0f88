#pragma once

#include "stream_recorder.h"

#include "beacon/beacon_source.h"
#include "result/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <optional>
#include <vector>

struct ArchivedBeacon;
class LiveDecoder;

// Live reception's beacons on their way into the archive, the same in both
// programs: the beacons of one turn of the event loop (one read of the
// source) are written in one transaction, on a thread of their own, so that
// the lines, the recording and the submission never wait for the database.
// Beacons a failing archive could not take wait and go with the next write;
// the one-beacon-once rule keeps a beacon written twice one.
//
// With a recording, each write also says in the archive how far into the
// recording it holds every beacon; the next run takes from the recording
// what an earlier one recorded but could not write (stopped or killed while
// its archive failed), before its own beacons, on the same thread.
class LiveArchive : public QObject
{
    Q_OBJECT

public:
    // `archive`: as --archive names it; `sourceName`: what the beacons are
    // said to come from (the TNC's address).
    LiveArchive(const QString &archive, const QString &sourceName, QObject *parent = nullptr);
    ~LiveArchive() override;

    // Before open(): the beacons are those `recorder` records; `source` as
    // the live session takes beacons.
    void follow(const StreamRecorder &recorder, const std::optional<BeaconSource> &source);
    // Opens the archive on its thread and waits for that: an archive that is
    // refused is said before reception starts. What the archive lacks of the
    // recording is taken after, on the archive's thread.
    Result<> open();
    void attach(LiveDecoder &decoder);
    // Writes what waits, and ends the thread.
    void stop();

    void beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs);

    qsizetype written() const { return m_written; }
    qsizetype waiting() const { return m_waiting; }

signals:
    // The archive cannot be written (said once until it works again), or
    // works again with what it missed.
    void failed(const QString &message);
    void resumed(const QString &message);
    // Beacons of the recording that the archive lacked are in it now, or a
    // log of the recording could not be read for them.
    void caughtUp(const QString &message);

private:
    class Writer;
    void writeTurn();
    void wrote(qsizetype written, qsizetype waiting, const QString &failure);

    QString m_sourceName;
    const StreamRecorder *m_recorder = nullptr;
    std::optional<BeaconSource> m_beaconSource;
    QThread m_thread;
    Writer *m_writer;
    std::vector<ArchivedBeacon> *m_pending;   // beacons of this turn of the event loop
    StreamRecorder::Position m_pendingEnd;    // of the recording, after the last of them
    QTimer m_turn;
    qsizetype m_written = 0;
    qsizetype m_waiting = 0;
    bool m_failing = false;
};
