/*
 * Turns the parsed command-line options into a BatchRequest and refuses options that do not go
 * together. ReadBatchRequest checks in a fixed order. It looks first at the archive's options and
 * returns early for import or upkeep. Next comes --passes, which has its own reader. Then it
 * checks the listing, the exports and the span, and last the orbit part shared with --passes. Each
 * refusal is a Failure that holds only its message. The Add*Options functions register the option
 * names that these readers look up, so a name must match in both places.
 */
#include "batch_request.h"

#include "archive/archive_span.h"
#include "export/export_file.h"
#include "settings/settings_file.h"
#include "settings/station_source.h"

#include <QCommandLineParser>
#include <QDateTime>

namespace {
const QString FramesName = QStringLiteral("frames");
const QString SummaryName = QStringLiteral("summary");
const QString BeaconName = QStringLiteral("beacon");
const QString FromName = QStringLiteral("from");
const QString ToName = QStringLiteral("to");
const QString SyncName = QStringLiteral("archive-sync");
const QString RedecodeName = QStringLiteral("archive-redecode");
const QString TleName = QStringLiteral("tle");
const QString PassesName = QStringLiteral("passes");

Failure usage(const QString &message)
{
    // Only the message is filled; the other two fields of Failure stay empty.
    return Failure{message, {}, {}};
}

// What the archive's options cannot be given with; nothing when they go
// together.
std::optional<QString> archiveUsageProblem(const QCommandLineParser &parser, const QStringList &logs)
{
    const bool archive = parser.isSet(ArchiveName);
    const bool import = parser.isSet(ImportName);
    const bool upkeep = parser.isSet(SyncName) || parser.isSet(RedecodeName);
    // For example, "--import a.log" without --archive is refused here, before any other check.
    if ((import || upkeep) && !archive)
        return QStringLiteral("--import, --archive-sync and --archive-redecode go with --archive");
    if (import && upkeep)
        return QStringLiteral("--import adds logs; sync or decode again in a run of its own");
    if (import && logs.isEmpty())
        return QStringLiteral("--import needs a log");
    if (archive && !import && !logs.isEmpty())
        return QStringLiteral("--archive reads no log; --import adds logs to it");
    // Under import or upkeep, every option that is set must be in this list. For example,
    // "--archive x --archive-sync y --frames" gives "--archive-sync takes no --frames"; the
    // message names --import for an import and --archive-sync for any upkeep run.
    const QStringList alone = {ArchiveName, ImportName, SyncName, RedecodeName, BeaconSourceOption};
    if (import || upkeep) {
        for (const QString &name : parser.optionNames()) {
            if (!alone.contains(name))
                return QStringLiteral("--%1 takes no --%2").arg(import ? ImportName : SyncName, name);
        }
    }
    return std::nullopt;
}

Result<ExportRequest> readExportRequest(const QCommandLineParser &parser)
{
    ExportRequest request;
    for (const ExportFormat *format : ExportFormats) {
        // A format with an empty option string is never offered on the command line. The formats
        // keep the order of ExportFormats.
        if (*format->option != '\0' && parser.isSet(QLatin1String(format->option)))
            request.formats.append(format);
    }
    bool number = false;
    // --beacon has the default "1", so this reads 1 when the option is absent; "0" or "x" is
    // refused.
    request.shownSlot = parser.value(BeaconName).toInt(&number);
    if (!number || request.shownSlot < 1)
        return usage(QStringLiteral("--beacon takes a beacon number from 1 on"));
    // isSet is true only when --beacon is given explicitly, so the default never trips this check.
    if (parser.isSet(BeaconName) && !request.formats.contains(&TlmExport))
        return usage(QStringLiteral("--beacon goes with --tlm"));
    return request;
}

Result<SpanRequest> readSpanRequest(const QCommandLineParser &parser)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    SpanRequest span;
    // Both bounds are read the same way through pointers into the span, and relative bounds like
    // -7d count back from the same now.
    for (const auto &[name, bound] : {std::pair{FromName, &span.from}, std::pair{ToName, &span.to}}) {
        if (!parser.isSet(name))
            continue;
        const Result<qint64> value = ReadSpanBound(parser.value(name), now);
        if (!value)
            return usage(QStringLiteral("--%1: %2").arg(name, FailureText(value.failure())));
        *bound = *value;
    }
    return span;
}

std::optional<QString> valueIfSet(const QCommandLineParser &parser, const QString &name)
{
    return parser.isSet(name) ? std::optional(parser.value(name)) : std::nullopt;
}

