#include "frame_log.h"

#include "text/hex_byte.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace {
// Frames of streams and exports, and logs, go into chunks that grow from the
// first to the last size; a log bigger than that gets a chunk of its own. A
// session that reads a few frames costs little.
constexpr size_t FirstChunkSize = size_t(64) << 10;
constexpr size_t ChunkSize = size_t(4) << 20;
constexpr size_t HugePage = size_t(2) << 20;

void *allocate(size_t size)
{
#ifdef Q_OS_UNIX
    void *data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (size >= HugePage)
        madvise(data, size, MADV_HUGEPAGE);   // where the kernel offers them: fewer faults
#endif
    return data;
#else
    void *data = std::malloc(size);
    if (!data)
        throw std::bad_alloc();
    return data;
#endif
}

void release(void *data, size_t size)
{
#ifdef Q_OS_UNIX
    munmap(data, size);
#else
    Q_UNUSED(size);
    std::free(data);
#endif
}
}

FrameLog::FrameLog() : m_nextChunkSize(FirstChunkSize) {}

FrameLog::~FrameLog()
{
    for (const auto &[data, size] : m_chunks)
        release(data, size);
}

void FrameLog::addressOutOfReach()
{
    throw std::bad_alloc();
}

qsizetype FrameLog::longLength(qsizetype index) const
{
    const auto found = std::lower_bound(m_longLengths.begin(), m_longLengths.end(), size_t(index),
                                        [](const auto &entry, size_t i) { return entry.first < i; });
    return qsizetype(found->second);
}

QByteArray FrameLog::line(qsizetype index) const
{
    const qsizetype n = length(index);
    QByteArray text = QByteArray::number(n);
    text += " | ";
    if (n > 1)
        appendHex(text, bytes(index) + 1, n - 1);
    return text;
}

void FrameLog::takeFrames(FrameLog &part)
{
    m_entries.reserve((m_count + part.m_count) * sizeof(uint64_t));
    unsigned char *to = m_entries.data() + m_count * sizeof(uint64_t);
    const auto copy = [&to](const unsigned char *piece, size_t bytes) {
        std::memcpy(to, piece, bytes);
        to += bytes;
    };
    part.m_entries.drain(part.m_count * sizeof(uint64_t), copy);
    for (const auto &[index, length] : part.m_longLengths)
        m_longLengths.emplace_back(m_count + index, length);
    m_count += part.m_count;
    part.m_count = 0;
    part.m_longLengths = {};
}

// The frame being collected moves along: it must lie in one piece.
void FrameLog::newChunk(size_t more)
{
    const size_t size = std::max(m_nextChunkSize, (m_openLength + more) * 2);
    m_nextChunkSize = std::min(m_nextChunkSize * 2, ChunkSize);
    auto *chunk = static_cast<unsigned char *>(allocate(size));
    m_chunks.emplace_back(chunk, size);
    if (m_openLength > 0)
        std::memcpy(chunk, m_open, m_openLength);
    m_open = chunk;
    m_chunkEnd = chunk + size;
}

unsigned char *FrameLog::keep(size_t size)
{
    // Taken before the frame being collected, which moves behind it.
    const size_t open = m_openLength;
    m_nextChunkSize = std::max(m_nextChunkSize, std::min(size, ChunkSize));   // a log: more will come
    if (size + open > size_t(m_chunkEnd - m_open)) {
        m_openLength = 0;
        const unsigned char *from = m_open;
        newChunk(size + open);
        if (open > 0)
            std::memcpy(m_open + size, from, open);
    } else if (open > 0) {
        std::memmove(m_open + size, m_open, open);
    }
    unsigned char *kept = m_open;
    m_open += size;
    m_openLength = open;
    return kept;
}
