// Live reception in the window: beacons added as they arrive, the view and
// the chart refreshed at a pace, the connection and the recording on the
// status line.
#include "form1.h"

#include "live_status.h"

#include "session/decode_session.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

void Form1::startLiveReception(std::unique_ptr<LiveSource> source, std::unique_ptr<StreamRecorder> recorder)
{
    m_live.reset();
    m_live = std::make_unique<LiveReception>(m_session, std::move(source), std::move(recorder));
    connect(m_live.get(), &LiveReception::refreshDue, this, &Form1::refreshLive);
    connect(m_live.get(), &LiveReception::stateChanged, this, &Form1::showLiveStatus);
    connect(m_live.get(), &LiveReception::said, this,
            [](const QString &message) { std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(message)); });
    // Exports and snapshots are named after the day's recording.
    if (!m_live->recordingPath().isEmpty())
        CurrentLogPath = m_live->recordingPath();
    m_liveShownCount = m_session.beacons().BeaconCount();
    m_live->start();
    showLiveStatus();
}

void Form1::refreshLive()
{
    // During a load the store belongs to the logs; the load refreshes at its end.
    if (m_loading)
        return;
    QElapsedTimer timer;
    timer.start();
    const int before = std::min(m_liveShownCount, m_session.beacons().BeaconCount());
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
    if (m_live && !m_loading)
        Text4->setText(LiveStatusText(m_live->source(), m_live->decoder(), m_session.beacons().BeaconCount()));
}
