/*
 * Builds the text a command-line program prints when it cannot serve a request. The text holds the
 * reason and a pointer to --help, and can also name the settings keys and the file that could
 * supply what is missing, with that file's path shown from the home folder.
 */
#include "usage_error.h"

#include <QDir>

namespace {
// "A", "A and B", "A, B and C".
QString listed(QStringList names)
{
    // The list must not be empty, which UsageErrorText checks before calling; {"A", "B", "C"}
    // takes "C" off and joins the rest as "A, B and C".
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}
}

QString PathFromHome(const QString &path)
{
    const QString home = QDir::homePath();
    const QString clean = QDir::cleanPath(path);
    // The added slash keeps /home/user2 from matching a home of /home/user; a home of "/" is
    // passed over and the path keeps its full form.
    if (home.size() > 1 && clean.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QLatin1String("~") + clean.mid(home.size()));
    return QDir::toNativeSeparators(clean);
}

QString UsageErrorText(const QString &program, const QString &reason, const QStringList &settingsKeys,
                       const QString &settingsPath)
{
    QString text = program + QLatin1String(": ") + reason;
    text += QStringLiteral("\nTry '%1 --help'").arg(program);
    if (!settingsKeys.isEmpty() && !settingsPath.isEmpty())
        text += QStringLiteral(", or set %1 in %2").arg(listed(settingsKeys), PathFromHome(settingsPath));
    text += QLatin1String(".\n");
    return text;
}
