#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

class QFile;

// Reads a file into memory on a thread of its own, a block at a time, while
// the caller works on what has arrived: the kernel's copying (and the
// zeroing of fresh pages) then costs no time of the caller's.
class ReadAhead
{
public:
    // Starts reading up to `size` bytes of `file` into `to`; the file is the
    // reader's until this is destroyed.
    ReadAhead(QFile &file, unsigned char *to, qint64 size);
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;
    ~ReadAhead();

    // Waits until more than `have` bytes have arrived, or reading has ended,
    // and returns how many have.
    qint64 waitBeyond(qint64 have);

private:
    void read(QFile &file, unsigned char *to, qint64 size);
    void tell(qint64 got, bool ended);

    std::mutex m_mutex;
    std::condition_variable m_news;
    qint64 m_got = 0;
    bool m_ended = false;
    std::thread m_reader;   // last: started once the rest is in place
};
