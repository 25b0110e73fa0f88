#include "live_archive.h"

#include "live_decoder.h"
#include "recording_catch_up.h"

#include "archive/beacon_archive.h"
#include "beacon/time_stamp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <memory>

// Lives on the archive's thread: every database call is made there.
class LiveArchive::Writer : public QObject
{
public:
    explicit Writer(QString target) : m_target(std::move(target)) {}

    Result<> open()
    {
        Result<std::unique_ptr<BeaconArchive>> archive =
            BeaconArchive::open(m_target, BeaconArchive::Access::CreateIfMissing);
        if (!archive)
            return archive.failure();
        m_archive = std::move(archive.value());
        return Done();
    }

    void follow(std::unique_ptr<RecordingCatchUp> catchUp) { m_catchUp = std::move(catchUp); }

    // What waited from before goes first: nothing is written twice, as the
    // archive keeps a beacon once. `end`: where the recording stood after
    // the last of `beacons`.
    void write(std::vector<ArchivedBeacon> beacons, const StreamRecorder::Position &end, LiveArchive *owner)
    {
        m_backlog.insert(m_backlog.end(), std::make_move_iterator(beacons.begin()),
                         std::make_move_iterator(beacons.end()));
        if (!end.path.isEmpty())
            m_end = end;
        if (!m_archive || !catchUp(owner) || m_backlog.empty())
            return;
        const Result<BeaconArchive::Counts> added = m_archive->add(m_backlog, mark());
        const qsizetype count = qsizetype(m_backlog.size());
        if (added)
            m_backlog.clear();
        report(owner, added ? count : 0, added ? QString() : failureText(added.failure()));
    }

    void close() { m_archive.reset(); }
    qsizetype waiting() const { return qsizetype(m_backlog.size()); }

private:
    static QString failureText(const Failure &failure)
    {
        return QStringLiteral("%1: %2").arg(failure.path, failure.reason);
    }

    void report(LiveArchive *owner, qsizetype written, const QString &failure)
    {
        const qsizetype waiting = qsizetype(m_backlog.size());
        QMetaObject::invokeMethod(owner, [owner, written, waiting, failure] {
            owner->wrote(written, waiting, failure);
        }, Qt::QueuedConnection);
    }

    // What the recording holds and the archive lacks goes in before the
    // beacons that came since: until it is in, no write may say the archive
    // holds the recording further on.
    bool catchUp(LiveArchive *owner)
    {
        if (!m_catchUp || m_catchUp->done())
            return true;
        const Result<RecordingCatchUp::Outcome> caught = m_catchUp->run(*m_archive);
        if (!caught) {
            report(owner, 0, failureText(caught.failure()));
            return false;
        }
        QStringList messages;
        for (const QString &log : caught->unreadable)
            messages << QStringLiteral("%1; its beacons that the archive lacks are not in it").arg(log);
        if (caught->added > 0) {
            messages << QStringLiteral("%1 beacons recorded in %2 that the archive lacked are in it now")
                            .arg(caught->added)
                            .arg(QDir::toNativeSeparators(m_catchUp->directory()));
        }
        for (const QString &message : std::as_const(messages))
            QMetaObject::invokeMethod(owner, [owner, message] { emit owner->caughtUp(message); }, Qt::QueuedConnection);
        return true;
    }

    // How far into the recording the archive holds every beacon once the
    // backlog is in.
    BeaconArchive::MetaValues mark() const
    {
        if (!m_catchUp || m_end.path.isEmpty())
            return {};
        const RecordingMark mark{QFileInfo(m_end.path).fileName(), m_end.offset, m_end.stamp};
        return {{m_catchUp->markName(), mark.text()}};
    }

    QString m_target;
    std::unique_ptr<BeaconArchive> m_archive;
    std::unique_ptr<RecordingCatchUp> m_catchUp;
    std::vector<ArchivedBeacon> m_backlog;
    StreamRecorder::Position m_end;
};

