#pragma once

#include "station_identity.h"
#include "submit_counts.h"
#include "submit_spool.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

// Sends the frames of the spool to a telemetry server, oldest first, one at
// a time: a frame leaves the spool only when the server took it (2xx). No
// answer, a lost connection, a 5xx, 408 or 429: the same frame again after a
// wait that doubles up to a limit. Any other answer refuses the frame for
// good: it is set aside with the server's reason and the next one goes.
// Adding a frame never waits for the network.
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

    SubmitCounts counts() const;
    // Failed tries in a row of the frame in hand.
    int failedTries() const { return m_failedTries; }
    int retryDelayMs() const { return m_retry.isActive() ? m_retry.interval() : 0; }
    bool isBusy() const { return m_reply != nullptr || m_retry.isActive(); }

    static QString userAgent();

signals:
    void countsChanged();
    // The server cannot be reached or failed; said once until a frame goes
    // through again.
    void sendingFailed(const QString &message);
    void sendingResumed();
    // A frame refused, said once for each.
    void frameSetAside(const QString &message);
    // The spool could not be written.
    void spoolFailed(const QString &message);
    // Nothing is waiting any more: every frame was sent or set aside.
    void drained();

private:
    void sendNext();
    void replyFinished();
    void retryLater(const QString &reason);

    SubmitSpool &m_spool;
    StationIdentity m_station;
    QUrl m_url;
    Timing m_timing;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_retry;
    int m_retryDelayMs;
    int m_failedTries = 0;
    bool m_failureSaid = false;
    bool m_running = false;
    qsizetype m_sent = 0;
    qsizetype m_setAside = 0;
};
