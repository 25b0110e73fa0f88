#include "live_listing.h"

#include "exit_status.h"
#include "line_output.h"

#include "live_source.h"
#include "live_decoder.h"
#include "live_status.h"
#include "stop_signals.h"

#include "stream_recorder.h"

#include "live_archive.h"
#include "live_submission.h"
#include "mqtt_options.h"
#include "mqtt_publisher.h"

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
constexpr int ExitUnwritable = 1;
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

// Null without a setup; null, with the reason said, when the spool cannot
// be had, and then `failed` is set.
std::unique_ptr<LiveSubmission> openSubmission(const std::optional<SubmitSetup> &setup, bool *failed)
{
    if (!setup)
        return nullptr;
    auto submission = std::make_unique<LiveSubmission>(*setup, SubmitSpool::defaultDirectory(), CountsIntervalMs);
    QObject::connect(submission.get(), &LiveSubmission::said, submission.get(), say);
    if (const Result<> opened = submission->open(); !opened) {
        say(opened.failure().reason);
        *failed = true;
        return nullptr;
    }
    // Said when they changed since they were said last.
    QObject::connect(submission.get(), &LiveSubmission::countsChanged, submission.get(),
                     [submission = submission.get(), said = SubmitCounts()]() mutable {
                         if (submission->counts() == said)
                             return;
                         said = submission->counts();
                         say(SubmitCountsText(said));
                     });
    return submission;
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

// Null without a setup; null, with the reason said, when the spool cannot
// be had, and then `failed` is set.
std::unique_ptr<MqttPublisher> openPublisher(const std::optional<MqttSetup> &setup, bool *failed)
{
    if (!setup)
        return nullptr;
    auto publisher = std::make_unique<MqttPublisher>(setup->address, setup->login, MqttSpool::defaultDirectory());
    if (const Result<> opened = publisher->open(); !opened) {
        say(opened.failure().reason);
        *failed = true;
        return nullptr;
    }
    if (publisher->waitingCount() > 0)
        say(QStringLiteral("%1 lines of an earlier run wait for the MQTT broker in %2; they go first")
                .arg(publisher->waitingCount())
                .arg(QDir::toNativeSeparators(publisher->spoolPath())));
    QObject::connect(publisher.get(), &MqttPublisher::connected, publisher.get(), say);
    QObject::connect(publisher.get(), &MqttPublisher::failure, publisher.get(), say);
    // Said once until a line fits again: a full disk under the spool.
    QObject::connect(publisher.get(), &MqttPublisher::spoolFailed, publisher.get(),
                     [said = false](const QString &message) mutable {
                         if (!std::exchange(said, true))
                             say(message);
                     });
    return publisher;
}

void endPublisher(MqttPublisher &publisher)
{
    publisher.drain(MqttDrainMs);
    publisher.stop();
    say(QStringLiteral("published %1, %2 waiting for the MQTT broker")
            .arg(publisher.publishedCount())
            .arg(publisher.waitingCount()));
    if (publisher.waitingCount() > 0)
        say(QStringLiteral("the waiting lines stay in %1 for the next --mqtt")
                .arg(QDir::toNativeSeparators(publisher.spoolPath())));
}
}

int RunLiveListing(std::unique_ptr<LiveSource> liveSource, const QString &recordDirectory,
                   const std::optional<BeaconSource> &source, const std::optional<SubmitSetup> &submit,
                   const std::optional<MqttSetup> &mqtt, const QString &archive)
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
    bool spoolFailed = false;
    const std::unique_ptr<LiveSubmission> submission = openSubmission(submit, &spoolFailed);
    if (spoolFailed)
        return ExitUnwritten;
    const std::unique_ptr<MqttPublisher> publisher = openPublisher(mqtt, &spoolFailed);
    if (spoolFailed)
        return ExitUnwritten;
    std::unique_ptr<LiveArchive> archiving;
    if (!archive.isEmpty()) {
        archiving = std::make_unique<LiveArchive>(archive, liveSource->description());
        if (const Result<> opened = archiving->open(); !opened) {
            say(QStringLiteral("%1: %2").arg(opened.failure().path, opened.failure().reason));
            return ExitArchive;
        }
        QObject::connect(archiving.get(), &LiveArchive::failed, archiving.get(), say);
        QObject::connect(archiving.get(), &LiveArchive::resumed, archiving.get(), say);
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
    bool quietEnd = false;   // the reader went away and nothing is recorded: a pipeline's quiet end

    QByteArray line;
    // Offered even when nothing is printed any more: the closing count holds it.
    QObject::connect(&decoder, &LiveDecoder::beaconReceived, &decoder, [&](int slot) {
        line.resize(0);
        AppendBeaconJson(line, session.beacons(), slot);
        // The broker gets the line as printed, without its line end, and
        // whether or not anyone reads standard output.
        if (publisher)
            publisher->publish(line);
        line += '\n';
        output.append(line);
    });
    // After the line: the line never waits for the spool.
    if (submission)
        submission->attach(decoder);
    if (archiving)
        archiving->attach(decoder);
    QObject::connect(&output, &LineOutput::overflowed, &output, [] {
        say(QStringLiteral("standard output is not read fast enough; lines are dropped until it is"));
    });
    QObject::connect(&output, &LineOutput::readerGone, &output, [&] {
        printing = false;
        if (!recorder && !publisher) {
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
    QObject::connect(&decoder, &LiveDecoder::recordingFailed, &decoder, say);
    QObject::connect(&decoder, &LiveDecoder::recordingResumed, &decoder, say);
    QObject::connect(&decoder, &LiveDecoder::recordingNotice, &decoder, say);
    QObject::connect(&decoder, &LiveDecoder::sendersMixed, &decoder,
                     [](const QStringList &senders) { say(MixedSendersText(senders)); });
#ifdef Q_OS_UNIX
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &live, [&live] {
        live.stop();
        QCoreApplication::quit();
    });
#endif

    if (publisher)
        publisher->start();
    live.start();
    QCoreApplication::exec();
    if (publisher)
        endPublisher(*publisher);
    if (submission && !endSubmission(*submission) && status == 0)
        status = ExitUnwritten;
    if (archiving) {
        archiving->stop();
        if (archiving->waiting() > 0) {
            say(QStringLiteral("beacons the archive could not take: %1 (they are in the recording, if any)")
                    .arg(archiving->waiting()));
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
    if (decoder.droppedFrames() > 0)
        say(QStringLiteral("frames longer than %2 bytes dropped: %1")
                .arg(decoder.droppedFrames())
                .arg(KissFrameCutter::MaxFrameLength));
    if (decoder.brokenEscapeFrames() > 0)
        say(QStringLiteral("frames with a broken escape dropped: %1").arg(decoder.brokenEscapeFrames()));
    return status;
}
