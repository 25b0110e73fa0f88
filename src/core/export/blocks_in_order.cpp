#include "blocks_in_order.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
// The helper's blocks on their way to the writer, and its buffers on their way
// back: the helper runs at most two blocks ahead, and the same few buffers
// serve throughout, so no block costs fresh memory.
class Handoff
{
public:
    Handoff() : m_spare(2) {}

    QByteArray takeSpare()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_spare.empty() || m_stopped; });
        if (m_stopped)
            return QByteArray();
        QByteArray buffer = std::move(m_spare.front());
        m_spare.pop_front();
        return buffer;
    }
    void giveMade(QByteArray made)
    {
        pushed(m_made, std::move(made));
    }
    QByteArray takeMade()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_made.empty(); });
        QByteArray made = std::move(m_made.front());
        m_made.pop_front();
        return made;
    }
    void giveSpare(QByteArray spare) { pushed(m_spare, std::move(spare)); }
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }
    bool stopped()
    {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    void pushed(std::deque<QByteArray> &queue, QByteArray buffer)
    {
        {
            const std::lock_guard lock(m_mutex);
            queue.push_back(std::move(buffer));
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_spare;
    std::deque<QByteArray> m_made;
    bool m_stopped = false;
};
}

bool WriteBlocksInOrder(int blocks, const std::function<void(int block, QByteArray &out)> &make,
                        const std::function<bool(const QByteArray &block)> &write)
{
    QByteArray mine;
    if (blocks <= 1) {
        if (blocks == 1)
            make(0, mine);
        return blocks == 0 || write(mine);
    }
    Handoff handoff;
    std::thread helper([&] {
        for (int block = 1; block < blocks; block += 2) {
            QByteArray buffer = handoff.takeSpare();
            if (handoff.stopped())
                return;
            make(block, buffer);
            handoff.giveMade(std::move(buffer));
        }
    });
    bool ok = true;
    for (int block = 0; block < blocks && ok; block += 2) {
        make(block, mine);
        ok = write(mine);
        if (ok && block + 1 < blocks) {
            QByteArray theirs = handoff.takeMade();
            ok = write(theirs);
            handoff.giveSpare(std::move(theirs));
        }
    }
    handoff.stop();
    helper.join();
    return ok;
}
