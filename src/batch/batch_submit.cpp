/*
 * Submits the session's beacons through a spool on disk. It opens the spool and reports frames
 * left by earlier runs and damaged lines. It can put set-aside frames back, then adds a frame for
 * each beacon that has one. A SidsSender then drains the spool inside the Qt event loop. Its
 * signals either report a message or quit the loop, and the counts read after stop decide the exit
 * status. The spool must be open, and the frames added, before the sender starts.
 */
#include "batch_submit.h"

#include "exit_status.h"

#include "beacon_to_submit.h"
#include "sids_sender.h"
#include "submit_options.h"
#include "submit_spool.h"

#include "session/decode_session.h"
#ifdef Q_OS_UNIX
#include "stop_signals.h"
#endif

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
// Waits of 1, 2 and 4 s between them: a server down for longer is tried
// again by the next run, which finds the frames in the spool.
constexpr int TriesBeforeGivingUp = 4;

void say(const QString &message)
{
    std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(message));
}
}

int SubmitBeacons(const DecodeSession &session, const SubmitSetup &setup)
{
    SubmitSpool spool(SubmitSpool::defaultDirectory(), setup.ledgerDays);
    if (const Result<> opened = spool.open(); !opened) {
        say(FailureText(opened.failure()));
        return ExitUnwritten;
    }
    // Frames from earlier runs are reported before this run's frames join them.
    if (spool.waitingCount() > 0)
        say(EarlierRunText(spool.waitingCount(), spool.spoolPath()));
    if (spool.damagedLines() > 0)
        say(QStringLiteral("%1 damaged lines of the spool were let go").arg(spool.damagedLines()));
    if (setup.resubmitSetAside) {
        const Result<qsizetype> back = spool.resubmitSetAside();
        if (!back) {
            say(FailureText(back.failure()));
            return ExitUnwritten;
        }
        say(ResubmittedText(*back));
    }

    const BeaconStore &store = session.beacons();
    QList<SubmitSpool::Frame> frames;
    int undated = 0;
    int others = 0;
    // Slots run from 1 to BeaconCount. Every beacon either gives a frame or is counted as one kind
    // of skip, and any skip other than HeardByOthers counts as undated.
    for (int slot = 1; slot <= store.BeaconCount(); ++slot) {
        const BeaconSubmission submission = BeaconToSubmit(store, slot);
        if (submission.frame)
            frames.append(*submission.frame);
        else if (submission.skipped == BeaconSubmission::Skipped::HeardByOthers)
            ++others;
        else
            ++undated;
    }
    if (undated > 0)
        say(QStringLiteral("beacons without a reception time are not submitted: %1").arg(undated));
    if (others > 0)
        say(QStringLiteral("beacons of a database export, heard by other stations, are not submitted: %1").arg(others));
    // A frame already waiting is not added twice; such frames are counted in alreadyWaiting.
    if (const Result<> added = spool.add(frames); !added) {
        say(FailureText(added.failure()));
        return ExitUnwritten;
    }
    if (spool.alreadyWaiting() > 0)
        say(QStringLiteral("frames already waiting in the spool, not added again: %1").arg(spool.alreadyWaiting()));

    SidsSender sender(spool, setup.station, setup.url);
    bool spoolFailed = false;
    // A failed send is only reported; sending goes on until countsChanged sees enough failed
    // tries.
    QObject::connect(&sender, &SidsSender::sendingFailed, &sender, say);
    // A wrong address or account is not mended by waiting: the frames stay
    // for a run with the setting put right.
    QObject::connect(&sender, &SidsSender::sendingHeld, &sender, [](const QString &message) {
        say(message);
        QCoreApplication::quit();
    });
    QObject::connect(&sender, &SidsSender::sendingResumed, &sender,
                     [] { say(QStringLiteral("submitting again")); });
    QObject::connect(&sender, &SidsSender::frameSetAside, &sender, say);
    // The flag is read after the loop ends, to choose ExitUnwritten over the other statuses.
    QObject::connect(&sender, &SidsSender::spoolFailed, &sender, [&spoolFailed](const QString &message) {
        say(message);
        spoolFailed = true;
        QCoreApplication::quit();
    });
    QObject::connect(&sender, &SidsSender::drained, &sender, &QCoreApplication::quit);
    QObject::connect(&sender, &SidsSender::countsChanged, &sender, [&sender] {
        // After TriesBeforeGivingUp failed tries the loop quits and the unsent frames stay in the
        // spool.
        if (sender.failedTries() >= TriesBeforeGivingUp)
            QCoreApplication::quit();
    });
    // SIGINT and SIGTERM end the run as a server away would: the counts
    // said, what waits kept; the frame in hand goes again next time.
    bool stopped = false;
#ifdef Q_OS_UNIX
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &sender, [&stopped] {
        stopped = true;
        QCoreApplication::quit();
    });
#endif
    sender.start();
    // When start leaves nothing to send, the loop is never entered; otherwise exec blocks until
    // one of the handlers calls quit.
    if (sender.isBusy())
        QCoreApplication::exec();
    // The sender is stopped before its counts are read, so the counts are final.
    sender.stop();

    const SubmitCounts counts = sender.counts();
    say(SubmitCountsText(counts));
    if (counts.setAside > 0)
        say(QStringLiteral("refused frames are listed in %1").arg(QDir::toNativeSeparators(spool.setAsidePath())));
    // With frames still waiting, a spool failure gives ExitUnwritten, a stop by signal gives 0,
    // and anything else gives ExitWaiting.
    if (counts.waiting > 0) {
        say(QStringLiteral("the waiting frames stay in %1 for the next --submit")
                .arg(QDir::toNativeSeparators(spool.spoolPath())));
        if (spoolFailed)
            return ExitUnwritten;
        return stopped ? 0 : ExitWaiting;
    }
    // With nothing waiting, refused frames give ExitRefused; otherwise the run succeeded.
    return counts.setAside > 0 ? ExitRefused : 0;
}
