// Live reception in the window: beacons added as they arrive, the view and
// the chart refreshed at a pace, the connection and the recording on the
// status line.
#include "form1.h"

#include "beacon_view.h"
#include "live_source_dialog.h"
#include "live_status.h"

#include "session/decode_session.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QSettings>

#include <cstdio>

void Form1::startLiveReception(std::unique_ptr<LiveSource> source, std::unique_ptr<StreamRecorder> recorder,
                               std::unique_ptr<LiveSubmission> submission, std::unique_ptr<MqttPublisher> publisher,
                               std::unique_ptr<LiveArchive> archive)
{
    m_liveArchive.reset();
    m_live.reset();
    m_live = std::make_unique<LiveReception>(m_session, std::move(source), std::move(recorder), std::move(submission),
                                             std::move(publisher));
    connect(m_live.get(), &LiveReception::refreshDue, this, &Form1::refreshLive);
    connect(m_live.get(), &LiveReception::stateChanged, this, &Form1::showLiveStatus);
    connect(m_live.get(), &LiveReception::said, this, &Form1::sayOnStandardError);
    // Recoveries and what became of the day file stay in view until seen.
    connect(&m_live->decoder(), &LiveDecoder::recordingResumed, this, &Form1::addLiveNote);
    connect(&m_live->decoder(), &LiveDecoder::recordingNotice, this, &Form1::addLiveNote);
    connect(&m_live->decoder(), &LiveDecoder::sendersMixed, this, &Form1::sendersMixed);
    m_liveArchive = std::move(archive);
    if (m_liveArchive) {
        m_liveArchive->attach(m_live->decoder());
        connect(m_liveArchive.get(), &LiveArchive::failed, this, &Form1::addLiveNote);
        connect(m_liveArchive.get(), &LiveArchive::resumed, this, &Form1::addLiveNote);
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
    const LiveChoice saved = LoadLiveChoice(settings, m_confIni);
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
        showStatus(choice.kind == LiveChoice::Kind::Serial ? QStringLiteral("no serial device chosen")
                                                               : QStringLiteral("no host chosen"));
        return;
    }
    // A recording that cannot be written starts nothing, as on the command line.
    std::unique_ptr<StreamRecorder> recorder;
    if (choice.record) {
        auto opened = StreamRecorder::openToday(QDir::fromNativeSeparators(choice.recordDirectory));
        if (!opened) {
            showStatus(opened.failure().reason + QLatin1String("; live reception not started"));
            return;
        }
        recorder = std::move(opened.value());
    }
    // Nor does a spool that cannot be had, such as one another program uses.
    std::unique_ptr<LiveSubmission> submission;
    if (choice.submit) {
        const Result<SubmitSetup> setup = choice.submitSetup();
        if (!setup) {
            showStatus(setup.failure().reason + QLatin1String("; live reception not started"));
            return;
        }
        // The days the ledger keeps are conf.ini's, as on the command line.
        SubmitSetup withLedger = *setup;
        withLedger.ledgerDays = ReadLedgerDays(m_confIni.ledgerDays).value_or(SubmitLedger::DefaultKeepDays);
        submission = std::make_unique<LiveSubmission>(withLedger, SubmitSpool::defaultDirectory(),
                                                      LiveReception::RefreshIntervalMs);
        if (const Result<> opened = submission->open(); !opened) {
            showStatus(opened.failure().reason + QLatin1String("; live reception not started"));
            return;
        }
    }
    // Nor a publisher whose spool another program holds.
    std::unique_ptr<MqttPublisher> publisher;
    if (choice.mqtt) {
        const Result<MqttSetup> setup = choice.mqttSetup(m_confIni);
        if (!setup) {
            Text4->setText(setup.failure().reason + QLatin1String("; live reception not started"));
            return;
        }
        publisher = std::make_unique<MqttPublisher>(setup->address, setup->login, MqttSpool::defaultDirectory());
        if (const Result<> opened = publisher->open(); !opened) {
            Text4->setText(opened.failure().reason + QLatin1String("; live reception not started"));
            return;
        }
    }
    // Nor an archive that is refused.
    std::unique_ptr<LiveSource> source = MakeLiveSource(*address);
    std::unique_ptr<LiveArchive> archive;
    if (choice.archive) {
        archive = std::make_unique<LiveArchive>(m_archive, source->description());
        if (const Result<> opened = archive->open(); !opened) {
            showStatus(QStringLiteral("%1: %2; live reception not started").arg(opened.failure().path, opened.failure().reason));
            return;
        }
    }
    startLiveReception(std::move(source), std::move(recorder), std::move(submission), std::move(publisher),
                       std::move(archive));
}

// The status line keeps the last state ("... ended, 12 beacons"); the
// beacons stay, and exports keep the recording's name.
void Form1::MenuFileLiveStop_Click()
{
    if (!m_live)
        return;
    m_live->stop();
    if (m_liveArchive)
        m_liveArchive->stop();
    showLiveStatus();
    m_liveArchive.reset();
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
    const QString notes = statusNotes();
    setStatusText(notes.isEmpty() ? text : text + QLatin1String("; ") + notes);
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

void Form1::sayOnStandardError(const QString &message)
{
    m_lastSaid = message;
    std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(message));
}
