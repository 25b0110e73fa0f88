#pragma once

#include "recording_catch_up.h"
#include "stream_recorder.h"

#include "archive/archived_beacon.h"
#include "archive/beacon_archive.h"
#include "result/result.h"
#include "timing/retry_wait.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

// "N beacons recorded in DIR that the archive lacked are in it now".
QString CaughtUpText(qsizetype added, const QString &directory);

// What the archive's thread and live reception's both see: the counts, and
// the archive in hand, which a stop interrupts from the other thread. It
// outlives a writer left to the end of the program.
struct ArchiveWriterState
{
    std::atomic<qsizetype> unwritten{0};   // received and not yet in the archive
    std::atomic<qsizetype> written{0};
    std::atomic<bool> stopping{false};     // no more tries; what is at work fails at once
    // The recording's catch-up: under way (begun and not done), and what it took.
    std::atomic<bool> catchingUp{false};
    std::atomic<qsizetype> caughtUp{0};

    // Interrupts what the archive does now and everything it is asked later.
    void stop();

    QMutex mutex;
    BeaconArchive *archive = nullptr;   // under the mutex
};

// The live archive's writer, on a thread of its own: every database call is
// made there. Beacons wait in its backlog until a write takes them; a write
// that fails lets the connection go, and the next try (opening it again,
// the recording's catch-up, the backlog) comes after the retry's wait, new
// beacons joining the backlog meanwhile.
class ArchiveWriter : public QObject
{
    Q_OBJECT

public:
    ArchiveWriter(QString target, std::shared_ptr<ArchiveWriterState> state);
    ~ArchiveWriter() override;

    // Opens the archive; a server that cannot be reached is not a failure
    // here: it is said and tried again.
    Result<> open();
    void follow(std::unique_ptr<RecordingCatchUp> catchUp) { m_catchUp = std::move(catchUp); }
    // `end`: where the recording stood after the last of `beacons`.
    void write(std::vector<ArchivedBeacon> beacons, const StreamRecorder::Position &end);
    // The last call: lets the archive go and ends the thread.
    void close();

signals:
    // After each try: the failure, empty once it worked; and, the try after
    // a failure, how many beacons waited for it (every beacon of the
    // backlog: none is tried between).
    void tried(const QString &failure, qsizetype waited);
    void caughtUp(const QString &message);

private:
    Result<std::unique_ptr<BeaconArchive>> openArchive(BeaconArchive::Unopened *why);
    void attempt();
    bool connect();
    bool catchUp();
    void fail(const Failure &failure);
    void setArchive(std::unique_ptr<BeaconArchive> archive);
    BeaconArchive::MetaValues mark() const;
    bool stopping() const { return m_state->stopping.load(); }

    QString m_target;
    std::shared_ptr<ArchiveWriterState> m_state;
    std::unique_ptr<BeaconArchive> m_archive;
    std::unique_ptr<RecordingCatchUp> m_catchUp;
    std::vector<ArchivedBeacon> m_backlog;
    bool m_lastFailed = false;
    StreamRecorder::Position m_end;
    QTimer m_retry;
    RetryWait m_wait;
};
