#include "live_archive.h"

#include "archive_writer.h"
#include "live_decoder.h"
#include "recording_catch_up.h"

#include "archive/archived_beacon.h"
#include "beacon/time_stamp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>

LiveArchive::LiveArchive(const QString &archive, const QString &sourceName, const QString &station, QObject *parent)
    : QObject(parent), m_sourceName(sourceName), m_station(station), m_counts(std::make_shared<ArchiveWriterState>()),
      m_thread(std::make_unique<QThread>()), m_writer(new ArchiveWriter(archive, m_counts)),
      m_pending(new std::vector<ArchivedBeacon>)
{
    m_writer->moveToThread(m_thread.get());
    m_thread->setObjectName(QStringLiteral("archive"));
    m_thread->start();
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    QObject::connect(&m_turn, &QTimer::timeout, this, &LiveArchive::writeTurn);
    QObject::connect(m_writer, &ArchiveWriter::tried, this, &LiveArchive::wrote);
    QObject::connect(m_writer, &ArchiveWriter::caughtUp, this, &LiveArchive::caughtUp);
}

LiveArchive::~LiveArchive()
{
    stop();
    // A writer whose thread did not end is left to the end of the program.
    if (m_thread)
        delete m_writer;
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
    ArchiveWriter *writer = m_writer;
    QMetaObject::invokeMethod(writer, [writer, &opened, &catchUp] {
        writer->follow(std::move(catchUp));
        opened = writer->open();
    }, Qt::BlockingQueuedConnection);
    if (opened && m_recorder)
        QMetaObject::invokeMethod(writer, [writer] { writer->write({}, {}); }, Qt::QueuedConnection);
    return opened;
}

void LiveArchive::attach(LiveDecoder &decoder)
{
    QObject::connect(&decoder, &LiveDecoder::beaconReceived, this, &LiveArchive::beaconReceived);
}

void LiveArchive::finish()
{
    if (m_finishing || !m_thread)
        return;
    m_stopWriting.setRemainingTime(StopWritingMs);
    writeTurn();
    m_finishing = true;
    // After the write just queued, in the order they were queued.
    ArchiveWriter *writer = m_writer;
    QMetaObject::invokeMethod(writer, [writer] { writer->close(); }, Qt::QueuedConnection);
}

void LiveArchive::stop()
{
    finish();
    if (!m_thread || m_stopped)
        return;
    m_stopped = true;
    if (!m_thread->wait(m_stopWriting)) {
        m_counts->stop();
        if (!m_thread->wait(QDeadlineTimer(StopInterruptedMs))) {
            // Still in a call that nothing interrupts (a connection being
            // made to a server that does not answer, a long log being read):
            // left running, with its writer, for the program's end.
            (void)m_thread.release();
        }
    }
    // The writer's reports of its last tries, now rather than when the event
    // loop comes round: a program that ends says them.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (m_counts->catchingUp.load() && m_recorder) {
        emit caughtUp(QStringLiteral("stopped while the archive took what it lacked of the recording: ")
                      + CaughtUpText(m_counts->caughtUp.load(), m_recorder->directory())
                      + QStringLiteral("; the rest is written by the next start"));
    }
}

qsizetype LiveArchive::written() const
{
    return m_counts->written.load();
}

qsizetype LiveArchive::waiting() const
{
    return m_counts->unwritten.load();
}

void LiveArchive::beaconReceived(int, const QByteArray &frame, qint64 rxMsecs, bool stamped)
{
    ArchivedBeacon beacon;
    beacon.frame = frame;
    beacon.rxMsecs = rxMsecs;
    beacon.timeOrigin = stamped ? TimeOrigin::BinaryStamp : TimeOrigin::Arrival;
    beacon.timeText = UtcStampText(rxMsecs);
    beacon.sourceKind = QStringLiteral("live");
    beacon.sourceName = m_sourceName;
    if (!m_station.isEmpty())
        beacon.stations = QStringList{m_station};
    m_pending->push_back(std::move(beacon));
    // Recorded before it is announced: the recording holds it by now.
    if (m_recorder)
        m_pendingEnd = m_recorder->position();
    ++m_counts->unwritten;
    if (!m_turn.isActive())
        m_turn.start();
}

void LiveArchive::writeTurn()
{
    // Beacons after the last write stay counted as not written.
    if (m_pending->empty() || m_finishing)
        return;
    ArchiveWriter *writer = m_writer;
    auto batch = std::make_shared<std::vector<ArchivedBeacon>>(std::move(*m_pending));
    m_pending->clear();
    QMetaObject::invokeMethod(writer, [writer, batch, end = m_pendingEnd] { writer->write(std::move(*batch), end); },
                              Qt::QueuedConnection);
}

void LiveArchive::wrote(const QString &failure, qsizetype waited)
{
    if (!failure.isEmpty() && m_failing.raise()) {
        emit failed(QStringLiteral("the archive cannot be written, beacons wait: %1").arg(failure));
    } else if (failure.isEmpty() && m_failing.clear()) {
        emit resumed(waited > 0
                         ? QStringLiteral("the archive is written again; %1 beacons that waited are in it").arg(waited)
                         : QStringLiteral("the archive is written again"));
    }
}
