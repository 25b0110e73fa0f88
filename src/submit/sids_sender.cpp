#include "sids_sender.h"

#include "server_answer.h"
#include "server_reason.h"
#include "sids_form.h"
#include "submit_spool.h"

#include "quendar_version.h"

#include <QDateTime>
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
    connect(&m_retry, &QTimer::timeout, this, &SidsSender::tryAgain);
    // Redirects are ours to follow: the network layer would turn a POST
    // answered by 301, 302 or 303 into a GET, whose 2xx files nothing.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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
    return SubmitCounts{m_sent, m_spool.waitingCount(), m_setAside, m_spool.alreadySubmitted()};
}

bool SidsSender::submit(const QByteArray &frame, qint64 msecs)
{
    return submit(QList<SubmitSpool::Frame>{SubmitSpool::Frame{frame, msecs}});
}

bool SidsSender::submit(const QList<SubmitSpool::Frame> &frames)
{
    if (const Result<> added = m_spool.add(frames); !added) {
        spoolFailing(added.failure());
        return false;
    }
    spoolWritten();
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

void SidsSender::retryNow()
{
    if (!m_retry.isActive())
        return;
    m_retry.stop();
    tryAgain();
}

// An answer the server gave but that is not yet written down comes first:
// the frame it concerns is never sent again for a disk that was full.
void SidsSender::tryAgain()
{
    if (m_outcome != Outcome::None)
        recordOutcome();
    else
        sendNext();
}

void SidsSender::sendNext()
{
    if (!m_running)
        return;
    if (!m_spool.oldest()) {
        emit drained();
        return;
    }
    m_redirects = 0;
    post(m_url);
}

void SidsSender::post(const QUrl &target)
{
    const SpoolEntry *entry = m_spool.oldest();
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setTransferTimeout(m_timing.answerTimeoutMs);
    m_reply = m_network.post(request, SidsFormBody(m_station, entry->frame, entry->msecs));
    connect(m_reply, &QNetworkReply::finished, this, &SidsSender::replyFinished);
}

QString SidsSender::timeoutText() const
{
    return QStringLiteral("no answer within %1 s").arg(m_timing.answerTimeoutMs / 1000.0);
}

void SidsSender::replyFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;

    // No answer at all: the network, the name, the certificate, the time
    // out (the one cancel that is not ours: stop() lets go of its reply).
    if (status == 0) {
        retryLater(reply->error() == QNetworkReply::OperationCanceledError ? timeoutText() : reply->errorString());
        return;
    }
    const QByteArray phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    const QString reason = ServerReason(status, phrase, reply->read(4096));
    switch (ClassifyAnswer(status)) {
    case AnswerKind::Taken:
        m_outcome = Outcome::Sent;
        recordOutcome();
        return;
    case AnswerKind::Refused:
        m_outcome = Outcome::SetAside;
        m_refusal = reason;
        recordOutcome();
        return;
    case AnswerKind::Follow:
        follow(reply, reason);
        return;
    case AnswerKind::Moved: {
        const QUrl target = redirectTarget(*reply);
        hold(target.isEmpty() || target == reply->url() ? SettingFaultText(status, m_url, reason) : MovedText(target));
        return;
    }
    case AnswerKind::Setting:
        hold(SettingFaultText(status, m_url, reason));
        return;
    case AnswerKind::Later:
        retryLater(reason, RetryAfterMs(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc()));
        return;
    }
}

// Where a redirect points, a path taken from the address asked.
QUrl SidsSender::redirectTarget(const QNetworkReply &reply)
{
    const QByteArray location = reply.rawHeader("Location").trimmed();
    if (location.isEmpty())
        return QUrl();
    return reply.url().resolved(QUrl::fromEncoded(location));
}

// 307 and 308 keep the method and the body: the same form goes to the place
// named, but never from https:// to plain http://, and not in a circle.
void SidsSender::follow(QNetworkReply *reply, const QString &reason)
{
    const QUrl target = redirectTarget(*reply);
    if (!target.isValid() || target.isEmpty()) {
        retryLater(reason);
        return;
    }
    const bool lessSafe = reply->url().scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
    if (lessSafe || (target.scheme() != QLatin1String("https") && target.scheme() != QLatin1String("http"))) {
        hold(MovedText(target));
        return;
    }
    if (++m_redirects > MostRedirects) {
        retryLater(QStringLiteral("%1 redirects in a row, the last to %2")
                       .arg(m_redirects - 1)
                       .arg(target.toDisplayString(QUrl::RemoveUserInfo)));
        return;
    }
    post(target);
}

void SidsSender::recordOutcome()
{
    const bool sent = m_outcome == Outcome::Sent;
    const SpoolEntry entry = *m_spool.oldest();
    const Result<> written = sent ? m_spool.markSent() : m_spool.markSetAside(m_refusal);
    if (!written) {
        // Nothing is sent until the answer is written down: sending the
        // frame again would file it twice, sending the next would leave a
        // frame taken in the spool.
        spoolFailing(written.failure());
        m_retry.start(m_retryDelayMs);
        m_retryDelayMs = std::min(m_retryDelayMs * 2, m_timing.lastRetryMs);
        emit countsChanged();
        return;
    }
    m_outcome = Outcome::None;
    spoolWritten();
    if (sent) {
        ++m_sent;
    } else {
        ++m_setAside;
        emit frameSetAside(QStringLiteral("the frame received %1 was refused and set aside (%2)")
                               .arg(QString::fromLatin1(SidsTimestamp(entry.msecs)), m_refusal));
    }
    m_failedTries = 0;
    m_retryDelayMs = m_timing.firstRetryMs;
    m_held = false;
    m_saidHold.clear();
    if (m_sendingFailing.clear())
        emit sendingResumed();
    emit countsChanged();
    sendNext();
}

void SidsSender::retryLater(const QString &reason, std::optional<qint64> askedMs)
{
    ++m_failedTries;
    const qint64 asked = std::min(askedMs.value_or(0), LongestAskedWaitMs);
    m_retry.start(int(std::max<qint64>(m_retryDelayMs, asked)));
    m_retryDelayMs = std::min(m_retryDelayMs * 2, m_timing.lastRetryMs);
    m_held = false;
    failed(QStringLiteral("submitting to %1 failed (%2); retrying")
               .arg(m_url.toDisplayString(QUrl::RemoveUserInfo), reason));
    emit countsChanged();
}

// Nothing the server could mend by itself: the frames wait for the user, and
// the longest wait lets a server that was being set up come back unaided.
void SidsSender::hold(const QString &message)
{
    ++m_failedTries;
    m_held = true;
    m_retry.start(m_timing.lastRetryMs);
    m_retryDelayMs = m_timing.lastRetryMs;
    if (m_saidHold != message) {
        m_saidHold = message;
        // Said here: sending working again is news all the same.
        m_sendingFailing.raise();
        emit sendingHeld(message);
    }
    emit countsChanged();
}

void SidsSender::failed(const QString &message)
{
    if (m_sendingFailing.raise())
        emit sendingFailed(message);
}

// Said once, whichever write failed first.
void SidsSender::spoolFailing(const Failure &failure)
{
    if (!m_spoolFailing.raise())
        return;
    m_spoolFailure = FailureText(failure);
    emit spoolFailed(m_spoolFailure);
}

// A frame added does not heal a spool whose answer still waits to be
// written down.
void SidsSender::spoolWritten()
{
    if (m_outcome != Outcome::None || !m_spoolFailing.clear())
        return;
    m_spoolFailure.clear();
    emit spoolResumed();
}
