// quendar-decode: decodes KISS logs of the QUENDAR beacon for scripts.
#include "batch_archive.h"
#include "batch_export.h"
#include "batch_submit.h"
#include "exit_status.h"
#include "listing.h"
#include "live_listing.h"

#include "live_source.h"
#include "live_source_address.h"
#include "mqtt_options.h"
#include "submit_options.h"

#include "quendar_version.h"
#include "session/decode_session.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "settings/station_source.h"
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

// False when a log cannot be opened: the logs after it are not read.
bool decodeLogs(DecodeSession &session, const QStringList &logs)
{
    DecodeSession::LoadSteps steps;
    steps.afterEach = [&session](const QString &path) { sayWhatWasDropped(session, path); };
    const Result<> read = session.decodeLogs(logs, steps);
    if (!read) {
        std::fprintf(stderr, "quendar-decode: %s: %s\n", qPrintable(QDir::toNativeSeparators(read.failure().path)),
                     qPrintable(read.failure().reason));
    }
    return read.ok();
}

// --submit [LOG...]: no listing and no export, the station known.
int runSubmit(const QCommandLineParser &parser, const QStringList &logs)
{
    for (const QString &name : parser.optionNames()) {
        if (!IsSubmitOption(name))
            return usageError(parser, QStringLiteral("quendar-decode: --submit prints no listing and writes no export"));
    }
    const SettingsValues settings = ReadSettingsFile(SettingsFilePath(QCoreApplication::applicationDirPath()));
    const Result<SubmitSetup> setup = ReadSubmitSetup(parser, settings);
    if (!setup)
        return stationError(parser, settings, setup.failure().reason);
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
        return usageError(parser, QStringLiteral("quendar-decode: --import, --archive-sync and --archive-redecode go with --archive"));
    if (import && upkeep)
        return usageError(parser, QStringLiteral("quendar-decode: --import adds logs; sync or decode again in a run of its own"));
    if (import && logs.isEmpty())
        return usageError(parser, QStringLiteral("quendar-decode: --import needs a log"));
    if (archive && !import && !logs.isEmpty())
        return usageError(parser, QStringLiteral("quendar-decode: --archive reads no log; --import adds logs to it"));
    const QStringList alone = {QStringLiteral("archive"), QStringLiteral("import"), QStringLiteral("archive-sync"),
                               QStringLiteral("archive-redecode"), QStringLiteral("source")};
    if (import || upkeep) {
        for (const QString &name : parser.optionNames()) {
            if (!alone.contains(name))
                return usageError(parser, QStringLiteral("quendar-decode: --%1 takes no --%2")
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
    QCommandLineOption kissTcp{QStringLiteral("kiss-tcp"),
                               QStringLiteral("Receive from a KISS TNC over TCP instead of reading logs (PORT alone: "
                                              "localhost; an IPv6 address in brackets), until SIGINT or SIGTERM."),
                               QStringLiteral("HOST:PORT")};
    QCommandLineOption kissSerial{
        QStringLiteral("kiss-serial"),
        QStringLiteral("Receive from a KISS TNC on a serial line instead of reading logs (8N1, 9600 baud unless "
                       "given), until SIGINT or SIGTERM."),
        QStringLiteral("DEVICE[:BAUD]")};
    QCommandLineOption record{QStringLiteral("record"),
                              QStringLiteral("With --kiss-tcp or --kiss-serial: append what arrives to DIR/quendar-YYYY-MM-DD.kss (UTC day)."),
                              QStringLiteral("DIR")};
    QCommandLineOption source{QStringLiteral("source"),
                              QStringLiteral("Count only data frames sent by CALL (N0CALL: any SSID, N0CALL-3: "
                                             "SSID 3) as beacons, in logs and live."),
                              QStringLiteral("CALL")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({frames, summary});
        AddExportOptions(parser);
        parser.addOptions({kissTcp, kissSerial, record, source});
        AddSubmitOptions(parser);
        AddMqttOption(parser);
        AddArchiveOptions(parser);
        parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files or SatNOGS DB frame exports."),
                                     QStringLiteral("LOG..."));
    }
};

std::optional<QString> valueIfSet(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
}

// Live reception takes no log, listing option or export; it may submit.
int runLive(const QCommandLineParser &parser, const Options &options, const std::optional<BeaconSource> &source)
{
    const LiveSourceRequest request =
        ReadLiveSourceOptions(valueIfSet(parser, options.kissTcp), valueIfSet(parser, options.kissSerial));
    if (!request.error.isEmpty())
        return usageError(parser, QLatin1String("quendar-decode: ") + request.error);
    if (!request.address)
        return usageError(parser, QStringLiteral("quendar-decode: --record needs --kiss-tcp or --kiss-serial"));
    const QString live = parser.isSet(options.kissTcp) ? QStringLiteral("--kiss-tcp") : QStringLiteral("--kiss-serial");
    if (!parser.positionalArguments().isEmpty())
        return usageError(parser, QStringLiteral("quendar-decode: %1 reads no log").arg(live));
    QStringList allowed;
    for (const QCommandLineOption *option : {&options.kissTcp, &options.kissSerial, &options.record, &options.source})
        allowed += option->names();
    allowed << QStringLiteral("archive");
    for (const QString &name : parser.optionNames()) {
        if (!allowed.contains(name) && !IsSubmitOption(name) && !IsMqttOption(name))
            return usageError(parser, QStringLiteral("quendar-decode: %1 prints the beacons only").arg(live));
    }
    const SettingsValues settings = ReadSettingsFile(SettingsFilePath(QCoreApplication::applicationDirPath()));
    std::optional<SubmitSetup> submit;
    if (SubmitRequested(parser)) {
        const Result<SubmitSetup> setup = ReadSubmitSetup(parser, settings);
        if (!setup)
            return stationError(parser, settings, setup.failure().reason);
        submit = *setup;
    }
    std::optional<MqttSetup> mqtt;
    if (MqttRequested(parser)) {
        const Result<MqttSetup> setup = ReadMqttSetup(parser.value(QStringLiteral("mqtt")), settings);
        if (!setup)
            return usageError(parser, QStringLiteral("quendar-decode: ") + setup.failure().reason);
        mqtt = *setup;
    }
    return RunLiveListing(MakeLiveSource(*request.address), parser.value(options.record), source, submit, mqtt,
                          parser.value(QStringLiteral("archive")));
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
        return usageError(parser, QLatin1String("quendar-decode: ") + parser.errorText());
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("quendar-decode %s\n", QUENDAR_VERSION);
        return 0;
    }
    const QStringList logs = parser.positionalArguments();
    std::optional<BeaconSource> source;
    if (parser.isSet(options.source)) {
        source = BeaconSource::parse(parser.value(options.source));
        if (!source)
            return usageError(parser, QStringLiteral("quendar-decode: %1 is no call sign").arg(parser.value(options.source)));
    } else if (const Result<std::optional<BeaconSource>> station =
                   StationBeaconSource(SettingsFilePath(QCoreApplication::applicationDirPath()));
               !station) {
        return usageError(parser, QLatin1String("quendar-decode: ") + station.failure().reason);
    } else {
        source = *station;
    }
    if (StationOptionGiven(parser) && !SubmitRequested(parser))
        return usageError(parser,
                          QStringLiteral("quendar-decode: --norad, --callsign, --location and --submit-url go with --submit"));
    if (parser.isSet(options.kissTcp) || parser.isSet(options.kissSerial) || parser.isSet(options.record))
        return runLive(parser, options, source);
    if (MqttRequested(parser))
        return usageError(parser, QStringLiteral("quendar-decode: --mqtt needs --kiss-tcp or --kiss-serial"));
    if (SubmitRequested(parser))
        return runSubmit(parser, logs);
    const bool archive = parser.isSet(QStringLiteral("archive"));
    if (const std::optional<int> status = archiveUsageError(parser, logs))
        return *status;
    if (parser.isSet(QStringLiteral("import")))
        return RunImport(parser, logs, source);
    if (ArchiveUpkeepRequested(parser))
        return RunArchiveUpkeep(parser);
    if (logs.isEmpty() && !archive)
        return usageError(parser, QStringLiteral("quendar-decode: no log given"));
    if (parser.isSet(options.frames) && parser.isSet(options.summary))
        return usageError(parser, QStringLiteral("quendar-decode: --frames and --summary exclude each other"));
    const Result<ExportRequest> request = ReadExportRequest(parser);
    if (!request)
        return usageError(parser, request.failure().reason);
    const ExportRequest &exports = *request;
    if (exports.any() && (parser.isSet(options.frames) || parser.isSet(options.summary)))
        return usageError(parser, QStringLiteral("quendar-decode: --csv and --tlm print no listing"));

    const Result<SpanRequest> span = ReadSpanRequest(parser);
    if (!span)
        return usageError(parser, span.failure().reason);
    if (span->any() && parser.isSet(options.frames))
        return usageError(parser, QStringLiteral("quendar-decode: --frames lists every frame; --from and --to choose beacons"));

    auto decoded = std::make_unique<DecodeSession>();
    decoded->setBeaconSource(source);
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
    const Result<> printed = parser.isSet(options.summary) ? PrintSummary(session)
                             : parser.isSet(options.frames) ? PrintFrames(session)
                                                            : PrintBeacons(session);
    if (!printed) {
        std::fprintf(stderr, "quendar-decode: standard output cannot be written: %s\n",
                     qPrintable(printed.failure().reason));
        return ExitUnwritten;
    }
    return allRead ? 0 : ExitUnreadable;
}
