#include "live_reception.h"

#include <algorithm>

LiveReception::LiveReception(DecodeSession &session, std::unique_ptr<LiveSource> source,
                             std::unique_ptr<StreamRecorder> recorder, std::unique_ptr<LiveSubmission> submission)
    : m_recorder(std::move(recorder))
    , m_source(std::move(source))
    , m_decoder(session, m_recorder.get())
    , m_submission(std::move(submission))
{
    m_decoder.attach(*m_source);
    m_pace.setSingleShot(true);
    // A coarse timer may fire a twentieth early, and the pace with it.
    m_pace.setTimerType(Qt::PreciseTimer);
    connect(&m_pace, &QTimer::timeout, this, &LiveReception::refreshTimeout);
    connect(&m_decoder, &LiveDecoder::beaconReceived, this, &LiveReception::beaconAdded);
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

// The first beacon after a quiet spell is shown at once (on the next turn of
// the event loop, with whatever came in the same read); later ones wait for
// the rest of the interval.
void LiveReception::beaconAdded()
{
    if (m_pace.isActive())
        return;
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : RefreshIntervalMs;
    m_pace.start(int(std::max<qint64>(0, RefreshIntervalMs - since)));
}

void LiveReception::refreshTimeout()
{
    m_sinceRefresh.start();
    emit refreshDue();
}
