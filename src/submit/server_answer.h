#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// What an HTTP status means for the frame that was sent and the ones behind it.
enum class AnswerKind {
    Taken,        // 2xx: the frame is filed
    Refused,      // 400, 422: this frame is bad; set it aside, send the next
    Follow,       // 307, 308: the same POST to the place named
    Moved,        // any other redirect: the address is out of date
    Setting,      // 401, 403, 404, 405, 410: the address or the account is wrong
    Later,        // everything else: the server's trouble, or too busy
};

AnswerKind ClassifyAnswer(int status);

// What the user should check for an answer of kind Setting or Moved, with
// the server's reason: "the server moved to https://...: set --submit-url to it".
QString MovedText(const QUrl &target);
QString SettingFaultText(int status, const QUrl &url, const QString &reason);

// A Retry-After header: seconds, or an HTTP date, from `now`; nothing for
// any other text. Never below 0.
std::optional<qint64> RetryAfterMs(const QByteArray &header, const QDateTime &now);
