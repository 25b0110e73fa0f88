#include "decode_session.h"

#include "kiss_parts.h"
#include "log_order.h"

#include "archive/archived_beacon.h"
#include "beacon/reception_instant.h"
#include "beacon/time_stamp.h"
#include "satnogs/satnogs_export.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace {
constexpr qint64 BlockSize = 4 << 20;
// A part of a log read and framed on a core of its own is at least this big:
// a thread costs little beside it.
constexpr qint64 PartFrom = qint64(8) << 20;
constexpr int MostParts = 8;

int partsFor(qint64 size)
{
    const qint64 cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::clamp<qint64>(size / PartFrom, 1, std::min<qint64>(cores, MostParts)));
}
}

DecodeSession::DecodeSession() = default;

QByteArray DecodeSession::RxTimeText() const
{
    if (m_sort.stampFrame < 0)
        return QByteArray();
    return StampText(m_frames.bytes(m_sort.stampFrame), m_frames.length(m_sort.stampFrame));
}

Result<> DecodeSession::openLog(QFile &file, const QString &path)
{
    if (QFileInfo(path).isDir())
        return Failure{{}, QStringLiteral("Is a directory"), path};
    if (!file.open(QIODevice::ReadOnly))
        return Failure{{}, file.errorString(), path};
    m_skippedRows = {};
    m_sort.brokenEscapeFrames = 0;
    return Done();
}

Result<> DecodeSession::decodeLogFile(const QString &path)
{
    QFile file(path);
    if (Result<> opened = openLog(file, path); !opened)
        return opened;
    if (LooksLikeSatnogsExport(file.peek(SatnogsHeadLength))) {
        const SatnogsExport frames = ReadSatnogsExport(file.readAll());
        m_skippedRows = {frames.badRows, frames.firstBadLine};
        DecodeSatnogsExport(frames);
        return Done();
    }
    decodeKiss(file);
    return Done();
}

Result<> DecodeSession::DecodeKissFile(const QString &path)
{
    QFile file(path);
    if (Result<> opened = openLog(file, path); !opened)
        return opened;
    decodeKiss(file);
    return Done();
}

// The log is read once, straight into the memory that keeps its frames, and
// framed there; a big one in parts at once, one for each core.
void DecodeSession::decodeKiss(QFile &file)
{
    const qint64 size = file.size();
    if (file.isSequential() || size <= 0) {
        streamKissFile(file);   // a pipe, or a file that tells no size
        return;
    }
    unsigned char *kept = m_frames.keep(size_t(size));
    const int parts = partsFor(size);
    const qint64 got = ReadInParts(file, kept, size, parts);
    std::vector<unsigned char *> cuts;
    for (int part = 1; part < parts && size * part / parts < got; ++part)
        cuts.push_back(kept + size * part / parts);
    SortKissInParts(kept, kept + got, cuts, m_frames, m_beacons, m_source, m_sort);
}

Result<> DecodeSession::DecodeKissPiece(const QString &path, qint64 from, qint64 to, const QByteArray &stamp)
{
    QFile file(path);
    if (Result<> opened = openLog(file, path); !opened)
        return opened;
    const QByteArray before = stamp.isNull() ? QByteArray() : char(Fend) + stamp + char(Fend);
    const qint64 size = before.size() + std::max<qint64>(0, to - from);
    if (size == 0)
        return Done();
    unsigned char *kept = m_frames.keep(size_t(size));
    std::memcpy(kept, before.constData(), size_t(before.size()));
    const qint64 got = ReadFileAt(file, from, kept + before.size(), size - before.size());
    if (got < 0)
        return Failure{{}, file.errorString(), path};
    SortKissRegion(kept, kept + before.size() + got, m_frames, m_beacons, m_source, m_sort);
    return Done();
}

void DecodeSession::streamKissFile(QFile &file)
{
    FrameSorter sorter(m_frames, m_beacons, m_source, m_sort);
    KissFramer framer(m_frames, sorter);
    const std::unique_ptr<char[]> buffer(new char[BlockSize]);   // no need to zero it
    qint64 got;
    while ((got = file.read(buffer.get(), BlockSize)) > 0)
        framer.feed(reinterpret_cast<const unsigned char *>(buffer.get()), size_t(got));
    framer.finish();
    m_sort = sorter.sorted();
}

// A frame of an export carries its own time: its bytes are never read as a
// text stamp. A stamp is added only where the time changes, so --frames lists
// what a station stamping each frame would have recorded, and the stamps
// count the distinct times.
void DecodeSession::DecodeSatnogsExport(const SatnogsExport &frames)
{
    for (const HeardFrame &heard : frames.frames) {
        stampAt(heard.msecsSinceEpoch);
        m_frames.append(0);   // the KISS command byte of a data frame
        m_frames.append(reinterpret_cast<const unsigned char *>(heard.ax25.constData()), size_t(heard.ax25.size()));
        const qsizetype index = m_frames.commitFrame();
        if (m_frames.length(index) == BeaconFormat::FrameLength)
            m_beacons.setObservers(m_beacons.add(index, m_sort.stampFrame), heard.observers);
    }
}

void DecodeSession::DecodeArchivedBeacons(const std::vector<ArchivedBeacon> &beacons)
{
    for (const ArchivedBeacon &beacon : beacons) {
        if (beacon.timeOrigin == TimeOrigin::TextStamp || (!beacon.rxMsecs && !beacon.timeText.isEmpty()))
            stampText(beacon.timeText);
        else if (beacon.rxMsecs)
            stampAt(*beacon.rxMsecs);
        else
            m_sort.stampFrame = -1;   // heard before any stamp
        m_frames.append(reinterpret_cast<const unsigned char *>(beacon.frame.constData()), size_t(beacon.frame.size()));
        const int slot = m_beacons.add(m_frames.commitFrame(), m_sort.stampFrame);
        if (!beacon.stations.isEmpty())
            m_beacons.setObservers(slot, beacon.stations);
    }
}

