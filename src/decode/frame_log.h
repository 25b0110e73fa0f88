#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Every frame read since start-up, in reading order, kept as its un-escaped
// bytes. The hex line is made only when a line is asked for: one string per
// frame would cost four times the log.
class FrameLog
{
public:
    qsizetype count() const { return qsizetype(m_starts.size()); }

    // Frame length n, command byte included.
    qsizetype length(qsizetype index) const;
    // The un-escaped bytes of a frame; offset 0 is the command byte.
    const unsigned char *bytes(qsizetype index) const { return m_bytes.data() + m_starts[index]; }
    // "n | " followed by the hex digits of the bytes after the command byte.
    QByteArray line(qsizetype index) const;

    // Collecting a frame: its bytes are appended, then either committed as a
    // new frame or dropped.
    void beginFrame() { m_open = m_bytes.size(); }
    void append(const unsigned char *data, size_t size) { m_bytes.insert(m_bytes.end(), data, data + size); }
    void append(unsigned char b) { m_bytes.push_back(b); }
    size_t openLength() const { return m_bytes.size() - m_open; }
    const unsigned char *openBytes() const { return m_bytes.data() + m_open; }
    // Adds the collected bytes as a frame and returns its index.
    qsizetype commitFrame();
    void dropFrame() { m_bytes.resize(m_open); }

    // Makes room for about `bytes` more bytes without repeated growth.
    void reserveMore(size_t bytes);

private:
    std::vector<unsigned char> m_bytes;
    std::vector<uint64_t> m_starts;
    size_t m_open = 0;
};
