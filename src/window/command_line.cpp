/*
 * Turns the window program's arguments into a WindowCommandLine: the toolkit's own options are
 * dropped first, the program's own help and version are answered, log paths are made absolute, and
 * the source and live options are read with the settings file beside the program. A refusal prints
 * a usage error to stderr, sets `exitCode` to ExitUsage and returns nullopt. Help and version
 * print to stdout, set 0 and also return nullopt, so the caller tells a refusal from a finished
 * request only by `exitCode`.
 */
#include "command_line.h"

#include "exit_status.h"
#include "live_run_options.h"

#include "quendar_version.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "text/usage_error.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {
// Without an application object the parser knows no program name.
QString windowHelpText(const QCommandLineParser &parser)
{
    return parser.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("quendar-decoder"));
}

// The toolkit's own options (-platform offscreen, -style fusion, ...) are for
// the application object made after this parse: they pass by unread.
const QStringList &toolkitOptionsWithValue()
{
    // Function-local statics: each list is built once, on the first call, and shared by the
    // stripping and by the --help-all text.
    static const QStringList options = {
        QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"), QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"), QStringLiteral("-style"), QStringLiteral("-stylesheet"),
        QStringLiteral("-display"), QStringLiteral("-geometry"), QStringLiteral("-name"), QStringLiteral("-title"),
        QStringLiteral("-session")};
    return options;
}

const QStringList &toolkitOptionsAlone()
{
    static const QStringList options = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                        QStringLiteral("-nograb"), QStringLiteral("-dograb"), QStringLiteral("-sync")};
    return options;
}

QStringList withoutToolkitOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Index 0, the program name, is always kept. A value-taking option drops itself and the
        // argument after it, so {"prog", "-style", "fusion", "a.kiss"} becomes {"prog", "a.kiss"}.
        // The same option as the last argument has no value to drop and is kept, so the parser
        // sees it as it stands.
        if (i > 0 && toolkitOptionsWithValue().contains(arguments[i]) && i + 1 < arguments.size())
            ++i;
        else if (i == 0 || !toolkitOptionsAlone().contains(arguments[i]))
            kept.append(arguments[i]);
    }
    return kept;
}

// --help-all: the help, then the toolkit's options that the program passes on.
QString toolkitHelpText()
{
    QString text = QStringLiteral("\nToolkit options, passed on to Qt (see the Qt documentation):\n");
    for (const QString &option : toolkitOptionsWithValue())
        text += QLatin1String("  ") + option + QLatin1String(" <value>\n");
    for (const QString &option : toolkitOptionsAlone())
        text += QLatin1String("  ") + option + QLatin1Char('\n');
    return text;
}

// The reason and where to read on, and the conf.ini keys that would mend it.
std::nullopt_t refuseUsage(const QString &message, int *exitCode, const QStringList &settingsKeys = {},
                           const QString &settingsPath = {})
{
    std::fprintf(stderr, "%s",
                 qPrintable(UsageErrorText(QStringLiteral("quendar-decoder"), message, settingsKeys, settingsPath)));
    *exitCode = ExitUsage;
    // Returning nullopt lets each refusal be written as `return refuseUsage(...)` in a function
    // that returns an optional command line.
    return std::nullopt;
}
}

std::optional<WindowCommandLine> ParseWindowCommandLine(const QStringList &arguments, const QString &programDir,
                                                        int *exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Decodes and shows the telemetry beacons of QUENDAR KISS logs."));
    // Our own --help and --version: the parser's would need an application
    // object, and with it a display.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption helpAll(QStringLiteral("help-all"),
                                     QStringLiteral("Displays help including the toolkit's own options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOptions({help, helpAll, version});
    AddLiveRunOptions(parser, {QStringLiteral("Receive live"), QStringLiteral("once the logs are loaded"), {}});
    const QCommandLineOption archive(
        QStringLiteral("archive"),
        QStringLiteral("With %1: write the beacons received into the archive DB, a SQLite file or "
                       "postgresql://USER@HOST/DBNAME.").arg(LiveSourceOptionsText()),
        QStringLiteral("DB"));
    parser.addOption(archive);
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files to load at start."),
                                 QStringLiteral("[LOG...]"));

    if (!parser.parse(withoutToolkitOptions(arguments)))
        return refuseUsage(parser.errorText(), exitCode);
    // When several are given, --help-all wins over --help and --help over --version; only one text
    // is printed.
    if (parser.isSet(help) || parser.isSet(helpAll) || parser.isSet(version)) {
        if (parser.isSet(helpAll))
            std::printf("%s%s", qPrintable(windowHelpText(parser)), qPrintable(toolkitHelpText()));
        else if (parser.isSet(help))
            std::printf("%s", qPrintable(windowHelpText(parser)));
        else
            std::printf("quendar-decoder %s\n", QUENDAR_VERSION);
        *exitCode = 0;
        return std::nullopt;
    }

    WindowCommandLine commandLine;
    // QFileInfo resolves relative paths against the current directory at the time of this parse.
    for (const QString &path : parser.positionalArguments())
        commandLine.logs.append(QFileInfo(path).absoluteFilePath());
    const QString settingsPath = SettingsFilePath(programDir);
    const Result<std::optional<BeaconSource>> source = ReadBeaconSourceOption(parser, settingsPath);
    if (!source)
        return refuseUsage(FailureText(source.failure()), exitCode);
    commandLine.source = *source;
    // Records whether --source itself appeared on the command line, which the value of `source`
    // alone does not tell.
    commandLine.sourceGiven = parser.isSet(QStringLiteral("source"));
    // Station options without --submit are refused before the live options are read, so the
    // message names these options and not a later failure.
    if (StationOptionGiven(parser) && !SubmitRequested(parser))
        return refuseUsage(QStringLiteral("--norad, --callsign, --location and --submit-url go with --submit"),
                           exitCode);
    const Result<std::optional<LiveRunSetup>> live = ReadLiveRunOptions(parser, settingsPath);
    // A failure that carries a path concerns the settings file: the message then also lists the
    // station keys missing there and names the file.
    if (!live && !live.failure().path.isEmpty()) {
        return refuseUsage(FailureText(live.failure()), exitCode,
                           MissingStationKeys(parser, ReadSettingsFile(settingsPath)), settingsPath);
    }
    if (!live)
        return refuseUsage(FailureText(live.failure()), exitCode);
    // --submit and --archive only make sense with a live setup; without one, the first of them
    // that is set is refused.
    for (const QString &option : {QStringLiteral("submit"), QStringLiteral("archive")}) {
        if (!*live && parser.isSet(option))
            return refuseUsage(QStringLiteral("--%1 needs %2").arg(option, LiveSourceOptionsText()), exitCode);
    }
    commandLine.live = *live;
    // The archive is stored only on a live setup; when --archive is not given, the value is an
    // empty string.
    if (commandLine.live)
        commandLine.live->archive = parser.value(archive);
    return commandLine;
}
