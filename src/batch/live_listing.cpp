#include "live_listing.h"

#include "exit_status.h"
#include "line_output.h"

#include "live_run.h"
#include "live_status.h"
#include "stop_signals.h"



#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>

#include <unistd.h>

namespace {
// How long the lines still queued at the end may go without progress.
constexpr int DrainStallMs = 300;
// The submission's counts on standard error: a station left running for
// days says them when they change, but not a line per beacon in a burst.
constexpr int CountsIntervalMs = 2000;
// How long the broker may take at the end to acknowledge what it was handed.
constexpr int MqttDrainMs = 1000;

void say(const QString &message)
{
    std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(message));
}

// Said when they changed since they were said last.
void sayCounts(LiveSubmission &submission)
{
    QObject::connect(&submission, &LiveSubmission::countsChanged, &submission,
                     [submission = &submission, said = SubmitCounts()]() mutable {
                         if (submission->counts() == said)
                             return;
                         said = submission->counts();
                         say(SubmitCountsText(said));
                     });
}

// What is left at the end, and where; false when beacons could not be spooled.
bool endSubmission(LiveSubmission &submission)
{
    submission.stop();
    const SubmitCounts counts = submission.counts();
    say(SubmitCountsText(counts));
    const SubmitSpool &spool = submission.spool();
    if (counts.setAside > 0)
        say(QStringLiteral("refused frames are listed in %1").arg(QDir::toNativeSeparators(spool.setAsidePath())));
    if (counts.waiting > 0)
        say(QStringLiteral("the waiting frames stay in %1 for the next --submit")
                .arg(QDir::toNativeSeparators(spool.spoolPath())));
    if (submission.unspooledCount() > 0)
        say(QStringLiteral("beacons not submitted for a spool that could not be written: %1")
                .arg(submission.unspooledCount()));
    return submission.unspooledCount() == 0;
}

// What an earlier run left waits ahead of this run's lines.
void sayWaiting(const MqttPublisher &publisher)
{
    if (publisher.waitingCount() > 0)
        say(QStringLiteral("%1 lines of an earlier run wait for the MQTT broker in %2; they go first")
                .arg(publisher.waitingCount())
                .arg(QDir::toNativeSeparators(publisher.spoolPath())));
}

// False when lines could not be spooled.
bool endPublisher(MqttPublisher &publisher)
{
    publisher.drain(MqttDrainMs);
    publisher.stop();
    say(QStringLiteral("published %1, %2 waiting for the MQTT broker")
            .arg(publisher.publishedCount())
            .arg(publisher.waitingCount()));
    if (publisher.waitingCount() > 0)
        say(QStringLiteral("the waiting lines stay in %1 for the next --mqtt")
                .arg(QDir::toNativeSeparators(publisher.spoolPath())));
    if (publisher.unspooledCount() > 0)
        say(QStringLiteral("lines the MQTT spool could not keep: %1").arg(publisher.unspooledCount()));
    return publisher.unspooledCount() == 0;
}
}

