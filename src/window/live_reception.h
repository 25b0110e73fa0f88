#pragma once

#include "kiss_tcp_source.h"
#include "live_decoder.h"
#include "stream_recorder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class DecodeSession;

// The window's live reception: its source, the one processing path and the
// recording, and the pace of the refreshes. Beacons may come by the thousand
// in a second; the window is told at most about five times a second that
// there are new ones.
class LiveReception : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 200;

    // `recorder` may be null: nothing is recorded.
    LiveReception(DecodeSession &session, std::unique_ptr<LiveSource> source,
                  std::unique_ptr<StreamRecorder> recorder);

    void start() { m_source->start(); }
    void stop() { m_source->stop(); }
    const LiveSource &source() const { return *m_source; }
    LiveDecoder &decoder() { return m_decoder; }
    const LiveDecoder &decoder() const { return m_decoder; }
    // The day's recording, empty when nothing is recorded.
    QString recordingPath() const { return m_recorder ? m_recorder->currentPath() : QString(); }

signals:
    // New beacons are in the store; paced.
    void refreshDue();
    // The connection or the recording changed: the status line is due.
    void stateChanged();
    // Something to say once on standard error.
    void said(const QString &message);

private:
    void beaconAdded();
    void refreshTimeout();

    std::unique_ptr<StreamRecorder> m_recorder;
    std::unique_ptr<LiveSource> m_source;
    LiveDecoder m_decoder;
    QTimer m_pace;
    QElapsedTimer m_sinceRefresh;
};