// The orbit's part of the request: the element file, the NORAD number and
// the station, each checked only where the run needs it.
Result<BatchRequest> readOrbitRequest(const QCommandLineParser &parser, const SettingsValues &settings,
                                      BatchRequest request)
{
    request.passes = parser.isSet(PassesName);
    request.elements = valueIfSet(parser, TleName);
    // --tle wins over TLE in conf.ini, and an empty TLE setting counts as absent.
    if (!request.elements && settings.tle && !settings.tle->isEmpty())
        request.elements = settings.tle;
    if (request.passes && !request.elements)
        return usage(QStringLiteral("--passes needs the satellite's orbital elements: --tle FILE, or TLE = FILE in "
                                    "conf.ini (a file of two-line element sets)"));
    // Without element sets, NORAD and the station are not checked, so a bad value there matters
    // only when an orbit is used.
    if (!request.elements)
        return request;
    if (settings.norad && !settings.norad->isEmpty()) {
        bool number = false;
        const int norad = settings.norad->toInt(&number);
        // A value such as "abc" or "0" is refused; an empty NORAD means that no number is set.
        if (!number || norad <= 0)
            return usage(QStringLiteral("NORAD in conf.ini is not a catalogue number: \"%1\"").arg(*settings.norad));
        request.norad = norad;
    }
    const Result<std::optional<OrbitStation>> station = ReadOrbitStation(settings);
    // The station reader's failure is passed on as it is. A missing station is not an error unless
    // --passes needs it.
    if (!station)
        return station.failure();
    request.station = *station;
    if (request.passes && !request.station)
        return usage(QStringLiteral("--passes needs the station's LOCATION in conf.ini (a locator, or LAT,LON in "
                                    "degrees), and ALTITUDE in metres and MIN_ELEVATION in degrees where not 0"));
    return request;
}

// --passes: the predicted passes of the span, nothing else. Its span runs
// from now for 24 hours unless --from and --to say otherwise.
Result<BatchRequest> readPassesRequest(const QCommandLineParser &parser, const SettingsValues &settings,
                                       BatchRequest request)
{
    // The logs and the archive were already filled in by ReadBatchRequest before it called here.
    if (!request.logs.isEmpty() || request.archive)
        return usage(QStringLiteral("--passes lists the predicted passes; it reads no log and no archive"));
    const QStringList alone = {PassesName, TleName, FromName, ToName, BeaconSourceOption};
    for (const QString &name : parser.optionNames()) {
        if (!alone.contains(name))
            return usage(QStringLiteral("--passes takes no --%1").arg(name));
    }
    const Result<SpanRequest> span = readSpanRequest(parser);
    if (!span)
        return span.failure();
    request.span = *span;
    // One day is 86,400,000 ms. Only --to T gives T−24h to T; only --from F gives F to F+24h;
    // neither gives now to now+24h.
    constexpr qint64 Day = 24 * 3600 * 1000;
    if (!request.span.from)
        request.span.from = request.span.to ? *request.span.to - Day : QDateTime::currentMSecsSinceEpoch();
    if (!request.span.to)
        request.span.to = *request.span.from + Day;
    // Equal bounds are refused as well, since a pass span needs a positive length.
    if (*request.span.to <= *request.span.from)
        return usage(QStringLiteral("--to is not after --from"));
    return readOrbitRequest(parser, settings, request);
}
}

void AddListingOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {FramesName, QStringLiteral("Print the frame log instead of the beacons: a line \"n | HEX\" per frame, n its "
                                    "length in bytes with its KISS command byte, HEX the frame without it.")},
        {SummaryName, QStringLiteral("Print only the counts of frames, beacons and time stamps.")},
    });
    // Offers the same formats, filtered by the same empty-option test, that readExportRequest
    // looks up.
    for (const ExportFormat *format : ExportFormats) {
        if (*format->option != '\0')
            parser.addOption({QLatin1String(format->option), QLatin1String(format->optionHelp)});
    }
    // The default "1" here is why readExportRequest tests isSet rather than the value to decide
    // whether --beacon was given.
    parser.addOptions({
        {BeaconName, QStringLiteral("The beacon whose values fill the TLM report's channel table (default 1)."),
         QStringLiteral("N"), QStringLiteral("1")},
    });
}

void AddOrbitOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {TleName,
         QStringLiteral("The satellite's orbital elements: a file of two-line element sets (default: TLE in "
                        "conf.ini). NORAD in conf.ini picks the satellite's sets."),
         QStringLiteral("FILE")},
        {PassesName,
         QStringLiteral("List the passes over the station (LOCATION, ALTITUDE, MIN_ELEVATION in conf.ini) from "
                        "--from to --to, by default the next 24 hours.")},
    });
}

void AddArchiveOptions(QCommandLineParser &parser)
{
    // The names come from ArchiveName, ImportName and the file's constants, so help text and
    // checks stay on one spelling.
    parser.addOptions({
        {ArchiveName,
         QStringLiteral("Read the beacons from the archive DB (a SQLite file, or postgresql://USER@HOST/DBNAME) "
                        "instead of logs; with --import, add logs to it; live, write each beacon into it."),
         QStringLiteral("DB")},
        {ImportName, QStringLiteral("With --archive: add the beacons of each LOG to the archive, once each.")},
        {FromName,
         QStringLiteral("Only beacons received from T on (UTC: 2026-03-01, 2026-03-01T12:00, or -7d, -12h back "
                        "from now)."),
         QStringLiteral("T")},
        {ToName, QStringLiteral("Only beacons received before T (as --from)."), QStringLiteral("T")},
        {SyncName,
         QStringLiteral("With --archive: copy to the archive URL what it lacks of the beacons of --archive."),
         QStringLiteral("URL")},
        {RedecodeName,
         QStringLiteral("With --archive: decode again the values of beacons an older version decoded.")},
    });
}

Result<BatchRequest> ReadBatchRequest(const QCommandLineParser &parser, const std::optional<BeaconSource> &source,
                                      const SettingsValues &settings)
{
    BatchRequest request;
    request.logs = parser.positionalArguments();
    // The archive is read before the usage checks so that every later path sees it, including the
    // early return for import and upkeep.
    request.archive = valueIfSet(parser, ArchiveName);
    request.source = source;
    if (const std::optional<QString> problem = archiveUsageProblem(parser, request.logs))
        return usage(*problem);
    // The archive's upkeep takes none of the options checked below.
    request.import = parser.isSet(ImportName);
    request.redecode = parser.isSet(RedecodeName);
    request.syncTo = valueIfSet(parser, SyncName);
    // Import and upkeep return here with no listing, export, span or orbit read; only --tle and
    // --passes are named, since archiveUsageProblem has already refused the other options.
    if (request.import || request.upkeep()) {
        if (parser.isSet(TleName) || parser.isSet(PassesName))
            return usage(QStringLiteral("--%1 takes no --tle or --passes").arg(request.import ? ImportName : SyncName));
        return request;
    }
    // --passes leaves before the log check below, since it reads neither logs nor an archive.
    if (parser.isSet(PassesName))
        return readPassesRequest(parser, settings, request);

    if (request.logs.isEmpty() && !request.archive)
        return usage(QStringLiteral("no log given"));
    const bool frames = parser.isSet(FramesName);
    const bool summary = parser.isSet(SummaryName);
    if (frames && summary)
        return usage(QStringLiteral("--frames and --summary exclude each other"));
    const Result<ExportRequest> exports = readExportRequest(parser);
    if (!exports)
        return exports.failure();
    // Exports print no listing, so they cannot be combined with --frames or --summary.
    if (exports->any() && (frames || summary))
        return usage(QStringLiteral("--csv and --tlm print no listing"));
    request.exports = *exports;
    request.listing = frames ? BatchRequest::Listing::Frames
                      : summary ? BatchRequest::Listing::Summary
                                : BatchRequest::Listing::Beacons;

    const Result<SpanRequest> span = readSpanRequest(parser);
    if (!span)
        return span.failure();
    // The span chooses beacons, while the frame listing shows every frame, so the two are refused
    // together.
    if (span->any() && frames)
        return usage(QStringLiteral("--frames lists every frame; --from and --to choose beacons"));
    request.span = *span;
    // Element sets are used only by the JSON beacon listing, so --tle with any other output is
    // refused rather than ignored.
    if (parser.isSet(TleName) && (frames || summary || exports->any()))
        return usage(QStringLiteral("--tle gives each beacon of the JSON listing its place; --frames, --summary, "
                                    "--csv and --tlm take none"));
    // The orbit is read last, so that all option conflicts are reported before conf.ini's NORAD
    // and station are checked.
    return readOrbitRequest(parser, settings, request);
}
