#pragma once

#include "stream_recorder.h"

#include "beacon/beacon_source.h"
#include "result/result.h"
#include "result/said_once_latch.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class ArchiveWriter;
struct ArchiveWriterState;
struct ArchivedBeacon;
class LiveDecoder;

// Live reception's beacons on their way into the archive, the same in both
// programs: the beacons of one turn of the event loop (one read of the
// source) are written in one transaction, on a thread of their own, so that
// the lines, the recording and the submission never wait for the database.
// Beacons a failing archive could not take wait; the connection is let go
// and made again after 1 s, doubling up to 30 s, as a TNC is tried, and the
// beacons that waited go with the first write that works. The one-beacon-once
// rule keeps a beacon written twice one.
//
// With a recording, each write also says in the archive how far into the
// recording it holds every beacon; the next run takes from the recording
// what an earlier one recorded but could not write (stopped or killed while
// its archive failed), before its own beacons, on the same thread.
class LiveArchive : public QObject
{
    Q_OBJECT

public:
    // How long stop() lets the writes in hand go on, and then how long a
    // write that was interrupted may take to give up.
    static constexpr int StopWritingMs = 1000;
    static constexpr int StopInterruptedMs = 500;

    // `archive`: as --archive names it; `sourceName`: what the beacons are
    // said to come from (the TNC's address); `station`: the call sign of the
    // station that hears them, empty when it has none.
    LiveArchive(const QString &archive, const QString &sourceName, const QString &station = {},
                QObject *parent = nullptr);
    ~LiveArchive() override;

    // Before open(): the beacons are those `recorder` records; `source` as
    // the live session takes beacons.
    void follow(const StreamRecorder &recorder, const std::optional<BeaconSource> &source);
    // Opens the archive on its thread and waits for that: an archive that is
    // refused is said before reception starts. A server that cannot be
    // reached is said (failed()) and tried again while reception goes on.
    // What the archive lacks of the recording is taken after, on the
    // archive's thread.
    Result<> open();
    void attach(LiveDecoder &decoder);
    // Writes what waits, for StopWritingMs at most from finish(); a write
    // that takes longer (a lock another program holds, a server that does
    // not answer) is interrupted, and its beacons are counted in waiting().
    // Ends the thread, or leaves it to the end of the program when it still
    // does not return. finish() only starts that, so that the rest of a
    // program's ending runs meanwhile; stop() finishes first when needed.
    void finish();
    void stop();

    void beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs, bool stamped);

    qsizetype written() const;
    // Beacons received and not yet in the archive.
    qsizetype waiting() const;

signals:
    // The archive cannot be written (said once until it works again), or
    // works again with what it missed.
    void failed(const QString &message);
    void resumed(const QString &message);
    // Beacons of the recording that the archive lacked are in it now, or a
    // log of the recording could not be read for them.
    void caughtUp(const QString &message);

private:
    void writeTurn();
    void wrote(const QString &failure, qsizetype waited);

    QString m_sourceName;
    QString m_station;
    const StreamRecorder *m_recorder = nullptr;
    std::optional<BeaconSource> m_beaconSource;
    std::shared_ptr<ArchiveWriterState> m_counts;   // shared with the writer, which may outlive this
    std::unique_ptr<QThread> m_thread;
    ArchiveWriter *m_writer;
    std::vector<ArchivedBeacon> *m_pending;   // beacons of this turn of the event loop
    StreamRecorder::Position m_pendingEnd;    // of the recording, after the last of them
    QTimer m_turn;
    QDeadlineTimer m_stopWriting{QDeadlineTimer::Forever};
    bool m_finishing = false;
    bool m_stopped = false;
    SaidOnceLatch m_failing;
};
