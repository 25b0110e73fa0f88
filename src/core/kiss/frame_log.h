#pragma once

#include "grow_buffer.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

// Every frame read since start-up, in reading order, kept as its un-escaped
// bytes. The hex line is made only when a line is asked for: one string per
// frame would cost four times the log.
class FrameLog
{
public:
    qsizetype count() const { return qsizetype(m_count); }

    // Frame length n, command byte included.
    qsizetype length(qsizetype index) const
    {
        const uint64_t end = size_t(index) + 1 < m_count ? starts()[index + 1] : m_open;
        return qsizetype(end - starts()[index]);
    }
    // The un-escaped bytes of a frame; offset 0 is the command byte.
    const unsigned char *bytes(qsizetype index) const { return m_bytes.data() + starts()[index]; }
    // "n | " followed by the hex digits of the bytes after the command byte.
    QByteArray line(qsizetype index) const;

    // Collecting a frame: bytes are appended after the last frame, then
    // committed as a new frame.
    void append(const unsigned char *data, size_t size)
    {
        if (size == 0)
            return;   // before the first frame byte there is no storage yet
        if (m_size + size > m_bytes.capacity())
            m_bytes.reserve(m_size + size);
        std::memcpy(m_bytes.data() + m_size, data, size);
        m_size += size;
    }
    void append(unsigned char b) { append(&b, 1); }
    size_t openLength() const { return m_size - m_open; }
    // Adds the collected bytes as a frame and returns its index.
    qsizetype commitFrame()
    {
        if ((m_count + 1) * sizeof(uint64_t) > m_starts.capacity())
            m_starts.reserve((m_count + 1) * sizeof(uint64_t));
        starts()[m_count] = m_open;
        m_open = m_size;
        return qsizetype(m_count++);
    }

    // Forgets every frame and keeps the room, for a log that holds one frame
    // at a time.
    void clear() { m_size = m_open = m_count = 0; }

    // Makes room for about `bytes` more bytes at once.
    void reserveMore(size_t bytes) { m_bytes.reserve(m_size + bytes); }

private:
    uint64_t *starts() const { return reinterpret_cast<uint64_t *>(m_starts.data()); }

    GrowBuffer m_bytes;
    size_t m_size = 0;
    size_t m_open = 0;   // start of the frame being collected
    GrowBuffer m_starts;
    size_t m_count = 0;
};
