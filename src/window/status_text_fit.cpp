#include "status_text_fit.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace {
// The longest word that names a path: a run without blanks holding a folder
// separator. A path with blanks gives way from its last blank-free piece.
std::pair<qsizetype, qsizetype> longestPath(const QString &text)
{
    qsizetype bestStart = -1;
    qsizetype bestLength = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(' '))
            continue;
        const QStringView word = QStringView(text).mid(start, i - start);
        if ((word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('\\'))) && word.size() > bestLength) {
            bestStart = start;
            bestLength = word.size();
        }
        start = i + 1;
    }
    return {bestStart, bestLength};
}
}

QString FitStatusText(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const auto [start, length] = longestPath(text);
    if (start < 0)
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString before = text.left(start);
    const QString after = text.mid(start + length);
    const int room = width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
    if (room > 0) {
        // The file's name says what the message is about: the folders give
        // way first, from their middle.
        const QString whole = text.mid(start, length);
        const qsizetype nameStart = std::max(whole.lastIndexOf(QLatin1Char('/')), whole.lastIndexOf(QLatin1Char('\\'))) + 1;
        const QString name = whole.mid(nameStart);
        const int folderRoom = room - metrics.horizontalAdvance(name);
        if (nameStart > 1 && folderRoom > metrics.horizontalAdvance(QStringLiteral("/\u2026/"))) {
            const QString folder = metrics.elidedText(whole.left(nameStart), Qt::ElideMiddle, folderRoom);
            const QString fitted = before + folder + name + after;
            if (folder.size() > 1 && metrics.horizontalAdvance(fitted) <= width)
                return fitted;
        }
        const QString path = metrics.elidedText(whole, Qt::ElideMiddle, room);
        const QString fitted = before + path + after;
        if (path.size() > 1 && metrics.horizontalAdvance(fitted) <= width)
            return fitted;
    }
    // Even the path's ends do not fit. A message that begins with a file
    // (a bad line of a settings file) is about that file: its name stays,
    // and the end gives way.
    const QString path = text.mid(start, length);
    const qsizetype nameStart = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    if (start == 0 && nameStart > 1 && metrics.horizontalAdvance(path.mid(nameStart)) <= width / 3)
        return metrics.elidedText(QStringLiteral("\u2026/") + path.mid(nameStart) + after, Qt::ElideRight, width);
    // A long one (a recording's folders) gives way whole, then the end; a
    // short one (a device) is the subject and stays, and the end gives way.
    if (metrics.horizontalAdvance(path) > width / 3)
        return metrics.elidedText(before + QChar(0x2026) + after, Qt::ElideRight, width);
    return metrics.elidedText(text, Qt::ElideRight, width);
}
