#pragma once

#include <QByteArrayView>

#include <cstring>
#include <memory>

class QIODevice;

// Gathers an export's bytes and hands them to the device about a megabyte at
// a time: millions of short lines cost a few hundred writes. The writers put
// their bytes straight into the block through room() and advance().
class BlockOutput
{
public:
    explicit BlockOutput(QIODevice &device);
    BlockOutput(const BlockOutput &) = delete;
    BlockOutput &operator=(const BlockOutput &) = delete;

    // Where at least `size` more bytes may be written; what is written there
    // counts once advance() is given the end of it.
    char *room(qsizetype size)
    {
        if (m_used + size > m_capacity)
            makeRoom(size);
        return m_block.get() + m_used;
    }
    void advance(const char *end) { m_used = end - m_block.get(); }

    void append(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;   // an empty view may hold no pointer at all
        char *out = room(bytes.size());
        std::memcpy(out, bytes.data(), size_t(bytes.size()));
        advance(out + bytes.size());
    }

    // Hands what is gathered to the device. False once the device has taken
    // fewer bytes than it was given; later bytes are then dropped.
    bool flush();
    bool ok() const { return m_ok; }

private:
    void makeRoom(qsizetype size);

    QIODevice &m_device;
    std::unique_ptr<char[]> m_block;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    bool m_ok = true;
};