int RunLiveListing(const LiveRunSetup &setup, const std::optional<BeaconSource> &source, const LimitSet &limits)
{
    DecodeSession session;
    session.setBeaconSource(source);
    LiveRun::Part failedPart = LiveRun::Part::Recording;
    Result<std::unique_ptr<LiveRun>> opened = LiveRun::open(session, setup, CountsIntervalMs, &failedPart);
    if (!opened) {
        say(FailureText(opened.failure()));
        return failedPart == LiveRun::Part::Recording ? ExitNotRecorded
               : failedPart == LiveRun::Part::Archive ? ExitArchive
                                                      : ExitUnwritten;
    }
    LiveRun &run = *opened.value();
    QObject::connect(&run, &LiveRun::said, &run, say);
    if (LiveSubmission *submission = run.submission())
        sayCounts(*submission);
    MqttPublisher *publisher = run.publisher();
    if (publisher)
        sayWaiting(*publisher);
#ifdef Q_OS_UNIX
    StopSignals stopSignals;
    if (!stopSignals.isValid())
        say(QStringLiteral("SIGINT and SIGTERM end the program without waiting for the frame in hand"));
#endif
    // A reader that goes away is a failed write to tell apart, not the end.
    std::signal(SIGPIPE, SIG_IGN);

    LiveSource &live = run.source();
    LiveDecoder &decoder = run.decoder();
    const bool recording = !setup.recordDirectory.isEmpty();
    LineOutput output(STDOUT_FILENO);
    int status = 0;
    bool printing = true;
    bool quietEnd = false;   // the reader went away and nothing is recorded: a pipeline's quiet end

    QByteArray line;
    // Offered even when nothing is printed any more: the closing count holds it.
    const auto printLine = [&] {
        line += '\n';
        output.append(line);
    };
    QObject::connect(&decoder, &LiveDecoder::beaconReceived, &decoder, [&](int slot) {
        line.resize(0);
        AppendBeaconJson(line, session.beacons(), slot, run.limitLevels());
        printLine();
    });
    // An event follows its beacon's line; the run publishes it too.
    run.setLimits(limits);
    QObject::connect(&run, &LiveRun::limitChanged, &run, [&](const QString &text, const QByteArray &event) {
        say(text);
        line = event;
        printLine();
    });
    QObject::connect(&output, &LineOutput::overflowed, &output, [] {
        say(QStringLiteral("standard output is not read fast enough; lines are dropped until it is"));
    });
    QObject::connect(&output, &LineOutput::readerGone, &output, [&] {
        printing = false;
        if (!recording && !publisher) {
            quietEnd = true;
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
    QObject::connect(&decoder, &LiveDecoder::sendersMixed, &decoder,
                     [](const QStringList &senders) { say(MixedSendersText(senders)); });
#ifdef Q_OS_UNIX
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &live, [&live] {
        live.stop();
        QCoreApplication::quit();
    });
#endif

    // After the line: the line never waits for the spool.
    run.start();
    QCoreApplication::exec();
    // The archive's last writes go on while the rest ends.
    if (LiveArchive *archiving = run.archive())
        archiving->finish();
    if (publisher && !endPublisher(*publisher) && status == 0)
        status = ExitUnwritten;
    if (LiveSubmission *submission = run.submission(); submission && !endSubmission(*submission) && status == 0)
        status = ExitUnwritten;
    if (LiveArchive *archiving = run.archive()) {
        archiving->stop();
        // Recorded, they are not lost: the next start writes them.
        if (archiving->waiting() > 0 && recording) {
            say(QStringLiteral("beacons not archived: %1; they are in the recording, and the next start with "
                               "--archive and --record writes them")
                    .arg(archiving->waiting()));
        } else if (archiving->waiting() > 0) {
            say(QStringLiteral("beacons the archive could not take: %1").arg(archiving->waiting()));
            if (status == 0)
                status = ExitUnwritten;
        }
    }
    if (printing && status == 0)
        output.drain(DrainStallMs);
    // Every line not printed, whatever kept it back; those still queued at a
    // stop signal too.
    if (const qint64 unprinted = output.unprintedLines(); unprinted > 0 && !quietEnd) {
        QString text = QStringLiteral("lines not printed: %1").arg(unprinted);
        if (output.droppedLines() > 0)
            text += QStringLiteral(" (%1 dropped for a reader too slow)").arg(output.droppedLines());
        say(text);
    }
    if (decoder.unrecordedFrames() > 0) {
        say(QStringLiteral("frames the recording could not keep: %1").arg(decoder.unrecordedFrames()));
        if (status == 0)
            status = ExitUnwritten;
    }
    if (decoder.droppedFrames() > 0)
        say(QStringLiteral("frames longer than %2 bytes dropped: %1")
                .arg(decoder.droppedFrames())
                .arg(KissFrameCutter::MaxFrameLength));
    if (decoder.brokenEscapeFrames() > 0)
        say(QStringLiteral("frames with a broken escape dropped: %1").arg(decoder.brokenEscapeFrames()));
    return status;
}
