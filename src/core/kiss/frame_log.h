#pragma once

#include "grow_buffer.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Every frame read since start-up, in reading order, kept as its un-escaped
// bytes. A log's frames stay where the log was read to, un-escaped in place;
// frames from elsewhere (a stream, an export, live reception) are collected
// after the last. The hex line is made only when a line is asked for: one
// string per frame would cost four times the log.
class FrameLog
{
public:
    FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;
    ~FrameLog();

    qsizetype count() const { return qsizetype(m_count); }

    // Frame length n, command byte included.
    qsizetype length(qsizetype index) const
    {
        const uint64_t length = entry(index) >> AddressBits;
        return length == LongLength ? longLength(index) : qsizetype(length);
    }
    // The un-escaped bytes of a frame; offset 0 is the command byte.
    const unsigned char *bytes(qsizetype index) const
    {
        return reinterpret_cast<const unsigned char *>(uintptr_t(entry(index) & AddressMask));
    }
    // "n | " followed by the hex digits of the bytes after the command byte.
    QByteArray line(qsizetype index) const;

    // Collecting a frame: bytes are appended after the last frame, then
    // committed as a new frame.
    void append(const unsigned char *data, size_t size)
    {
        if (size == 0)
            return;   // before the first frame byte there is no storage yet
        if (size > size_t(m_chunkEnd - m_open) - m_openLength)
            newChunk(size);
        std::memcpy(m_open + m_openLength, data, size);
        m_openLength += size;
    }
    void append(unsigned char b) { append(&b, 1); }
    size_t openLength() const { return m_openLength; }
    // The bytes collected, to be changed in place before they are committed.
    unsigned char *openBytes() { return m_open; }
    void shortenOpen(size_t length) { m_openLength = std::min(length, m_openLength); }
    // Adds the collected bytes as a frame and returns its index.
    qsizetype commitFrame()
    {
        const qsizetype index = addInPlace(m_open, m_openLength);
        m_open += m_openLength;
        m_openLength = 0;
        return index;
    }

    // Room for `size` bytes that stays as long as the log does: a log is read
    // into it and framed in place.
    unsigned char *keep(size_t size);
    // A frame that lies in kept room, already un-escaped.
    qsizetype addInPlace(const unsigned char *at, size_t length)
    {
        if ((m_count + 1) * sizeof(uint64_t) > m_entries.capacity())
            m_entries.reserve((m_count + 1) * sizeof(uint64_t));
        const uint64_t address = uint64_t(uintptr_t(at));
        if (address > AddressMask)
            addressOutOfReach();
        if (length >= LongLength) {
            m_longLengths.emplace_back(m_count, length);
            length = LongLength;
        }
        reinterpret_cast<uint64_t *>(m_entries.data())[m_count] = address | uint64_t(length) << AddressBits;
        return qsizetype(m_count++);
    }

    // Adds the frames of `part`, which lie in room this log keeps, after its
    // own; `part` is left empty.
    void takeFrames(FrameLog &part);

private:
    // An entry is a frame's address and its length in one word: user-space
    // addresses need 48 bits on the 64-bit systems we build for, and longer
    // frames than the other 16 bits can say are rare enough to keep aside.
    static constexpr int AddressBits = 48;
    static constexpr uint64_t AddressMask = (uint64_t(1) << AddressBits) - 1;
    static constexpr uint64_t LongLength = 0xFFFF;

    uint64_t entry(qsizetype index) const { return reinterpret_cast<const uint64_t *>(m_entries.data())[index]; }
    [[noreturn]] static void addressOutOfReach();
    qsizetype longLength(qsizetype index) const;
    void newChunk(size_t more);

    GrowBuffer m_entries;
    size_t m_count = 0;
    std::vector<std::pair<size_t, size_t>> m_longLengths;   // by frame index, ascending
    // Room that never moves, so that entries may point into it.
    std::vector<std::pair<void *, size_t>> m_chunks;
    unsigned char *m_open = nullptr;   // start of the frame being collected
    size_t m_openLength = 0;
    unsigned char *m_chunkEnd = nullptr;
    size_t m_nextChunkSize;
};
