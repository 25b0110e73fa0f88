#include "command_line.h"

#include "quendar_version.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {
constexpr int ExitUsage = 2;

// Without an application object the parser knows no program name.
QString helpText(const QCommandLineParser &parser)
{
    return parser.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("quendar-decoder"));
}
}

std::optional<WindowCommandLine> ParseWindowCommandLine(const QStringList &arguments, int *exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Decodes and shows the telemetry beacons of QUENDAR KISS logs."));
    // Our own --help and --version: the parser's would need an application
    // object, and with it a display.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOptions({help, version});
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files to load at start."),
                                 QStringLiteral("[LOG...]"));

    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "quendar-decoder: %s\n\n%s", qPrintable(parser.errorText()), qPrintable(helpText(parser)));
        *exitCode = ExitUsage;
        return std::nullopt;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        if (parser.isSet(help))
            std::printf("%s", qPrintable(helpText(parser)));
        else
            std::printf("quendar-decoder %s\n", QUENDAR_VERSION);
        *exitCode = 0;
        return std::nullopt;
    }

    WindowCommandLine commandLine;
    for (const QString &path : parser.positionalArguments())
        commandLine.logs.append(QFileInfo(path).absoluteFilePath());
    return commandLine;
}
