// quendar-decode: decodes KISS logs of the QUENDAR beacon for scripts.
#include "batch_export.h"
#include "listing.h"

#include "quendar_version.h"
#include "session/decode_session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
constexpr int ExitUnreadable = 1;
constexpr int ExitUsage = 2;

int usageError(const QCommandLineParser &parser, const QString &message)
{
    std::fprintf(stderr, "%s\n\n%s", qPrintable(message), qPrintable(parser.helpText()));
    return ExitUsage;
}

// False when a log cannot be opened: the logs after it are not read.
bool decodeLogs(DecodeSession &session, const QStringList &logs)
{
    const auto failure = session.decodeLogs(logs);
    if (failure) {
        std::fprintf(stderr, "quendar-decode: %s: %s\n", qPrintable(QDir::toNativeSeparators(failure->path)),
                     qPrintable(failure->error));
    }
    return !failure;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendar-decode"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Decodes QUENDAR beacons from KISS logs and prints one JSON object per beacon."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption framesOption(QStringLiteral("frames"),
                                          QStringLiteral("Print the frame log instead of the beacons."));
    const QCommandLineOption summaryOption(QStringLiteral("summary"),
                                           QStringLiteral("Print only the counts of frames, beacons and time stamps."));
    parser.addOptions({framesOption, summaryOption});
    AddExportOptions(parser);
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files."), QStringLiteral("LOG..."));

    if (!parser.parse(app.arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(helpOption)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("quendar-decode %s\n", QUENDAR_VERSION);
        return 0;
    }
    const QStringList logs = parser.positionalArguments();
    if (logs.isEmpty())
        return usageError(parser, QStringLiteral("quendar-decode: no log given"));
    if (parser.isSet(framesOption) && parser.isSet(summaryOption))
        return usageError(parser, QStringLiteral("quendar-decode: --frames and --summary exclude each other"));
    QString requestError;
    const ExportRequest exports = ReadExportRequest(parser, &requestError);
    if (exports.any() && (parser.isSet(framesOption) || parser.isSet(summaryOption)))
        requestError = QStringLiteral("quendar-decode: --csv and --tlm print no listing");
    if (!requestError.isEmpty())
        return usageError(parser, requestError);

    DecodeSession session;
    const bool allRead = decodeLogs(session, logs);
    if (exports.any())   // named after the last log, so only once all were read
        return allRead ? WriteExports(logs, session.beacons(), exports) : ExitUnreadable;
    if (parser.isSet(summaryOption))
        PrintSummary(session);
    else if (parser.isSet(framesOption))
        PrintFrames(session);
    else
        PrintBeacons(session);
    return allRead ? 0 : ExitUnreadable;
}
