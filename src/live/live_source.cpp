/*
 * Base of every live source, holding the connect and retry cycle. start resets the wait and calls
 * tryNow, which calls the subclass's openConnection. The subclass then reports through
 * connectionUp, deliver and connectionEnded. connectionEnded arms the single-shot retry timer with
 * a growing wait that ends in tryNow. The good timer, or the first bytes, call provedGood, which
 * resets the wait and says the recovery. What is said is kept to once per cause by the m_failing
 * latch, with m_reminder adding occasional repeats.
 */
#include "live_source.h"

#include <chrono>
#include <utility>

// Steady milliseconds: the reminder only compares differences, so wall-clock jumps do not matter.
LiveSource::LiveSource(QObject *parent) : QObject(parent), m_clock([] {
    using namespace std::chrono;
    return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
})
{
    m_retryTimer.setSingleShot(true);
    m_goodTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &LiveSource::tryNow);
    connect(&m_goodTimer, &QTimer::timeout, this, &LiveSource::provedGood);
}

void LiveSource::start()
{
    m_wait.reset();
    m_retryDelayMs = m_wait.peek();
    m_failing.clear();
    m_connectedSaid = false;
    tryNow();
}

void LiveSource::stop()
{
    m_retryTimer.stop();
    m_goodTimer.stop();
    setState(State::Idle);   // first: the close's notifications find it stopped
    closeConnection();
}

void LiveSource::retryNow()
{
    // Only while a retry is pending; otherwise a try is in progress or the source is stopped.
    if (m_state != State::Retrying)
        return;
    m_retryTimer.stop();
    tryNow();
}

void LiveSource::tryNow()
{
    // Each try starts unproven, so its first bytes call provedGood.
    m_good = false;
    openConnection();
}

void LiveSource::connectionUp()
{
    setState(State::Connected);
    m_goodTimer.start(GoodAfterMs);
    // "connected" is said at most once per start here; after a said failure, provedGood says it
    // instead.
    if (!m_failing.isRaised() && !std::exchange(m_connectedSaid, true))
        emit connected(QStringLiteral("connected to ") + description());
}

void LiveSource::deliver(QByteArrayView bytes)
{
    // The first bytes prove the connection without waiting GoodAfterMs.
    if (!m_good)
        provedGood();
    emit bytesArrived(bytes);
}

// The wait starts over, and the next failure is said again.
void LiveSource::provedGood()
{
    m_goodTimer.stop();
    m_good = true;
    m_wait.reset();
    m_retryDelayMs = m_wait.peek();
    // Says "connected" only when m_failing.clear() returns true.
    if (m_failing.clear())
        emit connected(QStringLiteral("connected to ") + description());
}

void LiveSource::connectionEnded(const QString &reason, Mend mend)
{
    // Idle is stopped and Retrying means this loss was already handled, so repeated reports of one
    // closing do nothing.
    if (m_state == State::Idle || m_state == State::Retrying)
        return;
    m_goodTimer.stop();
    m_lastError = reason;
    m_lostAfterConnected = m_state == State::Connected;
    // Each failure lengthens the wait until provedGood resets it.
    m_retryDelayMs = m_wait.next();
    m_retryTimer.start(m_retryDelayMs);
    setState(State::Retrying);
    const QString text = failureText();
    // Said once while the cause stays; a changed cause (refused, then
    // accepted and closed at once) is news and said again. Tries that fail
    // after a loss was said are the same outage, unless only the user can
    // mend them.
    const bool stillAway = !m_lostAfterConnected && m_saidLoss;
    // Example: a refusal is said; the next try is accepted and then closed while Connected, giving
    // "connection ... lost", which differs and is said. A refusal after that is still away, so it
    // is not said unless Mend::User.
    if (!m_failing.isRaised() || (text != m_saidFailure && (mend == Mend::User || !stillAway))) {
        // The reminder counts from the first report of a failure only.
        if (m_failing.raise())
            m_reminder.start(m_clock());
        m_saidFailure = text;
        m_saidLoss = m_lostAfterConnected;
        emit failure(text);
    } else if (const std::optional<QString> lasted = m_reminder.due(m_clock())) {
        emit failure(text + QStringLiteral(" for %1 now").arg(*lasted));
    }
}

QString LiveSource::failureText() const
{
    const QString where = description();
    const QString what = m_lostAfterConnected ? QStringLiteral("connection to %1 lost").arg(where)
                                              : QStringLiteral("no connection to %1").arg(where);
    return QStringLiteral("%1 (%2); retrying").arg(what, m_lastError);
}

void LiveSource::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
