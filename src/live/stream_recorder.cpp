#include "stream_recorder.h"

#include "beacon/beacon_format.h"
#include "beacon/time_stamp.h"
#include "journal/append_whole.h"
#include "kiss/kiss_rule.h"
#include "text/date_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a log reader takes as the reception time after this frame, or null
// when the frame sets none.
QByteArray timeSetBy(QByteArrayView bytes)
{
    const auto *frame = reinterpret_cast<const unsigned char *>(bytes.data());
    if (bytes.size() == BeaconFormat::FrameLength || !SetsReceptionTime(frame, bytes.size()))
        return QByteArray();
    return StampText(frame, bytes.size()).left(19);
}

Failure cannotWrite(const QString &path, int error)
{
    return Failure{shown(path) + QLatin1String(" cannot be written"), systemReason(error), path};
}

void appendFramed(QByteArray &out, QByteArrayView escaped)
{
    out += char(Fend);
    out += escaped;
    out += char(Fend);
}
}

StreamRecorder::~StreamRecorder()
{
    closeDay();
}

QString StreamRecorder::logPath(const QString &directory, qint64 msecsSinceEpoch)
{
    const QString day = QString::fromLatin1(UtcStampText(msecsSinceEpoch).left(10));
    return QDir(directory).filePath(QLatin1String("quendar-") + day + QLatin1String(".kss"));
}

QStringList StreamRecorder::dayLogs(const QString &directory)
{
    // The names sort as their days do.
    return QDir(directory).entryList({QStringLiteral("quendar-\?\?\?\?-\?\?-\?\?.kss")}, QDir::Files, QDir::Name);
}

Result<> StreamRecorder::open(qint64 msecsSinceEpoch)
{
    return openDay(msecsSinceEpoch);
}

Result<std::unique_ptr<StreamRecorder>> StreamRecorder::openToday(const QString &directory)
{
    auto recorder = std::make_unique<StreamRecorder>(directory);
    if (Result<> ready = recorder->prepareFolder(); !ready)
        return ready.failure();
    // The day file waits for the first frame: a station that never connects
    // leaves no empty log behind. Whether it could be made is known now.
    if (::access(QFile::encodeName(directory).constData(), W_OK | X_OK) != 0)
        return cannotWrite(directory, errno);
    return recorder;
}

void StreamRecorder::closeDay()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_day = -1;
    m_readerTime = QByteArray();
    m_readerStamp = QByteArray();
}

Result<> StreamRecorder::prepareFolder()
{
    const QFileInfo folder(m_directory);
    if (folder.exists() && !folder.isDir())
        return Failure{shown(m_directory) + QLatin1String(" is not a directory"), {}, m_directory};
    if (!folder.exists()) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(m_directory).toStdString(), error);
        if (error) {
            return Failure{shown(m_directory) + QLatin1String(" cannot be made"),
                           QString::fromLocal8Bit(error.message().c_str()), m_directory};
        }
    }
    return Done();
}

Result<> StreamRecorder::openDay(qint64 msecsSinceEpoch)
{
    closeDay();
    if (Result<> ready = prepareFolder(); !ready)
        return ready;
    m_path = logPath(m_directory, msecsSinceEpoch);
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return cannotWrite(m_path, errno);
    struct stat status;
    m_size = ::fstat(m_fd, &status) == 0 ? status.st_size : 0;
    m_day = msecsSinceEpoch / MsecsPerDay;
    m_firstWriteMsecs = -1;
    m_pathChecked = true;
    return Done();
}

// What became of the open log, judged by what its path names now: the
// same file, nothing (removed or moved away), or another file.
StreamRecorder::PathState StreamRecorder::pathState() const
{
    struct stat open;
    if (::fstat(m_fd, &open) != 0)
        return PathState::Removed;
    struct stat named;
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0)
        return open.st_nlink > 0 ? PathState::MovedAway : PathState::Removed;
    if (named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        return open.st_nlink > 0 ? PathState::MovedAway : PathState::Replaced;
    return PathState::Same;
}

