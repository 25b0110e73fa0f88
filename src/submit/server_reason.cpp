#include "server_reason.h"

namespace {
// Control characters, line ends among them, become blanks; runs of blanks
// one blank.
QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const bool blank = c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                           || c.isSurrogate() || c == QChar::ReplacementCharacter;
        if (!blank)
            line += c;
        else if (!line.isEmpty() && !line.endsWith(QLatin1Char(' ')))
            line += QLatin1Char(' ');
    }
    return line.trimmed();
}
}

QString ServerReason(int status, const QByteArray &phrase, const QByteArray &body)
{
    QString reason = QStringLiteral("HTTP %1").arg(status);
    const QString words = oneLine(QString::fromLatin1(phrase.left(MaxReasonLength)));
    if (!words.isEmpty())
        reason += QLatin1Char(' ') + words;
    // Read as UTF-8; what is not is dropped with the other unprintable bytes.
    QString said = oneLine(QString::fromUtf8(body.left(4 * MaxReasonLength)));
    if (said.size() > MaxReasonLength) {
        said.truncate(MaxReasonLength);
        if (said.back().isHighSurrogate())
            said.chop(1);
        said += QStringLiteral("...");
    }
    if (!said.isEmpty())
        reason += QStringLiteral(": ") + said;
    return reason;
}
