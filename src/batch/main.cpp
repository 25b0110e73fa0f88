// quendar-decode: decodes KISS logs of the QUENDAR beacon for scripts.
#include "batch_archive.h"
#include "batch_export.h"
#include "batch_submit.h"
#include "exit_status.h"
#include "listing.h"
#include "live_listing.h"

#include "live_run_options.h"

#include "quendar_version.h"
#include "limits/limits_file.h"
#include "session/decode_session.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "text/usage_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {
const QString ProgramName = QStringLiteral("quendar-decode");

// The reason and where to read on; the whole help would scroll it away.
int usageError(const QCommandLineParser &, const QString &message)
{
    std::fprintf(stderr, "%s", qPrintable(UsageErrorText(ProgramName, message)));
    return ExitUsage;
}

// A station that is incomplete: conf.ini can mend it for every later run.
int stationError(const QCommandLineParser &parser, const SettingsValues &settings, const QString &reason)
{
    std::fprintf(stderr, "%s",
                 qPrintable(UsageErrorText(ProgramName, reason, MissingStationKeys(parser, settings),
                                           SettingsFilePath(QCoreApplication::applicationDirPath()))));
    return ExitUsage;
}

// Rows of an export that were skipped, and damaged frames of a log, end
// nothing: they are said, and the load goes on.
void sayWhatWasDropped(const DecodeSession &session, const QString &path)
{
    const DecodeSession::SkippedRows skipped = session.skippedRows();
    if (skipped.count > 0) {
        std::fprintf(stderr, "quendar-decode: %s: rows skipped that are no frame: %lld, the first on line %lld\n",
                     qPrintable(QDir::toNativeSeparators(path)), qlonglong(skipped.count), qlonglong(skipped.firstLine));
    }
    if (const qsizetype broken = session.brokenEscapeFrames(); broken > 0) {
        std::fprintf(stderr, "quendar-decode: %s: frames with a broken escape dropped: %lld\n",
                     qPrintable(QDir::toNativeSeparators(path)), qlonglong(broken));
    }
}

// limits.ini, its bad lines said and left out; without the file nothing has
// limits.
LimitSet readLimits()
{
    const LimitsReading reading = ReadLimitsFile(LimitsFilePath(QCoreApplication::applicationDirPath()));
    for (const QString &problem : reading.problemTexts())
        std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(problem));
    return reading.limits;
}

// False when a log cannot be opened: the logs after it are not read.
bool decodeLogs(DecodeSession &session, const QStringList &logs)
{
    DecodeSession::LoadSteps steps;
    steps.afterEach = [&session](const QString &path) { sayWhatWasDropped(session, path); };
    const Result<> read = session.decodeLogs(logs, steps);
    if (!read) {
        std::fprintf(stderr, "quendar-decode: %s: %s\n", qPrintable(QDir::toNativeSeparators(read.failure().path)),
                     qPrintable(FailureText(read.failure())));
    }
    return read.ok();
}

// --submit [LOG...]: no listing and no export, the station known.
int runSubmit(const QCommandLineParser &parser, const QStringList &logs)
{
    for (const QString &name : parser.optionNames()) {
        if (!IsSubmitOption(name))
            return usageError(parser, QStringLiteral("--submit prints no listing and writes no export"));
    }
    const SettingsValues settings = ReadSettingsFile(SettingsFilePath(QCoreApplication::applicationDirPath()));
    const Result<SubmitSetup> setup = ReadSubmitSetup(parser, settings);
    if (!setup)
        return stationError(parser, settings, FailureText(setup.failure()));
    DecodeSession session;
    if (!decodeLogs(session, logs))
        return ExitUnreadable;   // nothing submitted: a second run after the fix sends nothing twice
    return SubmitBeacons(session, *setup);
}

// What the archive's options cannot be given with; nothing when they go together.
std::optional<int> archiveUsageError(const QCommandLineParser &parser, const QStringList &logs)
{
    const bool archive = parser.isSet(QStringLiteral("archive"));
    const bool import = parser.isSet(QStringLiteral("import"));
    const bool upkeep = ArchiveUpkeepRequested(parser);
    if ((import || upkeep) && !archive)
        return usageError(parser, QStringLiteral("--import, --archive-sync and --archive-redecode go with --archive"));
    if (import && upkeep)
        return usageError(parser, QStringLiteral("--import adds logs; sync or decode again in a run of its own"));
    if (import && logs.isEmpty())
        return usageError(parser, QStringLiteral("--import needs a log"));
    if (archive && !import && !logs.isEmpty())
        return usageError(parser, QStringLiteral("--archive reads no log; --import adds logs to it"));
    const QStringList alone = {QStringLiteral("archive"), QStringLiteral("import"), QStringLiteral("archive-sync"),
                               QStringLiteral("archive-redecode"), QStringLiteral("source")};
    if (import || upkeep) {
        for (const QString &name : parser.optionNames()) {
            if (!alone.contains(name))
                return usageError(parser, QStringLiteral("--%1 takes no --%2")
                                              .arg(import ? QStringLiteral("import") : QStringLiteral("archive-sync"), name));
        }
    }
    return std::nullopt;
}

