#include "live_archive.h"

#include "live_decoder.h"

#include "archive/beacon_archive.h"
#include "beacon/time_stamp.h"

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

    // What waited from before goes first: nothing is written twice, as the
    // archive keeps a beacon once.
    void write(std::vector<ArchivedBeacon> beacons, LiveArchive *owner)
    {
        m_backlog.insert(m_backlog.end(), std::make_move_iterator(beacons.begin()),
                         std::make_move_iterator(beacons.end()));
        if (m_backlog.empty() || !m_archive)
            return;
        const Result<BeaconArchive::Counts> added = m_archive->add(m_backlog);
        const qsizetype count = qsizetype(m_backlog.size());
        QString failure;
        if (added)
            m_backlog.clear();
        else
            failure = QStringLiteral("%1: %2").arg(added.failure().path, added.failure().reason);
        const qsizetype waiting = qsizetype(m_backlog.size());
        QMetaObject::invokeMethod(owner, [owner, count, waiting, failure] {
            owner->wrote(failure.isEmpty() ? count : 0, waiting, failure);
        }, Qt::QueuedConnection);
    }

    void close() { m_archive.reset(); }
    qsizetype waiting() const { return qsizetype(m_backlog.size()); }

private:
    QString m_target;
    std::unique_ptr<BeaconArchive> m_archive;
    std::vector<ArchivedBeacon> m_backlog;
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

Result<> LiveArchive::open()
{
    Result<> opened = Done();
    QMetaObject::invokeMethod(m_writer, [this, &opened] { opened = m_writer->open(); }, Qt::BlockingQueuedConnection);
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
    QMetaObject::invokeMethod(writer, [writer, batch, this] { writer->write(std::move(*batch), this); },
                              Qt::QueuedConnection);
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
