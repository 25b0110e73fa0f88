/*
 * On Unix other than macOS, tells whether neither the command line nor the environment names a
 * display, and gives the message for that case; on other platforms it always reports a display.
 */
#include "display_check.h"

bool DisplayMissing(const QStringList &arguments, const QProcessEnvironment &environment)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // mid(1) skips the program name in argv[0].
    for (const QString &option : {QStringLiteral("-platform"), QStringLiteral("-display")}) {
        if (arguments.mid(1).contains(option))
            return false;
    }
    for (const QString &name : {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
                                QStringLiteral("WAYLAND_DISPLAY")}) {
        // A variable set to empty counts as unset.
        if (!environment.value(name).isEmpty())
            return false;
    }
    return true;
#else
    Q_UNUSED(arguments);
    Q_UNUSED(environment);
    return false;
#endif
}

QString DisplayMissingText()
{
    return QStringLiteral("the window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY names one; "
                          "quendar-decode decodes logs, reads the archive and receives live without one");
}
