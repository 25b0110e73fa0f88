#pragma once

#include "live_run.h"
#include "timing/throttle.h"

#include <QObject>

#include <memory>

// The window's live reception: the live run, and the pace of the window's
// refreshes. Beacons may come by the thousand in a second; the window is
// told at most about five times a second that there are new ones.
class LiveReception : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 200;

    explicit LiveReception(std::unique_ptr<LiveRun> run);

    // Before start: the beacons' published lines name the values out of
    // range, and a channel leaving its range or coming back is published
    // and told.
    void setLimits(const LimitSet &limits) { m_run->setLimits(limits); }
    QString limitsStateText() const { return m_run->limitsStateText(); }
    void start() { m_run->start(); }
    // What waits to be submitted stays in the spool.
    void stop() { m_run->stop(); }
    const LiveSource &source() const { return m_run->source(); }
    LiveDecoder &decoder() { return m_run->decoder(); }
    const LiveDecoder &decoder() const { return m_run->decoder(); }
    const LiveSubmission *submission() const { return m_run->submission(); }
    LiveArchive *archive() const { return m_run->archive(); }
    // The day's recording, empty when nothing is recorded.
    QString recordingPath() const { return m_run->recordingPath(); }

signals:
    // New beacons are in the store; paced.
    void refreshDue();
    // The connection, the recording or the submission changed: the status
    // line is due.
    void stateChanged();
    // Something to say once on standard error.
    void said(const QString &message);
    // A channel left its range or came back.
    void limitChanged(const QString &message);

private:
    std::unique_ptr<LiveRun> m_run;
    Throttle m_refresh{RefreshIntervalMs};   // the first beacon after a quiet spell is shown at once
};
