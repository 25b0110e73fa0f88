#include "live_reception.h"

#include "export/json_lines.h"
#include "session/decode_session.h"

LiveReception::LiveReception(DecodeSession &session, std::unique_ptr<LiveSource> source,
                             std::unique_ptr<StreamRecorder> recorder, std::unique_ptr<LiveSubmission> submission,
                             std::unique_ptr<MqttPublisher> publisher)
    : m_session(session)
    , m_recorder(std::move(recorder))
    , m_source(std::move(source))
    , m_decoder(session, m_recorder.get())
    , m_submission(std::move(submission))
    , m_publisher(std::move(publisher))
{
    m_decoder.attach(*m_source);
    connect(&m_pace, &Pace::due, this, &LiveReception::refreshDue);
    connect(&m_decoder, &LiveDecoder::beaconReceived, &m_pace, &Pace::request);
    connect(m_source.get(), &LiveSource::stateChanged, this, &LiveReception::stateChanged);
    connect(&m_decoder, &LiveDecoder::recordingFailed, this, &LiveReception::stateChanged);
    connect(&m_decoder, &LiveDecoder::recordingResumed, this, &LiveReception::stateChanged);
    for (const auto signal : {&LiveDecoder::recordingFailed, &LiveDecoder::recordingResumed,
                              &LiveDecoder::recordingNotice})
        connect(&m_decoder, signal, this, &LiveReception::said);
    if (m_submission) {
        connect(m_submission.get(), &LiveSubmission::countsChanged, this, &LiveReception::stateChanged);
        connect(m_submission.get(), &LiveSubmission::said, this, &LiveReception::said);
        connect(m_submission.get(), &LiveSubmission::said, this, &LiveReception::stateChanged);
    }
    if (m_publisher) {
        for (const auto signal : {&MqttPublisher::connected, &MqttPublisher::failure, &MqttPublisher::spoolFailed})
            connect(m_publisher.get(), signal, this, &LiveReception::said);
        connect(&m_decoder, &LiveDecoder::beaconReceived, this, &LiveReception::publish);
    }
}

// The line the batch program prints for the beacon, without its line end.
void LiveReception::publish(int slot)
{
    m_line.resize(0);
    AppendBeaconJson(m_line, m_session.beacons(), slot, m_limits ? m_limits->levels() : nullptr);
    m_publisher->publish(m_line);
}

// Attached after the publisher: an event is published after its beacon.
void LiveReception::setLimits(const LimitSet &limits)
{
    m_limits = std::make_unique<LiveLimits>(limits);
    m_limits->attach(m_decoder);
    connect(m_limits.get(), &LiveLimits::changed, this, [this](const QString &text, const QByteArray &line) {
        if (m_publisher)
            m_publisher->publish(line);
        emit limitChanged(text);
    });
}

// The submission says what an earlier run left as it starts: the window
// listens by now.
void LiveReception::start()
{
    if (m_submission)
        m_submission->attach(m_decoder);
    if (m_publisher)
        m_publisher->start();
    m_source->start();
}

void LiveReception::stop()
{
    m_source->stop();
    if (m_submission)
        m_submission->stop();
    if (m_publisher)
        m_publisher->stop();
}
