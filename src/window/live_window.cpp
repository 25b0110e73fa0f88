// Live reception in the window: beacons added as they arrive, the view and
// the chart refreshed at a pace, the connection on the status line.
#include "form1.h"

#include "live_status.h"

#include "session/decode_session.h"

#include <QElapsedTimer>
#include <QLineEdit>

void Form1::startLiveReception(const KissTcpAddress &address, std::unique_ptr<StreamRecorder> recorder)
{
    endLiveReception();
    m_live = std::make_unique<LiveReception>(m_session, address, std::move(recorder));
    connect(m_live.get(), &LiveReception::refreshDue, this, &Form1::refreshLive);
    connect(m_live.get(), &LiveReception::stateChanged, this, &Form1::showLiveStatus);
    // Exports and snapshots are named after the day's recording.
    if (!m_live->recordingPath().isEmpty())
        CurrentLogPath = m_live->recordingPath();
    m_liveShownCount = m_session.beacons().BeaconCount();
    m_live->start();
    showLiveStatus();
}

void Form1::endLiveReception()
{
    m_live.reset();
}

void Form1::refreshLive()
{
    QElapsedTimer timer;
    timer.start();
    const int before = m_liveShownCount;
    // A window that has shown nothing yet shows its first beacons as after a log.
    if (before == 0)
        m_view.refreshAfterLog();
    m_view.refreshLive(before);
    m_liveShownCount = m_session.beacons().BeaconCount();
    if (!m_live->recordingPath().isEmpty())
        CurrentLogPath = m_live->recordingPath();   // a new file when the day changes
    showLiveStatus();
    ++m_liveRefreshStats.count;
    m_liveRefreshStats.nsecs += timer.nsecsElapsed();
}

void Form1::showLiveStatus()
{
    if (m_live)
        Text4->setText(LiveStatusText(m_live->client(), m_session.beacons().BeaconCount()));
}
