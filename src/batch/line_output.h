#pragma once

#include <QByteArrayView>
#include <QObject>

#include <memory>

class QSocketNotifier;

// Lines for standard output, written by a thread of their own: a reader that
// stalls never holds up reception. Lines wait in a queue of QueueBytes, and
// beyond it are dropped and counted. A write that fails ends the writing;
// the reason comes back to the event loop's thread as a signal.
class LineOutput : public QObject
{
    Q_OBJECT

public:
    // Some 90,000 lines: a reader that keeps up but loses the processor for a
    // moment (two cores, a burst of a whole pass) loses nothing.
    static constexpr qsizetype QueueBytes = 16 << 20;

    explicit LineOutput(int fd, QObject *parent = nullptr);
    // A writer stuck in a write to a reader that never reads is left behind.
    ~LineOutput() override;

    // Queues a whole line, its end included; dropped when the queue is full
    // or the output failed.
    void append(QByteArrayView line);
    // Lines dropped for a full queue.
    qint64 droppedLines() const { return m_dropped; }
    // Every line appended that the reader was not given, whatever the reason:
    // dropped, still queued, cut off by a failed write or offered after it.
    qint64 unprintedLines() const;
    // Waits for the queue to be written while it goes down, at most
    // `stallMs` without progress; true when all was written.
    bool drain(int stallMs);

signals:
    // The first line dropped for a full queue.
    void overflowed();
    // The reader went away (a broken pipe).
    void readerGone();
    // Any other failure, with the system's reason.
    void writeFailed(const QString &reason);

private:
    struct Shared;
    void wakeUp();

    std::shared_ptr<Shared> m_shared;
    QSocketNotifier *m_notifier = nullptr;
    qint64 m_dropped = 0;
    qint64 m_offered = 0;
    bool m_failed = false;
};
