// quendar-decode: decodes KISS logs of the QUENDAR beacon for scripts.
#include "json_lines.h"

#include "decode/decoder_state.h"
#include "decode/kiss_reader.h"
#include "decode/log_order.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
constexpr int ExitUnreadable = 1;
constexpr int ExitUsage = 2;

void write(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

int usageError(const QCommandLineParser &parser, const QString &message)
{
    std::fprintf(stderr, "%s\n\n%s", qPrintable(message), qPrintable(parser.helpText()));
    return ExitUsage;
}

// Decodes the logs in order until one cannot be opened.
bool decodeLogs(DecoderState &state, const QStringList &logs)
{
    for (const QString &log : logs) {
        QString error;
        if (!DecodeKissFile(state, log, &error)) {
            std::fprintf(stderr, "quendar-decode: %s: %s\n",
                         qPrintable(QDir::toNativeSeparators(log)), qPrintable(error));
            return false;
        }
    }
    return true;
}

void printBeacons(const DecoderState &state)
{
    for (int slot = 1; slot <= state.beacons.BeaconCount(); ++slot)
        write(BeaconJson(state.beacons, slot) + '\n');
}

void printFrames(const DecoderState &state)
{
    for (qsizetype i = 0; i < state.frameLog.count(); ++i)
        write(state.frameLog.line(i) + '\n');
}

void printSummary(const DecoderState &state)
{
    std::printf("frames=%lld beacons=%d stamps=%lld\n", qlonglong(state.frameLog.count()),
                state.beacons.BeaconCount(), qlonglong(state.stampCount));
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
    const QCommandLineOption framesOption(QStringLiteral("frames"),
                                          QStringLiteral("Print the frame log instead of the beacons."));
    const QCommandLineOption summaryOption(QStringLiteral("summary"),
                                           QStringLiteral("Print only the counts of frames, beacons and time stamps."));
    parser.addOptions({framesOption, summaryOption});
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files."), QStringLiteral("LOG..."));

    if (!parser.parse(app.arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(helpOption)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    const QStringList logs = parser.positionalArguments();
    if (logs.isEmpty())
        return usageError(parser, QStringLiteral("quendar-decode: no log given"));
    if (parser.isSet(framesOption) && parser.isSet(summaryOption))
        return usageError(parser, QStringLiteral("quendar-decode: --frames and --summary exclude each other"));

    DecoderState state;
    const bool allRead = decodeLogs(state, SortLogPaths(logs));
    if (parser.isSet(summaryOption))
        printSummary(state);
    else if (parser.isSet(framesOption))
        printFrames(state);
    else
        printBeacons(state);
    return allRead ? 0 : ExitUnreadable;
}