// A text stamp as a log held it, once for the beacons that share it.
void DecodeSession::stampText(const QByteArray &text)
{
    if (m_sort.stampFrame >= 0 && m_frames.length(m_sort.stampFrame) == text.size() + 1
        && !IsBinaryStampFrame(m_frames.bytes(m_sort.stampFrame), m_frames.length(m_sort.stampFrame))
        && std::equal(text.cbegin(), text.cend(), reinterpret_cast<const char *>(m_frames.bytes(m_sort.stampFrame)) + 1))
        return;
    m_frames.append(0);
    m_frames.append(reinterpret_cast<const unsigned char *>(text.constData()), size_t(text.size()));
    m_sort.stampFrame = m_frames.commitFrame();
    ++m_sort.stampCount;
}

void DecodeSession::stampAt(qint64 msecsSinceEpoch)
{
    unsigned char stamp[BinaryStampLength] = {BinaryStampCommand};
    for (int i = 1; i < BinaryStampLength; ++i)
        stamp[i] = static_cast<unsigned char>(quint64(msecsSinceEpoch) >> (8 * (BinaryStampLength - 1 - i)));
    if (m_sort.stampFrame >= 0 && m_frames.length(m_sort.stampFrame) == BinaryStampLength
        && std::equal(stamp, stamp + BinaryStampLength, m_frames.bytes(m_sort.stampFrame)))
        return;
    m_frames.append(stamp, sizeof stamp);
    m_sort.stampFrame = m_frames.commitFrame();
    ++m_sort.stampCount;
}

Result<> DecodeSession::decodeLogs(const QStringList &paths, const LoadSteps &steps)
{
    for (const QString &path : SortLogPaths(paths)) {
        if (steps.beforeEach && !steps.beforeEach(path))
            return Done();
        if (Result<> read = decodeLogFile(path); !read)
            return read;
        if (steps.afterEach)
            steps.afterEach(path);
    }
    return Done();
}

DecodeSession::ReceivedFrame DecodeSession::receiveFrame(const unsigned char *frame, qsizetype length,
                                                         qint64 arrivalMsecs)
{
    ReceivedFrame received;
    const qint64 stampMsecs = m_pendingStampMsecs;
    m_pendingStampMsecs = -1;
    if (IsBinaryStampFrame(frame, length) && IsValidBinaryStamp(frame)) {
        m_pendingStampMsecs = BinaryStampMsecs(frame);
        received.kind = ReceivedFrame::Kind::TimeStamp;
        return received;
    }
    if (!IsBeaconFrame(frame, length, m_source, true))
        return received;
    received.kind = ReceivedFrame::Kind::Beacon;
    received.rxMsecs = stampMsecs >= 0 ? stampMsecs : arrivalMsecs;
    received.stamped = stampMsecs >= 0;
    if (m_held) {
        m_heldFrames.append(reinterpret_cast<const char *>(frame), length);
        m_heldTimes.append({received.rxMsecs, received.stamped});
        return received;
    }
    received.slot = addLiveBeacon(frame, received.rxMsecs);
    return received;
}

// A live beacon is kept as a log would keep it: its frame, under a text stamp
// of its second, which the beacons of that second share.
int DecodeSession::addLiveBeacon(const unsigned char *frame, qint64 rxMsecs)
{
    const qint64 second = rxMsecs / 1000;
    if (second != m_liveStampSecond || m_liveStampFrame < 0) {
        m_frames.append(0);
        const QByteArray text = UtcStampText(rxMsecs);
        m_frames.append(reinterpret_cast<const unsigned char *>(text.constData()), size_t(text.size()));
        m_liveStampFrame = m_frames.commitFrame();
        m_liveStampSecond = second;
    }
    m_frames.append(frame, size_t(BeaconFormat::FrameLength));
    return m_beacons.add(m_frames.commitFrame(), m_liveStampFrame);
}

void DecodeSession::holdLiveBeaconsFrom(int firstSlot)
{
    QByteArray frames;
    QList<ReceptionTime> times;
    for (int slot = std::max(firstSlot, 1); slot <= m_beacons.BeaconCount(); ++slot) {
        frames.append(reinterpret_cast<const char *>(m_beacons.beaconFrame(slot)), BeaconFormat::FrameLength);
        // A live beacon's time is that of its stamp, a whole second. These
        // were announced already: what dated them is not asked again.
        times.append({ReceptionMsecs(m_beacons.rxTime(slot).toLatin1()).value_or(0), false});
    }
    m_heldFrames.prepend(frames);
    m_heldTimes = times + m_heldTimes;
    m_keptCount = times.size();
}

void DecodeSession::dropLiveBeaconsKept()
{
    m_heldFrames.remove(0, m_keptCount * BeaconFormat::FrameLength);
    m_heldTimes.remove(0, m_keptCount);
    m_keptCount = 0;
}

QList<DecodeSession::ReceptionTime> DecodeSession::releaseReception()
{
    m_keptCount = 0;
    m_held = false;
    const int count = int(m_heldTimes.size());
    for (int i = 0; i < count; ++i) {
        addLiveBeacon(reinterpret_cast<const unsigned char *>(m_heldFrames.constData()) + i * BeaconFormat::FrameLength,
                      m_heldTimes[i].msecs);
    }
    m_heldFrames.clear();
    return std::exchange(m_heldTimes, QList<ReceptionTime>());
}
