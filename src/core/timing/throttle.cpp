#include "throttle.h"

#include <algorithm>

Throttle::Throttle(int intervalMs, QObject *parent) : QObject(parent), m_intervalMs(intervalMs)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire a twentieth early, and the throttle with it.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Throttle::timeout);
}

void Throttle::request()
{
    if (m_timer.isActive())
        return;
    const qint64 since = m_sinceDue.isValid() ? m_sinceDue.elapsed() : m_intervalMs;
    m_timer.start(int(std::max<qint64>(0, m_intervalMs - since)));
}

void Throttle::timeout()
{
    m_sinceDue.start();
    emit due();
}
