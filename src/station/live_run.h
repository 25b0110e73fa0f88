#pragma once

#include "live_archive.h"
#include "live_decoder.h"
#include "live_limits.h"
#include "live_source.h"
#include "live_source_kind.h"
#include "live_submission.h"
#include "mqtt_options.h"
#include "mqtt_publisher.h"
#include "stream_recorder.h"
#include "submit_options.h"

#include "result/result.h"
#include "result/said_once_latch.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

class DecodeSession;

// What a live run is asked for, by a command line or the live dialog.
struct LiveRunSetup
{
    LiveSourceAddress source;
    QString recordDirectory;            // empty: nothing recorded
    std::optional<SubmitSetup> submit;  // beacons submitted
    std::optional<MqttSetup> mqtt;      // beacons published
    QString archive;                    // the archive the beacons go into; empty: none
    QString station;                    // the station's call sign its archived beacons name; empty: none
};

// Live reception put together once for both programs: the source, the one
// processing path that cuts, dates, records and decodes, and what each
// beacon goes on to (the submission, the MQTT broker). Each program adds
// only its own face: the lines of the batch program, the window's view.
class LiveRun : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        std::unique_ptr<LiveSource> source;
        std::unique_ptr<StreamRecorder> recorder;       // null: nothing recorded
        std::unique_ptr<LiveSubmission> submission;     // opened; null: nothing submitted
        std::unique_ptr<MqttPublisher> publisher;       // opened; null: nothing published
        std::unique_ptr<LiveArchive> archive;           // opened; null: nothing archived
    };
    // What could not be had at start: the programs end differently for each.
    enum class Part { Recording, Spool, Archive };

    // Opens what the setup asks for, the recording first; when a part cannot
    // be had, nothing has started and the failure says why.
    static Result<std::unique_ptr<LiveRun>> open(DecodeSession &session, const LiveRunSetup &setup,
                                                 int countsIntervalMs, Part *failed = nullptr);
    // The same in two steps: the recording needs no application object, so
    // a program can refuse a recording before it needs a display.
    static Result<std::unique_ptr<StreamRecorder>> openRecording(const LiveRunSetup &setup);
    static Result<std::unique_ptr<LiveRun>> open(DecodeSession &session, const LiveRunSetup &setup,
                                                 int countsIntervalMs, std::unique_ptr<StreamRecorder> recorder,
                                                 Part *failed = nullptr);
    LiveRun(DecodeSession &session, Parts parts);
    ~LiveRun() override;

    // Before start: each beacon's line names the values out of range, and a
    // channel leaving its range or coming back is published and told.
    void setLimits(const LimitSet &limits);
    // For AppendBeaconJson: null without limits.
    const BeaconLevels *limitLevels() const { return m_limits ? m_limits->levels() : nullptr; }
    // The limits as they stand now (LiveLimits::stateText); empty without limits.
    QString limitsStateText() const { return m_limits ? m_limits->stateText() : QString(); }

    // The submission says what an earlier run left as it starts: whoever
    // listens to said() is connected by now, and a program's own handling
    // of each beacon (its line) comes before the spool.
    void start();
    // What waits to be submitted or published stays in its spool.
    void stop();

    LiveSource &source() { return *m_parts.source; }
    const LiveSource &source() const { return *m_parts.source; }
    LiveDecoder &decoder() { return m_decoder; }
    const LiveDecoder &decoder() const { return m_decoder; }
    LiveSubmission *submission() const { return m_parts.submission.get(); }
    MqttPublisher *publisher() const { return m_parts.publisher.get(); }
    LiveArchive *archive() const { return m_parts.archive.get(); }
    // The day's recording, empty when nothing is recorded.
    QString recordingPath() const { return m_parts.recorder ? m_parts.recorder->currentPath() : QString(); }
    // The JSON line of the beacon in `slot`, without its line end, as the
    // broker gets it; valid until the next call.
    const QByteArray &beaconLine(int slot);

signals:
    // The connection, the recording or the submission changed.
    void stateChanged();
    // Something to say once: on standard error, in the window's notes.
    void said(const QString &message);
    // A channel left its range or came back: the sentence, and the JSON line
    // of the event (already published).
    void limitChanged(const QString &text, const QByteArray &line);

private:
    void publish(int slot);

    DecodeSession &m_session;
    Parts m_parts;
    LiveDecoder m_decoder;
    std::unique_ptr<LiveLimits> m_limits;
    QByteArray m_line;   // kept for its capacity
    SaidOnceLatch m_mqttSpoolFailing;
};
