#pragma once

#include "station_identity.h"
#include "submit_counts.h"
#include "submit_spool.h"

#include "result/said_once_latch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>

// Sends the frames of the spool to a telemetry server, oldest first, one at
// a time: a frame leaves the spool only once the server took it (2xx) and
// that is written down. No answer, a lost connection, a 5xx, 408, 429 or any
// answer not named below: the same frame again after a wait that doubles up
// to a limit, or as long as the server's Retry-After asks. 400 and 422
// refuse the frame: it is set aside with the server's reason and the next
// one goes. A redirect other than 307/308, 401, 403, 404, 405 and 410 say
// the address or the account is wrong: the queue is held, every frame kept,
// and tried again after the longest wait. Adding a frame never waits for the
// network.
class SidsSender : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        int firstRetryMs = 1000;
        int lastRetryMs = 5 * 60 * 1000;
        int answerTimeoutMs = 30000;   // from the request to the end of the answer
    };
    // A server may ask for a longer wait than ours, up to this.
    static constexpr qint64 LongestAskedWaitMs = 60 * 60 * 1000;
    // 307/308 followed in a row for one frame before it counts as a failure.
    static constexpr int MostRedirects = 5;

    SidsSender(SubmitSpool &spool, const StationIdentity &station, const QUrl &url, QObject *parent = nullptr);
    SidsSender(SubmitSpool &spool, const StationIdentity &station, const QUrl &url, const Timing &timing,
               QObject *parent = nullptr);
    ~SidsSender() override;

    // Spools a frame (as heard, without the KISS command byte) received at
    // `msecs` and sends it in its turn. False when the spool could not take
    // it, said by spoolFailed().
    bool submit(const QByteArray &frame, qint64 msecs);
    // The same for several frames, in their order, with one write.
    bool submit(const QList<SubmitSpool::Frame> &frames);
    // Sends what the spool holds, from an earlier run too.
    void start();
    // No more sending; what waits stays spooled.
    void stop();
    // Tries at once what waits for the retry wait.
    void retryNow();

    SubmitCounts counts() const;
    // Failed tries in a row of the frame in hand.
    int failedTries() const { return m_failedTries; }
    // The wait before the try that is due; 0 when none is.
    int retryDelayMs() const { return m_retry.isActive() ? m_retry.interval() : 0; }
    bool isBusy() const { return m_reply != nullptr || m_retry.isActive(); }
    // The queue is held for a fault of the settings (the address, the account).
    bool isHeld() const { return m_held; }
    // Why the spool cannot be written, the frames that come or the answers
    // that go; empty while it can. Cleared only once nothing waits to be
    // written down.
    QString spoolFailure() const { return m_spoolFailure; }

    static QString userAgent();

signals:
    void countsChanged();
    // The server cannot be reached or failed; said once until a frame goes
    // through again.
    void sendingFailed(const QString &message);
    // The address or the account is wrong: the frames wait until it is set
    // right. Said once for each message.
    void sendingHeld(const QString &message);
    void sendingResumed();
    // A frame refused, said once for each.
    void frameSetAside(const QString &message);
    // The spool could not be written; said once until it is written again.
    void spoolFailed(const QString &message);
    void spoolResumed();
    // Nothing is waiting any more: every frame was sent or set aside.
    void drained();

private:
    enum class Outcome { None, Sent, SetAside };

    void tryAgain();
    void sendNext();
    void post(const QUrl &target);
    void replyFinished();
    void follow(QNetworkReply *reply, const QString &reason);
    void recordOutcome();
    void retryLater(const QString &reason, std::optional<qint64> askedMs = std::nullopt);
    void hold(const QString &message);
    void failed(const QString &message);
    void spoolFailing(const Failure &failure);
    void spoolWritten();
    QString timeoutText() const;
    static QUrl redirectTarget(const QNetworkReply &reply);

    SubmitSpool &m_spool;
    StationIdentity m_station;
    QUrl m_url;
    Timing m_timing;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_retry;
    int m_retryDelayMs;
    int m_failedTries = 0;
    int m_redirects = 0;
    // The server's answer to the frame in hand, not yet written down.
    Outcome m_outcome = Outcome::None;
    QString m_refusal;
    SaidOnceLatch m_sendingFailing;
    QString m_saidHold;
    bool m_held = false;
    SaidOnceLatch m_spoolFailing;
    QString m_spoolFailure;
    bool m_running = false;
    qsizetype m_sent = 0;
    qsizetype m_setAside = 0;
};
