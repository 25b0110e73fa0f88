#pragma once

#include "quiet_reminder.h"
#include "result/said_once_latch.h"
#include "timing/retry_wait.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Where live bytes come from: a TNC over TCP, a serial port. A source only
// connects, delivers bytes and says its state; it never decodes or records.
// The retrying is here, shared by every source: a failed or lost connection
// is said once (again when its cause changes) and tried again after a
// growing wait (RetryWait), which starts over once a connection has proved good: it brought bytes, or stayed up for
// GoodAfterMs. A server that accepts and closes at once is no good connection.
// A failure that lasts is said again now and then (QuietReminder), with how
// long it has been.
//
// A source implements openConnection() and closeConnection(), and reports
// with connectionUp(), deliver() and connectionEnded().
class LiveSource : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Connecting, Connected, Retrying };
    static constexpr int GoodAfterMs = 10000;

    explicit LiveSource(QObject *parent = nullptr);

    void start();
    // Ends the reception; bytes not yet delivered are let go.
    void stop();
    // Tries at once instead of waiting out the retry wait.
    void retryNow();

    State state() const { return m_state; }
    // "localhost:8001", "/dev/ttyUSB0".
    virtual QString description() const = 0;
    // Why the connection failed last, and whether it had been up.
    QString lastError() const { return m_lastError; }
    bool lostAfterConnected() const { return m_lostAfterConnected; }
    // "connection to localhost:8001 lost (...); retrying".
    QString failureText() const;
    // The wait before the try that is due (Retrying), or before the next
    // one should this connection fail.
    int retryDelayMs() const { return m_retryDelayMs; }

    // The clock of the reminders, milliseconds of a steady clock; tests
    // drive it instead of waiting hours.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    // Bytes as they came; valid during the call only.
    void bytesArrived(QByteArrayView bytes);
    void stateChanged(LiveSource::State state);
    // The connection failed or was lost; said once until a good connection,
    // and again while it lasts ("...; retrying for 15 minutes now").
    void failure(const QString &message);
    // "connected to ...": the first connection, and the first good one after
    // a failure was said.
    void connected(const QString &message);

protected:
    virtual void openConnection() = 0;
    virtual void closeConnection() = 0;

    void connecting() { setState(State::Connecting); }
    void connectionUp();
    void deliver(QByteArrayView bytes);
    // Reached once per loss; later calls for the same loss do nothing. A
    // failure whose words differ from the one said before is said again,
    // except a try that fails after a loss was said (still away); one only
    // the user can mend (a permission) is said even then.
    enum class Mend { Waiting, User };
    void connectionEnded(const QString &reason, Mend mend = Mend::Waiting);

private:
    void tryNow();
    void provedGood();
    void setState(State state);

    State m_state = State::Idle;
    RetryWait m_wait;
    QTimer m_retryTimer;
    QTimer m_goodTimer;
    int m_retryDelayMs = RetryWait::FirstMs;
    bool m_good = false;            // the connection in hand has proved good
    SaidOnceLatch m_failing;
    bool m_connectedSaid = false;
    bool m_lostAfterConnected = false;
    bool m_saidLoss = false;        // the failure said last was a loss of a connection
    QString m_lastError;
    QString m_saidFailure;
    QuietReminder m_reminder;
    std::function<qint64()> m_clock;
};