LiveArchive::LiveArchive(const QString &archive, const QString &sourceName, QObject *parent)
    : QObject(parent), m_sourceName(sourceName), m_writer(new Writer(archive)),
      m_pending(new std::vector<ArchivedBeacon>)
{
    m_writer->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("archive"));
    m_thread.start();
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    QObject::connect(&m_turn, &QTimer::timeout, this, &LiveArchive::writeTurn);
}

LiveArchive::~LiveArchive()
{
    stop();
    delete m_writer;   // its thread has ended
    delete m_pending;
}

void LiveArchive::follow(const StreamRecorder &recorder, const std::optional<BeaconSource> &source)
{
    m_recorder = &recorder;
    m_beaconSource = source;
}

Result<> LiveArchive::open()
{
    std::unique_ptr<RecordingCatchUp> catchUp;
    if (m_recorder) {
        // This run's recording begins after what its log holds now.
        const StreamRecorder::Position now = m_recorder->position();
        const QString day = now.path.isEmpty()
                                ? StreamRecorder::logPath(m_recorder->directory(), QDateTime::currentMSecsSinceEpoch())
                                : now.path;
        const RecordingMark start{QFileInfo(day).fileName(), now.path.isEmpty() ? QFileInfo(day).size() : now.offset,
                                  now.stamp};
        catchUp = std::make_unique<RecordingCatchUp>(m_recorder->directory(), start, m_beaconSource);
    }
    Result<> opened = Done();
    QMetaObject::invokeMethod(m_writer, [this, &opened, &catchUp] {
        opened = m_writer->open();
        m_writer->follow(std::move(catchUp));
    }, Qt::BlockingQueuedConnection);
    if (opened && m_recorder) {
        Writer *writer = m_writer;
        QMetaObject::invokeMethod(writer, [writer, this] { writer->write({}, {}, this); }, Qt::QueuedConnection);
    }
    return opened;
}

void LiveArchive::attach(LiveDecoder &decoder)
{
    QObject::connect(&decoder, &LiveDecoder::beaconReceived, this, &LiveArchive::beaconReceived);
}

void LiveArchive::stop()
{
    if (!m_thread.isRunning())
        return;
    writeTurn();
    // After the write just queued, in the order they were queued.
    Writer *writer = m_writer;
    QMetaObject::invokeMethod(writer, [writer] { writer->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // What the last write left, now rather than when its report comes round.
    m_waiting = writer->waiting();
}

void LiveArchive::beaconReceived(int, const QByteArray &frame, qint64 rxMsecs)
{
    ArchivedBeacon beacon;
    beacon.frame = frame;
    beacon.rxMsecs = rxMsecs;
    beacon.timeOrigin = TimeOrigin::Arrival;
    beacon.timeText = UtcStampText(rxMsecs);
    beacon.sourceKind = QStringLiteral("live");
    beacon.sourceName = m_sourceName;
    m_pending->push_back(std::move(beacon));
    // Recorded before it is announced: the recording holds it by now.
    if (m_recorder)
        m_pendingEnd = m_recorder->position();
    ++m_waiting;
    if (!m_turn.isActive())
        m_turn.start();
}

void LiveArchive::writeTurn()
{
    if (m_pending->empty())
        return;
    Writer *writer = m_writer;
    auto batch = std::make_shared<std::vector<ArchivedBeacon>>(std::move(*m_pending));
    m_pending->clear();
    QMetaObject::invokeMethod(writer, [writer, batch, end = m_pendingEnd, this] {
        writer->write(std::move(*batch), end, this);
    }, Qt::QueuedConnection);
}

void LiveArchive::wrote(qsizetype written, qsizetype waiting, const QString &failure)
{
    m_written += written;
    m_waiting = waiting + qsizetype(m_pending->size());
    if (!failure.isEmpty() && !m_failing) {
        m_failing = true;
        emit failed(QStringLiteral("the archive cannot be written, beacons wait: %1").arg(failure));
    } else if (failure.isEmpty() && m_failing) {
        m_failing = false;
        emit resumed(QStringLiteral("the archive is written again; %1 beacons that waited are in it").arg(written));
    }
}