// The options of quendar-decode beyond --help and --version.
struct Options
{
    QCommandLineOption frames{QStringLiteral("frames"), QStringLiteral("Print the frame log instead of the beacons.")};
    QCommandLineOption summary{QStringLiteral("summary"),
                               QStringLiteral("Print only the counts of frames, beacons and time stamps.")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({frames, summary});
        AddExportOptions(parser);
        AddLiveRunOptions(parser, {QStringLiteral("Receive"), QStringLiteral("instead of reading logs"),
                                   QStringLiteral(", until SIGINT or SIGTERM")});
        AddArchiveOptions(parser);
        parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files or SatNOGS DB frame exports."),
                                     QStringLiteral("LOG..."));
    }
};

// Live reception takes no log, listing option or export; it may submit.
int runLive(const QCommandLineParser &parser, const LiveRunSetup &setup, const std::optional<BeaconSource> &source)
{
    const QString live = QLatin1String("--") + setup.source.kind->option;
    if (!parser.positionalArguments().isEmpty())
        return usageError(parser, QStringLiteral("%1 reads no log").arg(live));
    for (const QString &name : parser.optionNames()) {
        if (!IsLiveRunOption(name) && name != QLatin1String("archive"))
            return usageError(parser, QStringLiteral("%1 prints the beacons only").arg(live));
    }
    // Live beacons go into the archive --archive names, if any.
    LiveRunSetup archived = setup;
    archived.archive = parser.value(QStringLiteral("archive"));
    return RunLiveListing(archived, source, readLimits());
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendar-decode"));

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
    const Options options;
    options.addTo(parser);

    if (!parser.parse(app.arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("quendar-decode %s\n", QUENDAR_VERSION);
        return 0;
    }
    const QStringList logs = parser.positionalArguments();
    const QString settingsPath = SettingsFilePath(QCoreApplication::applicationDirPath());
    const Result<std::optional<BeaconSource>> source = ReadBeaconSourceOption(parser, settingsPath);
    if (!source)
        return usageError(parser, FailureText(source.failure()));
    if (StationOptionGiven(parser) && !SubmitRequested(parser))
        return usageError(parser,
                          QStringLiteral("--norad, --callsign, --location and --submit-url go with --submit"));
    const Result<std::optional<LiveRunSetup>> live = ReadLiveRunOptions(parser, settingsPath);
    if (!live && !live.failure().path.isEmpty())
        return stationError(parser, ReadSettingsFile(settingsPath), FailureText(live.failure()));
    if (!live)
        return usageError(parser, FailureText(live.failure()));
    if (*live)
        return runLive(parser, **live, *source);
    if (SubmitRequested(parser))
        return runSubmit(parser, logs);
    const bool archive = parser.isSet(QStringLiteral("archive"));
    if (const std::optional<int> status = archiveUsageError(parser, logs))
        return *status;
    if (parser.isSet(QStringLiteral("import")))
        return RunImport(parser, logs, *source);
    if (ArchiveUpkeepRequested(parser))
        return RunArchiveUpkeep(parser);
    if (logs.isEmpty() && !archive)
        return usageError(parser, QStringLiteral("no log given"));
    if (parser.isSet(options.frames) && parser.isSet(options.summary))
        return usageError(parser, QStringLiteral("--frames and --summary exclude each other"));
    const Result<ExportRequest> request = ReadExportRequest(parser);
    if (!request)
        return usageError(parser, FailureText(request.failure()));
    const ExportRequest &exports = *request;
    if (exports.any() && (parser.isSet(options.frames) || parser.isSet(options.summary)))
        return usageError(parser, QStringLiteral("--csv and --tlm print no listing"));

    const Result<SpanRequest> span = ReadSpanRequest(parser);
    if (!span)
        return usageError(parser, FailureText(span.failure()));
    if (span->any() && parser.isSet(options.frames))
        return usageError(parser, QStringLiteral("--frames lists every frame; --from and --to choose beacons"));

    auto decoded = std::make_unique<DecodeSession>();
    decoded->setBeaconSource(*source);
    bool allRead = true;
    QStringList exportBeside = logs;
    if (archive) {
        if (const std::optional<int> failed = ReadArchiveSpan(parser, *span, *decoded))
            return *failed;
        exportBeside = {ArchiveExportBase(parser.value(QStringLiteral("archive")))};
    } else {
        allRead = decodeLogs(*decoded, logs);
        if (span->any())
            decoded = BeaconsWithin(*decoded, *span);
    }
    const DecodeSession &session = *decoded;
    if (exports.any())   // named after the last log, so only once all were read
        return allRead ? WriteExports(exportBeside, session.beacons(), exports) : ExitUnreadable;
    const LimitSet limits = parser.isSet(options.frames) ? LimitSet() : readLimits();
    const Result<> printed = parser.isSet(options.summary) ? PrintSummary(session, limits)
                             : parser.isSet(options.frames) ? PrintFrames(session)
                                                            : PrintBeacons(session, limits);
    if (!printed) {
        std::fprintf(stderr, "quendar-decode: standard output cannot be written: %s\n",
                     qPrintable(FailureText(printed.failure())));
        return ExitUnwritten;
    }
    return allRead ? 0 : ExitUnreadable;
}
