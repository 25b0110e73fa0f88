#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A throttle for telling of a run of changes: at most once an interval, the
// first change after a quiet spell on the next turn of the event loop (with
// whatever came in the same read), later ones once the rest of the interval
// has passed.
class Throttle : public QObject
{
    Q_OBJECT

public:
    explicit Throttle(int intervalMs, QObject *parent = nullptr);

    // Something changed.
    void request();
    void stop() { m_timer.stop(); }

signals:
    void due();

private:
    void timeout();

    int m_intervalMs;
    QTimer m_timer;
    QElapsedTimer m_sinceDue;
};
