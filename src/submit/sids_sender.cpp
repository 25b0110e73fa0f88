#include "sids_sender.h"

#include "server_reason.h"
#include "sids_form.h"
#include "submit_spool.h"

#include "quendar_version.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

SidsSender::SidsSender(SubmitSpool &spool, const StationIdentity &station, const QUrl &url, QObject *parent)
    : SidsSender(spool, station, url, Timing(), parent)
{
}

SidsSender::SidsSender(SubmitSpool &spool, const StationIdentity &station, const QUrl &url, const Timing &timing,
                       QObject *parent)
    : QObject(parent)
    , m_spool(spool)
    , m_station(station)
    , m_url(url)
    , m_timing(timing)
    , m_retryDelayMs(timing.firstRetryMs)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SidsSender::sendNext);
    // Never to a plain http:// address the user did not name.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// A reply still open would report to a sender gone.
SidsSender::~SidsSender()
{
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        delete m_reply;
    }
}

QString SidsSender::userAgent()
{
    return QStringLiteral("quendar/" QUENDAR_VERSION);
}

SubmitCounts SidsSender::counts() const
{
    return SubmitCounts{m_sent, m_spool.waitingCount(), m_setAside};
}

bool SidsSender::submit(const QByteArray &frame, qint64 msecs)
{
    return submit(QList<SubmitSpool::Frame>{SubmitSpool::Frame{frame, msecs}});
}

bool SidsSender::submit(const QList<SubmitSpool::Frame> &frames)
{
    if (const Result<> added = m_spool.add(frames); !added) {
        emit spoolFailed(added.failure().reason);
        return false;
    }
    emit countsChanged();
    if (m_running && !isBusy())
        sendNext();
    return true;
}

void SidsSender::start()
{
    m_running = true;
    if (!isBusy())
        sendNext();
}

void SidsSender::stop()
{
    m_running = false;
    m_retry.stop();
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void SidsSender::sendNext()
{
    if (!m_running)
        return;
    const SpoolEntry *entry = m_spool.oldest();
    if (!entry) {
        emit drained();
        return;
    }
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setTransferTimeout(m_timing.answerTimeoutMs);
    m_reply = m_network.post(request, SidsFormBody(m_station, entry->frame, entry->msecs));
    connect(m_reply, &QNetworkReply::finished, this, &SidsSender::replyFinished);
}

void SidsSender::replyFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;

    // No answer at all: the network, the name, the certificate, the time out.
    if (status == 0) {
        retryLater(reply->errorString());
        return;
    }
    const QByteArray phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    // The server's trouble, or a request to come back later: the frame is not at fault.
    if (status >= 500 || status == 408 || status == 429) {
        retryLater(ServerReason(status, phrase, reply->read(4096)));
        return;
    }

    const SpoolEntry entry = *m_spool.oldest();
    Result<> written;
    if (status >= 200 && status < 300) {
        written = m_spool.markSent();
        if (written)
            ++m_sent;
    } else {
        const QString reason = ServerReason(status, phrase, reply->read(4096));
        const QByteArray line = SidsTimestamp(entry.msecs) + ' ' + entry.frame.toHex().toUpper() + ' ' + reason.toUtf8();
        written = m_spool.markSetAside(line);
        if (written) {
            ++m_setAside;
            emit frameSetAside(QStringLiteral("the frame received %1 was refused and set aside (%2)")
                                   .arg(QString::fromLatin1(SidsTimestamp(entry.msecs)), reason));
        }
    }
    if (!written) {
        // The frame stays first in the spool; sending it again is the one
        // duplicate the spool allows, and better than losing it.
        emit spoolFailed(written.failure().reason);
        retryLater(written.failure().reason);
        return;
    }
    m_failedTries = 0;
    m_retryDelayMs = m_timing.firstRetryMs;
    if (m_failureSaid) {
        m_failureSaid = false;
        emit sendingResumed();
    }
    emit countsChanged();
    sendNext();
}

void SidsSender::retryLater(const QString &reason)
{
    ++m_failedTries;
    m_retry.start(m_retryDelayMs);
    m_retryDelayMs = std::min(m_retryDelayMs * 2, m_timing.lastRetryMs);
    if (!m_failureSaid) {
        m_failureSaid = true;
        emit sendingFailed(QStringLiteral("submitting to %1 failed (%2); retrying")
                               .arg(m_url.toDisplayString(QUrl::RemoveUserInfo), reason));
    }
    emit countsChanged();
}
