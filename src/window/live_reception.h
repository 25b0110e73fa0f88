#pragma once

#include "kiss_tcp_client.h"
#include "stream_recorder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class DecodeSession;

// The window's live reception: the client and its recording, and the pace of
// the refreshes. Beacons may come by the thousand in a second; the window
// is told at most about five times a second that there are new ones.
class LiveReception : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 200;

    // `recorder` may be null: nothing is recorded.
    LiveReception(DecodeSession &session, const KissTcpAddress &address, std::unique_ptr<StreamRecorder> recorder);

    void start() { m_client.start(); }
    const KissTcpClient &client() const { return m_client; }
    // The day's recording, empty when nothing is recorded.
    QString recordingPath() const { return m_recorder ? m_recorder->currentPath() : QString(); }

signals:
    // New beacons are in the store; paced.
    void refreshDue();
    void stateChanged();

private:
    void beaconAdded();
    void refreshTimeout();

    std::unique_ptr<StreamRecorder> m_recorder;
    KissTcpClient m_client;
    QTimer m_pace;
    QElapsedTimer m_sinceRefresh;
};
