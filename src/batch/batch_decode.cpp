#include "batch_decode.h"

#include "batch_archive.h"
#include "exit_status.h"
#include "listing.h"

#include "limits/limits_file.h"
#include "session/decode_session.h"
#include "settings/settings_location.h"
#include "text/usage_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

QString ProgramDirectory()
{
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(own + QLatin1Char('/') + ProgramName))
        return own;
    return QDir::cleanPath(own + QLatin1Char('/') + QStringLiteral(QUENDAR_BIN_FROM_STATION));
}

int UsageError(const QString &message)
{
    std::fprintf(stderr, "%s", qPrintable(UsageErrorText(ProgramName, message)));
    return ExitUsage;
}

void ListingOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({frames, summary});
    AddExportOptions(parser);
}

std::optional<int> ReadListingRequest(const QCommandLineParser &parser, const ListingOptions &options,
                                      ExportRequest &exports)
{
    if (parser.isSet(options.frames) && parser.isSet(options.summary))
        return UsageError(QStringLiteral("--frames and --summary exclude each other"));
    const Result<ExportRequest> request = ReadExportRequest(parser);
    if (!request)
        return UsageError(FailureText(request.failure()));
    if (request->any() && (parser.isSet(options.frames) || parser.isSet(options.summary)))
        return UsageError(QStringLiteral("--csv and --tlm print no listing"));
    exports = *request;
    return std::nullopt;
}

LimitSet ReadLimits()
{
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
    steps.afterEach = [&session](const QString &path) { sayWhatWasDropped(session, path); };
    const Result<> read = session.decodeLogs(logs, steps);
    if (!read) {
        std::fprintf(stderr, "quendar-decode: %s: %s\n", qPrintable(QDir::toNativeSeparators(read.failure().path)),
                     qPrintable(FailureText(read.failure())));
    }
    return read.ok();
}

int RunLogsOrArchive(const QCommandLineParser &parser, const ListingOptions &options,
                     const std::optional<BeaconSource> &source)
{
    const QStringList logs = parser.positionalArguments();
    const bool archive = parser.isSet(ArchiveName);
    if (const std::optional<QString> problem = ArchiveUsageProblem(parser, logs))
        return UsageError(*problem);
    if (parser.isSet(ImportName))
        return RunImport(parser, logs, source);
    if (ArchiveUpkeepRequested(parser))
        return RunArchiveUpkeep(parser);
    if (logs.isEmpty() && !archive)
        return UsageError(QStringLiteral("no log given"));
    ExportRequest exports;
    if (const std::optional<int> status = ReadListingRequest(parser, options, exports))
        return *status;

    const Result<SpanRequest> span = ReadSpanRequest(parser);
    if (!span)
        return UsageError(FailureText(span.failure()));
    if (span->any() && parser.isSet(options.frames))
        return UsageError(QStringLiteral("--frames lists every frame; --from and --to choose beacons"));

    auto decoded = std::make_unique<DecodeSession>();
    decoded->setBeaconSource(source);
    bool allRead = true;
    QStringList exportBeside = logs;
    if (archive) {
        if (const std::optional<int> failed = ReadArchiveSpan(parser, *span, *decoded))
            return *failed;
        exportBeside = {ArchiveExportBase(parser.value(ArchiveName))};
    } else {
        allRead = DecodeLogs(*decoded, logs);
        if (span->any())
            decoded = BeaconsWithin(*decoded, *span);
    }
    return PrintDecoded(*decoded, allRead, exportBeside, exports, parser, options);
}

int PrintDecoded(const DecodeSession &session, bool allRead, const QStringList &exportBeside,
                 const ExportRequest &exports, const QCommandLineParser &parser, const ListingOptions &options)
{
    if (exports.any())   // named after the last log, so only once all were read
        return allRead ? WriteExports(exportBeside, session.beacons(), exports) : ExitUnreadable;
    const LimitSet limits = parser.isSet(options.frames) ? LimitSet() : ReadLimits();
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
