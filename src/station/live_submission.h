#pragma once

#include "sids_sender.h"
#include "submit_options.h"
#include "submit_spool.h"

#include "timing/throttle.h"

#include <QObject>
#include <QTimer>

class LiveDecoder;

// Live reception's frames on their way to a telemetry server, the same in
// both programs: each beacon the decoder announces goes into the spool, and
// the sender sends the spool, what an earlier run left first. Nothing here
// waits for the network; the counts are told through a throttle, however
// fast the beacons come.
class LiveSubmission : public QObject
{
    Q_OBJECT

public:
    // The counts are told at most once per `countsIntervalMs`.
    LiveSubmission(const SubmitSetup &setup, const QString &spoolDirectory, int countsIntervalMs,
                   QObject *parent = nullptr);
    ~LiveSubmission() override;

    // Takes the spool; fails when it cannot be had.
    Result<> open();
    // Submits the beacons `decoder` announces, and starts sending, what an
    // earlier run left first.
    void attach(LiveDecoder &decoder);
    // No more sending; the frames waiting stay in the spool for the next run.
    void stop();

    void beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs);

    SubmitCounts counts() const { return m_sender.counts(); }
    // Why sending or spooling fails right now; empty while it works.
    QString failureText() const;
    // Beacons that could not be spooled, and so will never be submitted.
    qsizetype unspooledCount() const { return m_unspooled; }
    const SubmitSpool &spool() const { return m_spool; }

signals:
    // The counts changed; at most once per interval.
    void countsChanged();
    // Something to tell the user once: sending failed or works again, a
    // frame refused, the spool failing, frames of an earlier run.
    void said(const QString &message);

private:
    void spoolPending();
    void sendingFailed(const QString &message);
    void sendingResumed();

    SubmitSpool m_spool;
    SidsSender m_sender;
    QList<SubmitSpool::Frame> m_pending;   // beacons of this turn of the event loop
    QTimer m_spoolTurn;
    Throttle m_countsThrottle;
    QString m_sendError;
    qsizetype m_unspooled = 0;
    bool m_resubmitSetAside = false;
    qsizetype m_resubmitted = 0;
};

// The submission on the window's status line: "; submitted 12, 3 waiting,
// 1 set aside", and what fails, if anything.
QString SubmissionStatusText(const LiveSubmission &submission);
