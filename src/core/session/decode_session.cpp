#include "decode_session.h"

#include "log_order.h"

#include "beacon/time_stamp.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {
constexpr qint64 BlockSize = 4 << 20;
}

DecodeSession::DecodeSession() = default;

QByteArray DecodeSession::RxTimeText() const
{
    if (m_stampFrame < 0)
        return QByteArray();
    return StampText(m_frames.bytes(m_stampFrame), m_frames.length(m_stampFrame));
}

// Every frame is logged; a beacon goes to the store under the time stamp read
// last, and a time stamp applies to the frames after it.
void DecodeSession::frameEnded(qsizetype index)
{
    const qsizetype length = m_frames.length(index);
    if (length == BeaconFormat::FrameLength) {
        m_beacons.add(index, m_stampFrame);
        return;
    }
    if (SetsReceptionTime(m_frames.bytes(index), length)) {
        m_stampFrame = index;
        ++m_stampCount;
    }
}

bool DecodeSession::DecodeKissFile(const QString &path, QString *error)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QFileInfo(path).isDir() ? QStringLiteral("Is a directory") : file.errorString();
        return false;
    }
    m_frames.reserveMore(size_t(std::max<qint64>(file.size(), 0)));
    KissFramer framer(m_frames, *this);
    const std::unique_ptr<char[]> buffer(new char[BlockSize]);   // no need to zero it
    qint64 got;
    while ((got = file.read(buffer.get(), BlockSize)) > 0)
        framer.feed(reinterpret_cast<const unsigned char *>(buffer.get()), size_t(got));
    framer.finish();
    return true;
}

void DecodeSession::DecodeKissBytes(const char *data, qsizetype size)
{
    KissFramer framer(m_frames, *this);
    framer.feed(reinterpret_cast<const unsigned char *>(data), size_t(size));
    framer.finish();
}

std::optional<DecodeSession::LoadFailure> DecodeSession::decodeLogs(const QStringList &paths,
                                                                    const LoadSteps &steps)
{
    for (const QString &path : SortLogPaths(paths)) {
        if (steps.beforeEach && !steps.beforeEach(path))
            return std::nullopt;
        QString error;
        if (!DecodeKissFile(path, &error))
            return LoadFailure{path, error};
        if (steps.afterEach)
            steps.afterEach(path);
    }
    return std::nullopt;
}

void DecodeSession::feed(const char *data, qsizetype size)
{
    m_stream.feed(reinterpret_cast<const unsigned char *>(data), size_t(size));
}

void DecodeSession::finish()
{
    m_stream.finish();
}
