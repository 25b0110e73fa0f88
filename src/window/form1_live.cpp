// Live reception in the window: beacons added as they arrive, the view and
// the chart refreshed at a pace, the connection and the recording on the
// status line.
#include "form1.h"

#include "beacon_view.h"
#include "live_source_dialog.h"
#include "live_status.h"
#include "window_status.h"

#include "session/decode_session.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QSettings>


void Form1::startLiveReception(std::unique_ptr<LiveRun> run)
{
    m_live.reset();
    m_live = std::make_unique<LiveReception>(std::move(run));
    connect(m_live.get(), &LiveReception::refreshDue, this, &Form1::refreshLive);
    connect(m_live.get(), &LiveReception::stateChanged, this, &Form1::showLiveStatus);
    connect(m_live.get(), &LiveReception::said, this, &Form1::sayOnStandardError);
    // Recoveries and what became of the day file stay in view until seen.
    connect(&m_live->decoder(), &LiveDecoder::recordingResumed, this, &Form1::addLiveNote);
    connect(&m_live->decoder(), &LiveDecoder::recordingNotice, this, &Form1::addLiveNote);
    connect(&m_live->decoder(), &LiveDecoder::sendersMixed, this, &Form1::sendersMixed);
    m_live->setLimits(m_limits);
    connect(m_live.get(), &LiveReception::limitChanged, this, &Form1::limitChanged);
    // The archive's troubles stay in view until seen.
    if (LiveArchive *archive = m_live->archive()) {
        connect(archive, &LiveArchive::failed, this, &Form1::addLiveNote);
        connect(archive, &LiveArchive::resumed, this, &Form1::addLiveNote);
    }
    m_liveFirstSlot = m_session.beacons().BeaconCount() + 1;
    // Exports and snapshots are named after the day's recording.
    if (!m_live->recordingPath().isEmpty())
        CurrentLogPath = m_live->recordingPath();
    m_liveShownCount = m_session.beacons().BeaconCount();
    m_live->start();
    showLiveStatus();
    updateLiveMenu();
}

void Form1::MenuFileLive_Click()
{
    QSettings settings(WindowSettingsPath(), QSettings::IniFormat);
    LiveChoice saved = LoadLiveChoice(settings, m_confIni);
    // The archive Open archive... reads, which may have been chosen there.
    saved.stationArchive = m_archive;
    LiveSourceDialog dialog(saved, this);
    if (m_sourceGiven && m_session.beaconSource())
        dialog.fixSatellite(m_session.beaconSource()->text());
    if (dialog.exec() != QDialog::Accepted)
        return;
    LiveChoice choice = dialog.choice();
    // --source names the satellite for this run only.
    if (m_sourceGiven)
        choice.satellite = saved.satellite;
    SaveLiveChoice(settings, choice);
    // The satellite named in the dialog, for live and for logs, unless
    // --source named it; the dialog has checked it is a call sign.
    if (!m_sourceGiven)
        m_session.setBeaconSource(choice.satellite.isEmpty() ? std::nullopt : BeaconSource::parse(choice.satellite));
    const std::optional<LiveSourceAddress> address = choice.address();
    if (!address) {
        showStatus(choice.kind->missing);
        return;
    }
    LiveRunSetup setup{*address, choice.record ? choice.recordDirectory : QString(), {}, {}, {}, {}};
    // The station's call sign names it in the archive, submitting or not.
    setup.station = choice.callsign.trimmed();
    if (choice.submit) {
        const Result<SubmitSetup> submit = choice.submitSetup();
        if (!submit) {
            showStatus(FailureText(submit.failure()) + QLatin1String("; live reception not started"));
            return;
        }
        // The days the ledger keeps are conf.ini's, as on the command line.
        setup.submit = *submit;
        setup.submit->ledgerDays = ReadLedgerDays(m_confIni.ledgerDays).value_or(SubmitLedger::DefaultKeepDays);
    }
    if (choice.mqtt) {
        const Result<MqttSetup> mqtt = choice.mqttSetup(m_confIni);
        if (!mqtt) {
            showStatus(FailureText(mqtt.failure()) + QLatin1String("; live reception not started"));
            return;
        }
        setup.mqtt = *mqtt;
    }
    // A recording, a spool (one another program uses) or an archive that
    // cannot be had starts nothing, as on the command line.
    if (choice.archive)
        setup.archive = choice.archivePath.isEmpty() ? m_archive : choice.archivePath;
    Result<std::unique_ptr<LiveRun>> run = LiveRun::open(m_session, setup, LiveReception::RefreshIntervalMs);
    if (!run) {
        showStatus(FailureText(run.failure()) + QLatin1String("; live reception not started"));
        return;
    }
    startLiveReception(std::move(run.value()));
}

// The status line keeps the last state ("... ended, 12 beacons"); the
// beacons stay, and exports keep the recording's name.
void Form1::MenuFileLiveStop_Click()
{
    if (!m_live)
        return;
    m_live->stop();
    showLiveStatus();
    m_status->endLive();
    m_live.reset();
    updateLiveMenu();
}

void Form1::updateLiveMenu()
{
    m_liveStart->setEnabled(!m_live);
    m_liveStop->setEnabled(m_live != nullptr);
}

void Form1::refreshLive()
{
    // During a load the store belongs to the logs; the load refreshes at its end.
    if (m_loading)
        return;
    const int before = std::min(m_liveShownCount, m_session.beacons().BeaconCount());
    m_view->refreshLive(before);
    m_liveShownCount = m_session.beacons().BeaconCount();
    if (!m_live->recordingPath().isEmpty())
        CurrentLogPath = m_live->recordingPath();   // a new file when the day changes
    showLiveStatus();
}

void Form1::showLiveStatus()
{
    if (!m_live || m_loading)
        return;
    QString text = LiveStatusText(m_live->source(), m_live->decoder(), m_session.beacons().BeaconCount());
    if (const LiveSubmission *submission = m_live->submission())
        text += SubmissionStatusText(*submission);
    m_status->showLive(text, m_live->limitsStateText());
}

void Form1::addLiveNote(const QString &note)
{
    m_status->addNote(note);
    showLiveStatus();
}

// Live, a channel leaving its range or coming back is said on standard
// error, where the events' history is; the status line shows the limits'
// state as it is now.
void Form1::limitChanged(const QString &text)
{
    sayOnStandardError(text);
    showLiveStatus();
}

// A frequency shared with other stations, and no satellite named: said once.
void Form1::sendersMixed(const QStringList &senders)
{
    const QString text = MixedSendersText(senders, QStringLiteral(", or in File > Receive live..."));
    sayOnStandardError(text);
    addLiveNote(text);
}

void Form1::setSourceGiven(bool given)
{
    m_sourceGiven = given;
    if (given)
        return;
    const QSettings settings(WindowSettingsPath(), QSettings::IniFormat);
    if (!settings.contains(LiveChoiceSatelliteKey))
        return;
    const QString satellite = settings.value(LiveChoiceSatelliteKey).toString();
    m_session.setBeaconSource(satellite.isEmpty() ? std::nullopt : BeaconSource::parse(satellite));
}
