// quendar-decode-station: the whole batch program, the station's work
// included (live reception, submission). quendar-decode runs what needs none
// of it itself and hands it every other command line.
#include "batch_decode.h"
#include "batch_request.h"
#include "batch_submit.h"
#include "exit_status.h"
#include "live_listing.h"

#include "live_run_options.h"

#include "quendar_version.h"
#include "session/decode_session.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "text/usage_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
// A station that is incomplete: conf.ini can mend it for every later run.
int stationError(const QStringList &missingKeys, const QString &reason)
{
    std::fprintf(stderr, "%s",
                 qPrintable(UsageErrorText(ProgramName, reason, missingKeys, SettingsFilePath(ProgramDirectory()))));
    return ExitUsage;
}

// --submit [LOG...]: the beacons of the logs submitted.
int runSubmit(const SubmitSetup &setup, const QStringList &logs)
{
    DecodeSession session;
    if (!DecodeLogs(session, logs))
        return ExitUnreadable;   // nothing submitted: a second run after the fix sends nothing twice
    return SubmitBeacons(session, setup);
}

// The options of quendar-decode beyond --help and --version.
void addOptions(QCommandLineParser &parser)
{
    AddListingOptions(parser);
    AddLiveRunOptions(parser, {QStringLiteral("Receive"), QStringLiteral("instead of reading logs"),
                               QStringLiteral(", until SIGINT or SIGTERM")});
    AddArchiveOptions(parser);
    AddOrbitOptions(parser);
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files or SatNOGS DB frame exports."),
                                 QStringLiteral("LOG..."));
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Decodes QUENDAR beacons from KISS logs and SatNOGS DB frame exports and prints one JSON object per "
        "beacon."));
    // Our own --help: the parser's would offer --help-all, whose Qt options
    // a program without a window does not have.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    addOptions(parser);

    if (!parser.parse(app.arguments()))
        return UsageError(parser.errorText());
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("quendar-decode %s\n", QUENDAR_VERSION);
        return 0;
    }
    const QStringList logs = parser.positionalArguments();
    const QStringList given = parser.optionNames();
    const QString settingsPath = SettingsFilePath(ProgramDirectory());
    const Result<std::optional<BeaconSource>> source = ReadBeaconSourceOption(parser, settingsPath);
    if (!source)
        return UsageError(FailureText(source.failure()));
    if (StationOptionGiven(parser) && !SubmitRequested(parser))
        return UsageError(QStringLiteral("--norad, --callsign, --location and --submit-url go with --submit"));
    const Result<std::optional<LiveRunSetup>> live = ReadLiveRunOptions(parser, settingsPath);
    if (!live && !live.failure().path.isEmpty())
        return stationError(MissingStationKeys(parser, ReadSettingsFile(settingsPath)), FailureText(live.failure()));
    if (!live)
        return UsageError(FailureText(live.failure()));
    if (*live) {
        // Live reception takes no log, listing option or export; it may
        // submit, and its beacons go into the archive --archive names, if any.
        LiveRunSetup setup = **live;
        const QString option = QLatin1String("--") + setup.source.kind->option;
        if (!logs.isEmpty())
            return UsageError(QStringLiteral("%1 reads no log").arg(option));
        if (!std::all_of(given.begin(), given.end(),
                         [](const QString &name) { return IsLiveRunOption(name) || name == ArchiveName; }))
            return UsageError(QStringLiteral("%1 prints the beacons only").arg(option));
        setup.archive = parser.value(ArchiveName);
        return RunLiveListing(setup, *source, ReadLimits());
    }
    if (SubmitRequested(parser)) {
        // No listing and no export, the station known.
        if (!std::all_of(given.begin(), given.end(), IsSubmitOption))
            return UsageError(QStringLiteral("--submit prints no listing and writes no export"));
        const SettingsValues settings = ReadSettingsFile(settingsPath);
        const Result<SubmitSetup> setup = ReadSubmitSetup(parser, settings);
        if (!setup)
            return stationError(MissingStationKeys(parser, settings), FailureText(setup.failure()));
        return runSubmit(*setup, logs);
    }
    const Result<BatchRequest> request = ReadBatchRequest(parser, *source, ReadSettingsFile(settingsPath));
    if (!request)
        return UsageError(FailureText(request.failure()));
    return RunLogsOrArchive(*request);
}
