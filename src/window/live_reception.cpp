/*
 * Connects the live run to the window. Each received beacon only asks the throttle, whose due
 * signal becomes refreshDue; the run's state, said and limit signals pass straight through.
 */
#include "live_reception.h"

LiveReception::LiveReception(std::unique_ptr<LiveRun> run) : m_run(std::move(run))
{
    connect(&m_refresh, &Throttle::due, this, &LiveReception::refreshDue);
    connect(&m_run->decoder(), &LiveDecoder::beaconReceived, &m_refresh, &Throttle::request);
    connect(m_run.get(), &LiveRun::stateChanged, this, &LiveReception::stateChanged);
    connect(m_run.get(), &LiveRun::said, this, &LiveReception::said);
    connect(m_run.get(), &LiveRun::limitChanged, this, [this](const QString &text) { emit limitChanged(text); });
}
