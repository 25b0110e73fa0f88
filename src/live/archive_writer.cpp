#include "archive_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

namespace {
QString failureText(const Failure &failure)
{
    return QStringLiteral("%1: %2").arg(failure.path, failure.reason);
}

}

QString CaughtUpText(qsizetype added, const QString &directory)
{
    return QStringLiteral("%1 beacons recorded in %2 that the archive lacked are in it now")
        .arg(added)
        .arg(QDir::toNativeSeparators(directory));
}

void ArchiveWriterState::stop()
{
    stopping.store(true);
    const QMutexLocker locker(&mutex);
    if (archive)
        archive->interrupt();
}

ArchiveWriter::ArchiveWriter(QString target, std::shared_ptr<ArchiveWriterState> state)
    : m_target(std::move(target)), m_state(std::move(state)), m_retry(this)
{
    m_retry.setSingleShot(true);
    QObject::connect(&m_retry, &QTimer::timeout, this, &ArchiveWriter::attempt);
}

ArchiveWriter::~ArchiveWriter()
{
    setArchive(nullptr);
}

// The archive the state shows a stop, so that the stop reaches it.
void ArchiveWriter::setArchive(std::unique_ptr<BeaconArchive> archive)
{
    {
        const QMutexLocker locker(&m_state->mutex);
        m_state->archive = archive.get();
        if (archive && m_state->stopping.load())
            archive->interrupt();
    }
    m_archive = std::move(archive);
}

Result<std::unique_ptr<BeaconArchive>> ArchiveWriter::openArchive(BeaconArchive::Unopened *why)
{
    Result<std::unique_ptr<BeaconArchive>> archive =
        BeaconArchive::open(m_target, BeaconArchive::Access::CreateIfMissing, why);
    if (!archive)
        return archive;
    if (Result<> small = archive.value()->keepWriteLogSmall(); !small)
        return small.failure();
    return archive;
}

Result<> ArchiveWriter::open()
{
    BeaconArchive::Unopened why = BeaconArchive::Unopened::Refused;
    Result<std::unique_ptr<BeaconArchive>> archive = openArchive(&why);
    if (archive) {
        setArchive(std::move(archive.value()));
        return Done();
    }
    if (why == BeaconArchive::Unopened::Refused)
        return archive.failure();
    fail(archive.failure());
    return Done();
}

bool ArchiveWriter::connect()
{
    if (m_archive)
        return true;
    Result<std::unique_ptr<BeaconArchive>> archive = openArchive(nullptr);
    if (!archive) {
        fail(archive.failure());
        return false;
    }
    setArchive(std::move(archive.value()));
    return true;
}

void ArchiveWriter::write(std::vector<ArchivedBeacon> beacons, const StreamRecorder::Position &end)
{
    m_backlog.insert(m_backlog.end(), std::make_move_iterator(beacons.begin()), std::make_move_iterator(beacons.end()));
    if (!end.path.isEmpty())
        m_end = end;
    // While a failure's wait runs, beacons only join the backlog.
    if (!m_retry.isActive())
        attempt();
}

// What waited from before goes first: nothing is written twice, as the
// archive keeps a beacon once.
void ArchiveWriter::attempt()
{
    if (stopping() || !connect() || !catchUp())
        return;
    const qsizetype count = qsizetype(m_backlog.size());
    if (count > 0) {
        const Result<BeaconArchive::Counts> added = m_archive->add(m_backlog, mark());
        if (!added) {
            fail(added.failure());
            return;
        }
        m_backlog.clear();
        m_state->written += count;
        m_state->unwritten -= count;
    }
    m_wait.reset();
    if (std::exchange(m_lastFailed, false))
        emit tried(QString(), count);
}

// The connection is let go: a server that went away is reached again only
// through a new one, and a file's is cheap to make again.
void ArchiveWriter::fail(const Failure &failure)
{
    setArchive(nullptr);
    m_lastFailed = true;
    emit tried(failureText(failure), 0);
    if (!stopping())
        m_retry.start(m_wait.next());
}

// What the recording holds and the archive lacks goes in before the
// beacons that came since: until it is in, no write may say the archive
// holds the recording further on.
bool ArchiveWriter::catchUp()
{
    if (!m_catchUp || m_catchUp->done())
        return true;
    m_state->catchingUp = true;
    const Result<RecordingCatchUp::Outcome> caught = m_catchUp->run(*m_archive);
    m_state->caughtUp = m_catchUp->outcome().added;
    m_state->catchingUp = !m_catchUp->done();
    if (!caught) {
        fail(caught.failure());
        return false;
    }
    for (const QString &log : caught->unreadable)
        emit caughtUp(QStringLiteral("%1; its beacons that the archive lacks are not in it").arg(log));
    if (caught->added > 0)
        emit caughtUp(CaughtUpText(caught->added, m_catchUp->directory()));
    return true;
}

// How far into the recording the archive holds every beacon once the
// backlog is in.
BeaconArchive::MetaValues ArchiveWriter::mark() const
{
    if (!m_catchUp || m_end.path.isEmpty())
        return {};
    const RecordingMark mark{QFileInfo(m_end.path).fileName(), m_end.offset, m_end.stamp};
    return {{m_catchUp->markName(), mark.text()}};
}

void ArchiveWriter::close()
{
    m_state->stopping = true;   // nothing opens the archive again
    m_retry.stop();
    setArchive(nullptr);
    QThread::currentThread()->quit();
}

