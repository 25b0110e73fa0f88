#include "line_output.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <climits>

#include <fcntl.h>
#include <unistd.h>

// What the writer thread shares with the event loop's thread. Either may end
// last: a writer blocked on a reader that never reads is never waited for.
struct LineOutput::Shared
{
    ~Shared()
    {
        for (const int end : wake)
            if (end >= 0)
                ::close(end);
    }

    void run()
    {
        QByteArray batch;
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || !queue.isEmpty(); });
            if (queue.isEmpty())
                return;
            batch.swap(queue);
            writing = true;
            lock.unlock();
            const int failure = writeAll(batch);
            batch.resize(0);
            lock.lock();
            writing = false;
            ++batches;
            if (failure) {
                error = failure;
                queue.clear();
                tell();
                changed.notify_all();
                return;
            }
            changed.notify_all();   // drain() waits for this
        }
    }

    // Whole lines of at most PIPE_BUF bytes per write: a pipe takes such a
    // write all at once or not at all, so a reader that stalls holds none
    // of its lines half given, and the lines counted as written are exactly
    // those the reader can read.
    int writeAll(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const qsizetype end = chunkEnd(bytes, done);
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(end - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            writtenLines += std::count(bytes.constData() + done, bytes.constData() + done + n, '\n');
            done += n;
        }
        return 0;
    }

    // The end of the whole lines from `start` that fit in PIPE_BUF, or of
    // the one line there when it alone is longer.
    static qsizetype chunkEnd(const QByteArray &bytes, qsizetype start)
    {
        const qsizetype limit = std::min<qsizetype>(bytes.size(), start + PIPE_BUF);
        if (limit == bytes.size())
            return limit;
        const qsizetype lastEnd = bytes.lastIndexOf('\n', limit - 1);
        if (lastEnd >= start)
            return lastEnd + 1;
        const qsizetype lineEnd = bytes.indexOf('\n', limit);
        return lineEnd < 0 ? bytes.size() : lineEnd + 1;
    }

    void tell() const
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
    }

    int fd = -1;
    int wake[2] = {-1, -1};
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray queue;
    bool writing = false;
    quint64 batches = 0;   // written so far, for seeing progress
    std::atomic<qint64> writtenLines = 0;   // whole lines the reader was given
    bool stop = false;
    int error = 0;
};

LineOutput::LineOutput(int fd, QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->fd = fd;
    if (::pipe2(m_shared->wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(m_shared->wake[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LineOutput::wakeUp);
    }
    std::thread([shared = m_shared] { shared->run(); }).detach();
}

LineOutput::~LineOutput()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->changed.notify_all();
}

qint64 LineOutput::unprintedLines() const
{
    return m_offered - m_shared->writtenLines.load();
}

void LineOutput::append(QByteArrayView line)
{
    ++m_offered;
    if (m_failed)
        return;
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->error != 0)
        return;
    if (m_shared->queue.size() + line.size() > QueueBytes) {
        if (m_dropped++ == 0)
            emit overflowed();
        return;
    }
    m_shared->queue.append(line);
    m_shared->changed.notify_one();
}

bool LineOutput::drain(int stallMs)
{
    std::unique_lock lock(m_shared->mutex);
    for (;;) {
        if (m_shared->error != 0)
            return false;
        if (m_shared->queue.isEmpty() && !m_shared->writing)
            return true;
        const quint64 before = m_shared->batches;
        const bool moved = m_shared->changed.wait_for(lock, std::chrono::milliseconds(stallMs), [&] {
            return m_shared->error != 0 || m_shared->batches != before;
        });
        if (!moved)
            return false;
    }
}

void LineOutput::wakeUp()
{
    char bytes[16];
    while (::read(m_shared->wake[0], bytes, sizeof bytes) > 0) {
    }
    int error;
    {
        std::lock_guard lock(m_shared->mutex);
        error = m_shared->error;
    }
    if (error == 0 || m_failed)
        return;
    m_failed = true;
    if (error == EPIPE)
        emit readerGone();
    else
        emit writeFailed(QString::fromLocal8Bit(std::strerror(error)));
}
