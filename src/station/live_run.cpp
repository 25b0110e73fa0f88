/*
 * Puts a live run together from its setup: the recording is had first, then the submission spool,
 * the MQTT spool, the source and the archive, and each failure names the part that failed so each
 * program can end in its own way. The constructor routes the source's, decoder's, submission's,
 * publisher's and archive's signals into stateChanged and said. start() attaches the per-beacon
 * handlers to the decoder in a set order and starts the source last. stop() lets the archive
 * finish its writes before the source and the spools end.
 */
#include "live_run.h"

#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QDir>

Result<std::unique_ptr<LiveRun>> LiveRun::open(DecodeSession &session, const LiveRunSetup &setup,
                                              int countsIntervalMs, Part *failed)
{
    Result<std::unique_ptr<StreamRecorder>> recorder = openRecording(setup);
    if (!recorder) {
        if (failed)
            *failed = Part::Recording;
        return recorder.failure();
    }
    return open(session, setup, countsIntervalMs, std::move(recorder.value()), failed);
}

Result<std::unique_ptr<StreamRecorder>> LiveRun::openRecording(const LiveRunSetup &setup)
{
    // An empty directory is a success holding a null recorder, which the rest of the run reads as
    // nothing recorded.
    if (setup.recordDirectory.isEmpty())
        return std::unique_ptr<StreamRecorder>();
    return StreamRecorder::openToday(QDir::fromNativeSeparators(setup.recordDirectory));
}

Result<std::unique_ptr<LiveRun>> LiveRun::open(DecodeSession &session, const LiveRunSetup &setup,
                                              int countsIntervalMs, std::unique_ptr<StreamRecorder> recorder,
                                              Part *failed)
{
    // The part is stored only when the caller passed a pointer; either way the failure comes back
    // as the open's result.
    const auto fail = [failed](Part part, const Failure &failure) {
        if (failed)
            *failed = part;
        return failure;
    };
    Parts parts;
    parts.recorder = std::move(recorder);
    // Every part opened so far is owned by `parts`, so an early return on a later failure destroys
    // them with it.
    if (setup.submit) {
        parts.submission =
            std::make_unique<LiveSubmission>(*setup.submit, SubmitSpool::defaultDirectory(), countsIntervalMs);
        if (const Result<> opened = parts.submission->open(); !opened)
            return fail(Part::Spool, opened.failure());
    }
    if (setup.mqtt) {
        parts.publisher =
            std::make_unique<MqttPublisher>(setup.mqtt->address, setup.mqtt->login, MqttSpool::defaultDirectory());
        if (const Result<> opened = parts.publisher->open(); !opened)
            return fail(Part::Spool, opened.failure());
    }
    parts.source = MakeLiveSource(setup.source);
    if (!setup.archive.isEmpty()) {
        parts.archive = std::make_unique<LiveArchive>(setup.archive, parts.source->description(), setup.station);
        // The archive is told of the recorder only when one exists, and before its own open().
        if (parts.recorder)
            parts.archive->follow(*parts.recorder, session.beaconSource());
        if (const Result<> opened = parts.archive->open(); !opened) {
            const Failure &failure = opened.failure();
            // The first field shows the archive's path with native separators; the third keeps the
            // path as the archive gave it.
            return fail(Part::Archive, Failure{QDir::toNativeSeparators(failure.path), failure.reason, failure.path});
        }
    }
    return std::make_unique<LiveRun>(session, std::move(parts));
}

