#include "blocks_in_order.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr int MostMakers = 8;

// Blocks are taken in turn by every thread, each made into a slot of a small
// ring, and written from it in order by the caller's thread. A thread runs at
// most a ring ahead of the writer, and the same few buffers serve throughout,
// so no block costs fresh memory. The cores of a shared machine run at
// different speeds from moment to moment: a slower one takes fewer blocks,
// where a fixed share would hold every other block back.
class BlockRing
{
public:
    BlockRing(int blocks, int makers) : m_blocks(blocks), m_slots(size_t(2 * makers)), m_made(m_slots.size()) {}

    // The next block to make, or -1 once all are taken or writing stopped.
    int take(std::unique_lock<std::mutex> &lock)
    {
        m_changed.wait(lock, [&] { return m_stopped || m_next >= m_blocks || m_next - m_written < ringSize(); });
        return m_stopped || m_next >= m_blocks ? -1 : m_next++;
    }
    bool canTake() const { return !m_stopped && m_next < m_blocks && m_next - m_written < ringSize(); }

    void make(std::unique_lock<std::mutex> &lock, int block, const std::function<void(int, QByteArray &)> &make)
    {
        lock.unlock();
        make(block, slot(block));
        lock.lock();
        m_made[size_t(block) % m_made.size()] = true;
        m_changed.notify_all();
    }

    // Writes the blocks made in order, until one is missing; false once a
    // write failed.
    bool writeMade(std::unique_lock<std::mutex> &lock, const std::function<bool(const QByteArray &)> &write)
    {
        while (m_written < m_blocks && m_made[size_t(m_written) % m_made.size()]) {
            lock.unlock();
            const bool ok = write(slot(m_written));
            lock.lock();
            m_made[size_t(m_written) % m_made.size()] = false;
            ++m_written;
            m_changed.notify_all();
            if (!ok)
                return false;
        }
        return true;
    }
    bool allWritten() const { return m_written >= m_blocks; }
    void waitForChange(std::unique_lock<std::mutex> &lock) { m_changed.wait(lock); }
    void stop()
    {
        m_stopped = true;
        m_changed.notify_all();
    }

    std::mutex mutex;

private:
    int ringSize() const { return int(m_slots.size()); }
    QByteArray &slot(int block) { return m_slots[size_t(block) % m_slots.size()]; }

    const int m_blocks;
    std::vector<QByteArray> m_slots;
    std::vector<bool> m_made;   // by slot, under the mutex
    std::condition_variable m_changed;
    int m_next = 0;      // the next block to take
    int m_written = 0;   // blocks written
    bool m_stopped = false;
};
}

bool WriteBlocksInOrder(int blocks, const std::function<void(int block, QByteArray &out)> &make,
                        const std::function<bool(const QByteArray &block)> &write)
{
    if (blocks <= 1) {
        QByteArray only;
        if (blocks == 1)
            make(0, only);
        return blocks == 0 || write(only);
    }
    const int makers = std::clamp(int(std::thread::hardware_concurrency()), 2, MostMakers);
    BlockRing ring(blocks, makers);
    std::vector<std::thread> helpers;
    for (int h = 1; h < makers; ++h) {
        helpers.emplace_back([&] {
            std::unique_lock lock(ring.mutex);
            for (int block; (block = ring.take(lock)) >= 0;)
                ring.make(lock, block, make);
        });
    }
    // The caller's thread writes what is ready, and makes a block itself
    // while nothing is.
    bool ok = true;
    {
        std::unique_lock lock(ring.mutex);
        while (ok && !ring.allWritten()) {
            ok = ring.writeMade(lock, write);
            if (!ok || ring.allWritten())
                break;
            if (ring.canTake())
                ring.make(lock, ring.take(lock), make);
            else
                ring.waitForChange(lock);
        }
        ring.stop();
    }
    for (std::thread &helper : helpers)
        helper.join();
    return ok;
}
