#include "kiss_reader.h"

#include "beacon_decoder.h"
#include "decoder_state.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr qint64 BlockSize = 4 << 20;

const unsigned char *find(const unsigned char *p, const unsigned char *end, unsigned char b)
{
    return static_cast<const unsigned char *>(std::memchr(p, b, size_t(end - p)));
}
}

// A FEND always closes the frame being collected and opens the next; two in a
// row delimit nothing, and bytes before the first FEND belong to no frame.
void KissFramer::feed(const unsigned char *p, size_t size)
{
    FrameLog &log = m_state.frameLog;
    const unsigned char *end = p + size;
    m_blockEnd = end;
    m_nextFesc = nullptr;
    while (p < end) {
        if (!m_seenFend) {
            const unsigned char *fend = find(p, end, Fend);
            if (!fend)
                return;
            m_seenFend = true;
            p = fend + 1;
            continue;
        }
        if (m_pendingEscape) {
            // The escape's second byte starts this block.
            m_pendingEscape = false;
            if (*p == Tfend || *p == Tfesc) {
                log.append(*p == Tfend ? Fend : Fesc);
                ++p;
                continue;
            }
            log.append(Fesc);
        }
        const unsigned char *fend = find(p, end, Fend);
        const unsigned char *segmentEnd = fend ? fend : end;
        if (m_nextFesc < p) {
            m_nextFesc = find(p, end, Fesc);
            if (!m_nextFesc)
                m_nextFesc = end;
        }
        if (m_nextFesc >= segmentEnd)
            log.append(p, size_t(segmentEnd - p));   // nothing to un-escape
        else
            collect(p, segmentEnd, fend != nullptr);
        if (!fend)
            return;
        endFrame();
        p = fend + 1;
    }
}

// Un-escapes in one pass; a FESC before any other byte stays as it is, and the
// byte after it is looked at afresh.
void KissFramer::collect(const unsigned char *p, const unsigned char *end, bool closed)
{
    FrameLog &log = m_state.frameLog;
    while (p < end) {
        // Escapes are rare: look for the next one in the rest of the block
        // only once the last one found lies behind.
        if (m_nextFesc < p) {
            m_nextFesc = find(p, m_blockEnd, Fesc);
            if (!m_nextFesc)
                m_nextFesc = m_blockEnd;
        }
        const unsigned char *fesc = m_nextFesc;
        if (fesc >= end) {
            log.append(p, size_t(end - p));
            return;
        }
        log.append(p, size_t(fesc - p));
        if (fesc + 1 == end) {
            if (closed)
                log.append(Fesc);
            else
                m_pendingEscape = true;
            return;
        }
        const unsigned char next = fesc[1];
        if (next == Tfend || next == Tfesc) {
            log.append(next == Tfend ? Fend : Fesc);
            p = fesc + 2;
        } else {
            log.append(Fesc);
            p = fesc + 1;
        }
    }
}

void KissFramer::endFrame()
{
    FrameLog &log = m_state.frameLog;
    const qsizetype n = qsizetype(log.openLength());
    if (n == 0)
        return;
    const qsizetype index = log.commitFrame();
    const unsigned char *frame = log.bytes(index);
    if (n == BeaconFrameLength) {
        std::memcpy(m_state.FrameBytes.data(), frame + 1, BeaconFrameLength - 1);
        DecodeBeacon(m_state, index);
        return;
    }
    std::memcpy(m_state.FrameBytes.data(), frame + 1,
                size_t(std::min<qsizetype>(n - 1, qsizetype(m_state.FrameBytes.size()))));
    if (IsTimeStamp(frame, n)) {
        m_state.stampFrame = index;
        ++m_state.stampCount;
    }
}

// A frame cut off by the end of the file counts with the bytes it has.
void KissFramer::finish()
{
    if (m_pendingEscape)
        m_state.frameLog.append(Fesc);
    if (m_seenFend)
        endFrame();
    m_seenFend = false;
    m_pendingEscape = false;
}

bool DecodeKissFile(DecoderState &state, const QString &path, QString *error)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QFileInfo(path).isDir() ? QStringLiteral("Is a directory") : file.errorString();
        return false;
    }
    state.frameLog.reserveMore(size_t(std::max<qint64>(file.size(), 0)));
    KissFramer framer(state);
    const std::unique_ptr<char[]> buffer(new char[BlockSize]);   // no need to zero it
    qint64 got;
    while ((got = file.read(buffer.get(), BlockSize)) > 0)
        framer.feed(reinterpret_cast<const unsigned char *>(buffer.get()), size_t(got));
    framer.finish();
    return true;
}

void DecodeKissBytes(DecoderState &state, const char *data, qsizetype size)
{
    KissFramer framer(state);
    framer.feed(reinterpret_cast<const unsigned char *>(data), size_t(size));
    framer.finish();
}