LiveRun::LiveRun(DecodeSession &session, Parts parts)
    : m_session(session), m_parts(std::move(parts)), m_decoder(session, m_parts.recorder.get())
{
    m_decoder.attach(*m_parts.source);
    connect(m_parts.source.get(), &LiveSource::stateChanged, this, &LiveRun::stateChanged);
    // Both recording signals update the state and also pass their message on to said.
    for (const auto signal : {&LiveDecoder::recordingFailed, &LiveDecoder::recordingResumed}) {
        connect(&m_decoder, signal, this, &LiveRun::stateChanged);
        connect(&m_decoder, signal, this, &LiveRun::said);
    }
    connect(&m_decoder, &LiveDecoder::recordingNotice, this, &LiveRun::said);
    if (LiveSubmission *submission = m_parts.submission.get()) {
        connect(submission, &LiveSubmission::countsChanged, this, &LiveRun::stateChanged);
        connect(submission, &LiveSubmission::said, this, &LiveRun::said);
        // A submission message may change failureText (sendingFailed keeps it), so the status is
        // asked to refresh as well.
        connect(submission, &LiveSubmission::said, this, &LiveRun::stateChanged);
    }
    if (MqttPublisher *publisher = m_parts.publisher.get()) {
        connect(publisher, &MqttPublisher::connected, this, &LiveRun::said);
        connect(publisher, &MqttPublisher::failure, this, &LiveRun::said);
        // A full disk under the spool: said once, not for every line.
        connect(publisher, &MqttPublisher::spoolFailed, this, [this](const QString &message) {
            if (m_mqttSpoolFailing.raise())
                emit said(message);
        });
        connect(&m_decoder, &LiveDecoder::beaconReceived, this, &LiveRun::publish);
    }
    if (LiveArchive *archive = m_parts.archive.get()) {
        connect(archive, &LiveArchive::failed, this, &LiveRun::said);
        connect(archive, &LiveArchive::resumed, this, &LiveRun::said);
        connect(archive, &LiveArchive::caughtUp, this, &LiveRun::said);
    }
}

LiveRun::~LiveRun() = default;

const QByteArray &LiveRun::beaconLine(int slot)
{
    // The line is rebuilt from the session's beacons on each call; limitLevels() adds the
    // out-of-range values only when limits are set.
    m_line.resize(0);
    AppendBeaconJson(m_line, m_session.beacons(), slot, limitLevels());
    return m_line;
}

// The broker gets the line as the batch program prints it, whether or not
// anyone reads that.
void LiveRun::publish(int slot)
{
    // publish is connected only when a publisher exists, so the publisher is never null here.
    m_parts.publisher->publish(beaconLine(slot));
}

void LiveRun::setLimits(const LimitSet &limits)
{
    // A second call replaces the earlier limits; the old object and its connection go with it.
    m_limits = std::make_unique<LiveLimits>(limits);
    if (!m_limits->levels()) {
        m_limits.reset();   // no channel has limits: nothing to watch per beacon
        return;
    }
    connect(m_limits.get(), &LiveLimits::changed, this, [this](const QString &text, const QByteArray &line) {
        if (m_parts.publisher)
            m_parts.publisher->publish(line);
        // The event goes to the broker before the signal, so listeners get a line that is already
        // published.
        emit limitChanged(text, line);
    });
}

void LiveRun::start()
{
    // After a program's own handling of each beacon (its line): an event
    // follows its beacon.
    if (m_limits)
        m_limits->attach(m_decoder);
    // attach also reports what an earlier run left in the spool and starts the sender.
    if (m_parts.submission)
        m_parts.submission->attach(m_decoder);
    // Last: the database waits for nothing else, and nothing waits for it.
    if (m_parts.archive)
        m_parts.archive->attach(m_decoder);
    if (m_parts.publisher)
        m_parts.publisher->start();
    // The source starts last, so every handler is attached before the first frame can arrive.
    m_parts.source->start();
}

void LiveRun::stop()
{
    // The archive's last writes go on while the rest ends.
    if (m_parts.archive)
        m_parts.archive->finish();
    // The source stops before the submission and publisher, so no new beacon reaches them after
    // they have spooled what was pending.
    m_parts.source->stop();
    if (m_parts.submission)
        m_parts.submission->stop();
    if (m_parts.publisher)
        m_parts.publisher->stop();
    if (m_parts.archive)
        m_parts.archive->stop();
}
