#include "live_reception.h"

LiveReception::LiveReception(DecodeSession &session, std::unique_ptr<LiveSource> source,
                             std::unique_ptr<StreamRecorder> recorder, std::unique_ptr<LiveSubmission> submission)
    : m_recorder(std::move(recorder))
    , m_source(std::move(source))
    , m_decoder(session, m_recorder.get())
    , m_submission(std::move(submission))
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
}

// The submission says what an earlier run left as it starts: the window
// listens by now.
void LiveReception::start()
{
    if (m_submission)
        m_submission->attach(m_decoder);
    m_source->start();
}

void LiveReception::stop()
{
    m_source->stop();
    if (m_submission)
        m_submission->stop();
}
