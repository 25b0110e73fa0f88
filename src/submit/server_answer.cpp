/*
 * Turns an HTTP answer into what the sender does next and into text for the user. ClassifyAnswer
 * maps a status to an AnswerKind. MovedText and SettingFaultText word the faults that hold the
 * queue. RetryAfterMs turns a Retry-After header into a wait in milliseconds.
 */
#include "server_answer.h"

#include <QLocale>

#include <algorithm>

AnswerKind ClassifyAnswer(int status)
{
    // Any 2xx counts as taken, 204 as much as 200.
    if (status >= 200 && status < 300)
        return AnswerKind::Taken;
    switch (status) {
    case 400:
    case 422:
        return AnswerKind::Refused;
    case 307:
    case 308:
        return AnswerKind::Follow;
    case 401:
    case 403:
    case 404:
    case 405:
    case 410:
        return AnswerKind::Setting;
    default:
        // A redirect would turn the POST into a GET that files nothing;
        // 304 and the other 3xx the same: no frame was taken.
        return status >= 300 && status < 400 ? AnswerKind::Moved : AnswerKind::Later;
    }
}

QString MovedText(const QUrl &target)
{
    return QStringLiteral("the server moved to %1: set --submit-url to it")
        .arg(target.toDisplayString(QUrl::RemoveUserInfo));
}

QString SettingFaultText(int status, const QUrl &url, const QString &reason)
{
    // The user name and password of the address are left out of the text shown.
    const QString where = url.toDisplayString(QUrl::RemoveUserInfo);
    switch (status) {
    case 401:
    case 403:
        return QStringLiteral("%1 does not take this station's frames (%2): check the call sign, the account and "
                              "--submit-url; every frame is kept")
            .arg(where, reason);
    case 405:
        return QStringLiteral("%1 takes no frames (%2): check --submit-url; every frame is kept").arg(where, reason);
    // 404, 410 and any status not named above are worded as an address that is no telemetry
    // server.
    default:
        return QStringLiteral("%1 is no telemetry server (%2): check --submit-url; every frame is kept").arg(where, reason);
    }
}

std::optional<qint64> RetryAfterMs(const QByteArray &header, const QDateTime &now)
{
    const QByteArray text = header.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = true;
    for (const char c : text)
        isNumber = isNumber && c >= '0' && c <= '9';
    if (isNumber) {
        // Beyond a day is no wait a server means; read as a day.
        constexpr qint64 Day = 24 * 60 * 60;
        // Seven or more digits count as a day without being parsed, so toLongLong never meets a
        // number too large. "120" gives 120000 ms, and "9999999" gives 86400000.
        const qint64 seconds = text.size() > 6 ? Day : std::min(text.toLongLong(), Day);
        return seconds * 1000;
    }
    // "Fri, 31 Dec 1999 23:59:59 GMT", always in English.
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::nullopt;
    // The parsed time is taken as UTC, and a date already past gives 0.
    when.setTimeSpec(Qt::UTC);
    return std::max<qint64>(0, now.msecsTo(when));
}
