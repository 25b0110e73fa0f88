/*
 * Keeps all frames in one byte vector, with each frame's start offset stored in m_starts.
 */
#include "frame_log.h"

#include "hex_byte.h"

#include <algorithm>

qsizetype FrameLog::length(qsizetype index) const
{
    // The last committed frame ends where the open frame starts, because commitFrame moves m_open
    // there.
    const size_t end = size_t(index) + 1 < m_starts.size() ? m_starts[index + 1] : m_open;
    return qsizetype(end - m_starts[index]);
}

QByteArray FrameLog::line(qsizetype index) const
{
    const qsizetype n = length(index);
    QByteArray text = QByteArray::number(n);
    text += " | ";
    // A frame of only its command byte gives "1 | ".
    if (n > 1)
        appendHex(text, bytes(index) + 1, n - 1);
    return text;
}

qsizetype FrameLog::commitFrame()
{
    m_starts.push_back(m_open);
    m_open = m_bytes.size();
    return qsizetype(m_starts.size()) - 1;
}

void FrameLog::reserveMore(size_t bytes)
{
    // Geometric growth keeps many small logs linear; pages reserved but not
    // yet written cost no memory.
    const size_t wanted = m_bytes.size() + bytes;
    if (wanted > m_bytes.capacity())
        m_bytes.reserve(std::max(wanted, m_bytes.capacity() + m_bytes.capacity() / 2));
}
