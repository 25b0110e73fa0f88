/*
 * Runs the batch path of quendar-decode. RunLogsOrArchive hands import, upkeep and --passes to
 * their own runners. Otherwise it fills a DecodeSession from the logs or from an archive span and
 * passes it to PrintDecoded. PrintDecoded either writes the exports or prints one of three
 * listings: it loads the orbit only for the beacon listing and limits.ini for all but the frame
 * listing. Problems that end nothing, such as skipped rows or bad limit lines, are printed to
 * standard error as they are met, and each function that ends a path returns its exit status.
 */
#include "batch_decode.h"

#include "batch_archive.h"
#include "batch_orbit.h"
#include "exit_status.h"
#include "listing.h"

#include "limits/limits_file.h"
#include "session/decode_session.h"
#include "settings/settings_location.h"
#include "text/usage_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

// Uses the running executable's folder when ProgramName is found there; otherwise it uses the
// folder reached from it by the relative path QUENDAR_BIN_FROM_STATION, with cleanPath folding
// "a/b/../c" to "a/c".
QString ProgramDirectory()
{
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(own + QLatin1Char('/') + ProgramName))
        return own;
    return QDir::cleanPath(own + QLatin1Char('/') + QStringLiteral(QUENDAR_BIN_FROM_STATION));
}

// Prints no newline of its own and returns ExitUsage, so a caller can return its result directly.
int UsageError(const QString &message)
{
    std::fprintf(stderr, "%s", qPrintable(UsageErrorText(ProgramName, message)));
    return ExitUsage;
}

LimitSet ReadLimits()
{
    // Problems do not stop the run: each is printed with the program's prefix, and whatever limits
    // were read are returned.
    const LimitsReading reading = ReadLimitsFile(LimitsFilePath(ProgramDirectory()));
    for (const QString &problem : reading.problemTexts())
        std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(problem));
    return reading.limits;
}

namespace {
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
}

bool DecodeLogs(DecodeSession &session, const QStringList &logs)
{
    DecodeSession::LoadSteps steps;
    // The callback reads the session's counts after each log is decoded, so each report names the
    // log the counts were met in.
    steps.afterEach = [&session](const QString &path) { sayWhatWasDropped(session, path); };
    const Result<> read = session.decodeLogs(logs, steps);
    // The failure carries the path that could not be read, and that path is printed with the
    // failure's text.
    if (!read) {
        std::fprintf(stderr, "quendar-decode: %s: %s\n", qPrintable(QDir::toNativeSeparators(read.failure().path)),
                     qPrintable(FailureText(read.failure())));
    }
    return read.ok();
}

int RunLogsOrArchive(const BatchRequest &request)
{
    // ReadBatchRequest returns early for import and upkeep before it looks at --passes, so for a
    // request it built at most one of these three branches applies.
    if (request.import)
        return RunImport(*request.archive, request.logs, request.source);
    if (request.upkeep())
        return RunArchiveUpkeep(*request.archive, request.redecode, request.syncTo);
    if (request.passes)
        return RunPasses(request);

    // Held by unique_ptr because BeaconsWithin returns a new session that replaces the whole
    // decoded one.
    auto decoded = std::make_unique<DecodeSession>();
    decoded->setBeaconSource(request.source);
    bool allRead = true;
    // Exports are named after the logs, or after ArchiveExportBase when the beacons come from the
    // archive.
    QStringList exportBeside = request.logs;
    if (request.archive) {
        // An exit status comes back only on failure; nullopt means the session was filled from the
        // span, which ReadArchiveSpan takes itself, so BeaconsWithin is needed only for logs.
        if (const std::optional<int> failed = ReadArchiveSpan(*request.archive, request.span, *decoded))
            return *failed;
        exportBeside = {ArchiveExportBase(*request.archive)};
    } else {
        // A log that cannot be opened does not end the run here: what was read is still listed,
        // and allRead turns the final status into ExitUnreadable.
        allRead = DecodeLogs(*decoded, request.logs);
        if (request.span.any())
            decoded = BeaconsWithin(*decoded, request.span);
    }
    return PrintDecoded(*decoded, allRead, exportBeside, request);
}

int PrintDecoded(const DecodeSession &session, bool allRead, const QStringList &exportBeside,
                 const BatchRequest &request)
{
    if (request.exports.any())   // named after the last log, so only once all were read
        return allRead ? WriteExports(exportBeside, session.beacons(), request.exports) : ExitUnreadable;
    using Listing = BatchRequest::Listing;
    // The orbit's sets are read only for the one listing that shows them.
    std::optional<OrbitHistory> orbit;
    std::optional<BeaconPlaces> places;
    if (request.elements && request.listing == Listing::Beacons) {
        orbit = LoadOrbit(request);
        if (!orbit)
            return ExitOrbit;
        // Without a configured station the places are computed with no observer.
        places.emplace(*orbit, request.station ? std::optional(Observer(request.station->place)) : std::nullopt);
    }
    // The frame listing shows no limits, so for --frames limits.ini is not read and its problems
    // are not printed.
    const LimitSet limits = request.listing == Listing::Frames ? LimitSet() : ReadLimits();
    const Result<> printed = request.listing == Listing::Summary ? PrintSummary(session, limits)
                             : request.listing == Listing::Frames ? PrintFrames(session)
                                                                  : PrintBeacons(session, limits, places ? &*places : nullptr);
    // The orbit notes are printed even when the listing could not be written.
    if (places)
        SayPlacesNotes(*places, *orbit);
    if (!printed) {
        std::fprintf(stderr, "quendar-decode: standard output cannot be written: %s\n",
                     qPrintable(FailureText(printed.failure())));
        return ExitUnwritten;
    }
    // A write failure has already returned ExitUnwritten, so it wins over unread logs.
    return allRead ? 0 : ExitUnreadable;
}
