/*
 * Buffers an export in one block, a megabyte unless a single request needs more, and writes it
 * whole to the device.
 */
#include "block_output.h"

#include <QIODevice>

namespace {
constexpr qsizetype BlockSize = 1 << 20;
}

BlockOutput::BlockOutput(QIODevice &device)
    : m_device(device), m_block(new char[BlockSize]), m_capacity(BlockSize)
{
}

bool BlockOutput::flush()
{
    if (m_ok && m_used > 0)
        m_ok = m_device.write(m_block.get(), m_used) == m_used;
    m_used = 0;
    return m_ok;
}

void BlockOutput::makeRoom(qsizetype size)
{
    // Emptied first, so the old block holds nothing when it is replaced.
    flush();
    if (size > m_capacity) {
        m_block.reset(new char[size_t(size)]);
        m_capacity = size;
    }
}
