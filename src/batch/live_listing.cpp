#include "live_listing.h"

#include "exit_status.h"
#include "line_output.h"

#include "live_source.h"
#include "live_decoder.h"
#include "stop_signals.h"

#include "stream_recorder.h"

#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {
constexpr int ExitUnwritable = 1;
// How long the lines still queued at the end may go without progress.
constexpr int DrainStallMs = 300;

void say(const QString &message)
{
    std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(message));
}
}

int RunLiveListing(std::unique_ptr<LiveSource> liveSource, const QString &recordDirectory,
                   const std::optional<BeaconSource> &source)
{
    std::unique_ptr<StreamRecorder> recorder;
    if (!recordDirectory.isEmpty()) {
        auto opened = StreamRecorder::openToday(recordDirectory);
        if (!opened) {
            say(opened.failure().reason);
            return ExitUnwritable;
        }
        recorder = std::move(opened.value());
    }
#ifdef Q_OS_UNIX
    StopSignals stopSignals;
    if (!stopSignals.isValid())
        say(QStringLiteral("SIGINT and SIGTERM end the program without waiting for the frame in hand"));
#endif
    // A reader that goes away is a failed write to tell apart, not the end.
    std::signal(SIGPIPE, SIG_IGN);

    DecodeSession session;
    session.setBeaconSource(source);
    LiveSource &live = *liveSource;
    LiveDecoder decoder(session, recorder.get());
    decoder.attach(live);
    LineOutput output(STDOUT_FILENO);
    int status = 0;
    bool printing = true;

    QByteArray line;
    QObject::connect(&decoder, &LiveDecoder::beaconReceived, &decoder, [&](int slot) {
        if (!printing)
            return;
        line.resize(0);
        AppendBeaconJson(line, session.beacons(), slot);
        line += '\n';
        output.append(line);
    });
    QObject::connect(&output, &LineOutput::overflowed, &output, [] {
        say(QStringLiteral("standard output is not read fast enough; lines are dropped until it is"));
    });
    QObject::connect(&output, &LineOutput::readerGone, &output, [&] {
        printing = false;
        if (!recorder) {
            live.stop();
            QCoreApplication::quit();   // quietly, as pipeline tools do
            return;
        }
        say(QStringLiteral("standard output was closed; beacons are recorded but no longer printed"));
    });
    QObject::connect(&output, &LineOutput::writeFailed, &output, [&](const QString &reason) {
        say(QStringLiteral("standard output cannot be written: ") + reason);
        status = ExitUnwritten;
        live.stop();
        QCoreApplication::quit();
    });
    QObject::connect(&live, &LiveSource::failure, &live, say);
    QObject::connect(&live, &LiveSource::connected, &live, say);
    QObject::connect(&decoder, &LiveDecoder::recordingFailed, &decoder, say);
    QObject::connect(&decoder, &LiveDecoder::recordingResumed, &decoder, say);
    QObject::connect(&decoder, &LiveDecoder::recordingNotice, &decoder, say);
#ifdef Q_OS_UNIX
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &live, [&live] {
        live.stop();
        QCoreApplication::quit();
    });
#endif

    live.start();
    QCoreApplication::exec();
    if (printing && status == 0)
        output.drain(DrainStallMs);
    if (output.droppedLines() > 0)
        say(QStringLiteral("lines not printed for a reader too slow: %1").arg(output.droppedLines()));
    if (decoder.droppedFrames() > 0)
        say(QStringLiteral("frames longer than %2 bytes dropped: %1")
                .arg(decoder.droppedFrames())
                .arg(KissFrameCutter::MaxFrameLength));
    return status;
}
