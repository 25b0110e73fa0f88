#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// A reader's problems as the user reads them: `FILE:LINE: reason`, or
// `FILE: reason` for one that belongs to no line.
template <typename Problems>
QStringList FileLineTexts(const QString &path, const Problems &problems)
{
    QStringList texts;
    const QString file = QDir::toNativeSeparators(path);
    for (const auto &problem : problems) {
        texts.append(problem.line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(problem.line).arg(problem.reason)
                                      : QStringLiteral("%1: %2").arg(file, problem.reason));
    }
    return texts;
}
