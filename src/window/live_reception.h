#pragma once

#include "kiss_tcp_source.h"
#include "live_decoder.h"
#include "live_limits.h"
#include "live_submission.h"
#include "mqtt_publisher.h"
#include "pace.h"
#include "stream_recorder.h"

#include <QObject>

#include <memory>

class DecodeSession;

// The window's live reception: its source, the one processing path, the
// recording and the submission, and the pace of the refreshes. Beacons may come by the thousand
// in a second; the window is told at most about five times a second that
// there are new ones.
class LiveReception : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 200;

    // `recorder` may be null: nothing is recorded; `submission`, opened, may
    // be null: nothing is submitted; `publisher`, opened, may be null:
    // nothing is published.
    LiveReception(DecodeSession &session, std::unique_ptr<LiveSource> source,
                  std::unique_ptr<StreamRecorder> recorder, std::unique_ptr<LiveSubmission> submission = nullptr,
                  std::unique_ptr<MqttPublisher> publisher = nullptr);

    // Before start: the beacons' published lines name the values out of
    // range, and a channel leaving its range or coming back is published
    // and told.
    void setLimits(const LimitSet &limits);
    void start();
    // What waits to be submitted stays in the spool.
    void stop();
    const LiveSource &source() const { return *m_source; }
    LiveDecoder &decoder() { return m_decoder; }
    const LiveDecoder &decoder() const { return m_decoder; }
    const LiveSubmission *submission() const { return m_submission.get(); }
    // The day's recording, empty when nothing is recorded.
    QString recordingPath() const { return m_recorder ? m_recorder->currentPath() : QString(); }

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
    void publish(int slot);

    DecodeSession &m_session;
    std::unique_ptr<StreamRecorder> m_recorder;
    std::unique_ptr<LiveSource> m_source;
    LiveDecoder m_decoder;
    std::unique_ptr<LiveSubmission> m_submission;
    std::unique_ptr<MqttPublisher> m_publisher;
    std::unique_ptr<LiveLimits> m_limits;
    QByteArray m_line;   // the JSON line published, kept for its capacity
    Pace m_pace{RefreshIntervalMs};   // the first beacon after a quiet spell is shown at once
};
