/*
 * A thread started by the constructor reads the file in Step-sized blocks and publishes each new
 * byte count under the mutex. waitBeyond sleeps until that count grows past the caller's or the
 * end is told, and the destructor joins the reader.
 */
#include "read_ahead.h"

#include <QFile>

namespace {
// Small enough that the caller starts soon, big enough that waking it costs
// nothing beside the copying.
constexpr qint64 Step = qint64(2) << 20;
}

ReadAhead::ReadAhead(QFile &file, unsigned char *to, qint64 size)
    : m_reader([this, &file, to, size] { read(file, to, size); })
{
}

ReadAhead::~ReadAhead()
{
    m_reader.join();
}

void ReadAhead::read(QFile &file, unsigned char *to, qint64 size)
{
    qint64 got = 0;
    for (qint64 n; got < size && (n = file.read(reinterpret_cast<char *>(to) + got, qMin(Step, size - got))) > 0;) {
        got += n;
        tell(got, false);
    }
    // The final call marks the end, so a waiter wakes even when an error or end of file leaves
    // fewer than size bytes.
    tell(got, true);
}

void ReadAhead::tell(qint64 got, bool ended)
{
    {
        const std::lock_guard lock(m_mutex);
        m_got = got;
        m_ended = ended;
    }
    m_news.notify_one();
}

qint64 ReadAhead::waitBeyond(qint64 have)
{
    std::unique_lock lock(m_mutex);
    m_news.wait(lock, [&] { return m_got > have || m_ended; });
    return m_got;
}