// A new day, a log removed, moved away or replaced under us, or one that
// could not be opened before. The recording always goes to the path it
// names: an operator's rotation or archiving script takes the old file with
// it, and a file put in its place is the one appended to.
Result<> StreamRecorder::ensureOpen(qint64 msecsSinceEpoch)
{
    if (m_fd >= 0 && msecsSinceEpoch / MsecsPerDay == m_day) {
        if (m_inBatch && m_pathChecked)
            return Done();
        m_pathChecked = true;
        const PathState state = pathState();
        if (state == PathState::Same)
            return Done();
        const QString path = m_path;
        const qint64 since = m_firstWriteMsecs;
        if (Result<> opened = openDay(msecsSinceEpoch); !opened)
            return opened;
        m_notice = pathNotice(state, path, since, msecsSinceEpoch);
        return Done();
    }
    return openDay(msecsSinceEpoch);
}

QString StreamRecorder::pathNotice(PathState state, const QString &path, qint64 sinceMsecs, qint64 nowMsecs) const
{
    const QString now = QString::fromLatin1(UtcStampText(nowMsecs));
    switch (state) {
    case PathState::Removed:
        if (sinceMsecs < 0)
            return shown(path) + QLatin1String(" was removed; recording into a new one");
        return QStringLiteral("%1 was removed with what it held (this run's frames from %2 UTC on); recording into a "
                              "new one from %3 UTC")
            .arg(shown(path), QString::fromLatin1(UtcStampText(sinceMsecs)), now);
    case PathState::MovedAway:
        return QStringLiteral("%1 was moved away, or its folder was; recording into a new one from %2 UTC")
            .arg(shown(path), now);
    case PathState::Replaced:
        return QStringLiteral("%1 is another file now; recording into it from %2 UTC").arg(shown(path), now);
    case PathState::Same:
        break;
    }
    return QString();
}

// One call to the system as a rule; what a full disk cut off is taken back,
// so the log never ends in a piece of a frame.
Result<> StreamRecorder::writeWhole(QByteArrayView bytes)
{
    if (const Result<> written = AppendWhole(m_fd, bytes); !written) {
        struct stat after;
        const bool sized = ::fstat(m_fd, &after) == 0;
        if (!sized || after.st_size != m_size) {
            // Taking back failed too: what the file ends in is unknown now.
            m_readerTime = QByteArray();
            m_readerStamp = QByteArray();
            if (sized)
                m_size = after.st_size;
        }
        return Failure{shown(m_path) + QLatin1String(" cannot be written"), written.failure().reason, m_path};
    }
    m_size += bytes.size();
    return Done();
}

Result<> StreamRecorder::record(const Frame &frame)
{
    if (frame.isStamp) {
        // Stamps in a row: the earlier one dates nothing, but it came.
        if (!m_heldStamp.isNull()) {
            const QByteArray earlier = std::exchange(m_heldStamp, QByteArray());
            const QByteArray earlierBytes = std::exchange(m_heldStampBytes, QByteArray());
            if (Result<> recorded = record(Frame{earlier, earlierBytes, frame.arrivalMsecs}); !recorded)
                return recorded;
        }
        m_heldStamp = frame.escaped.toByteArray();
        m_heldStampBytes = frame.bytes.toByteArray();
        return Done();
    }
    const QByteArray held = std::exchange(m_heldStamp, QByteArray());
    const QByteArray heldTime = timeSetBy(std::exchange(m_heldStampBytes, QByteArray()));
    if (Result<> opened = ensureOpen(frame.arrivalMsecs); !opened)
        return opened;

    m_unit.resize(0);
    QByteArray readerTime = m_readerTime;
    QByteArray readerStamp = m_readerStamp;
    if (!held.isNull()) {
        appendFramed(m_unit, held);
        readerTime = heldTime;
        readerStamp = held;
    }
    if (frame.beaconRxMsecs >= 0) {
        const QByteArray rxTime = UtcStampText(frame.beaconRxMsecs);
        if (readerTime != rxTime) {
            // The text holds no FEND or FESC: nothing to escape.
            readerStamp = '\0' + rxTime;
            appendFramed(m_unit, readerStamp);
            readerTime = rxTime;
        }
    }
    appendFramed(m_unit, frame.escaped);
    const QByteArray setByFrame = timeSetBy(frame.bytes);
    if (!setByFrame.isNull()) {
        readerTime = setByFrame;
        readerStamp = frame.escaped.toByteArray();
    }

    if (Result<> written = writeWhole(m_unit); !written)
        return written;
    m_readerTime = readerTime;
    m_readerStamp = readerStamp;
    if (m_firstWriteMsecs < 0)
        m_firstWriteMsecs = frame.arrivalMsecs;
    return Done();
}

QString StreamRecorder::takeNotice()
{
    return std::exchange(m_notice, QString());
}
