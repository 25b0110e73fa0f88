/*
 * Keeps the element sets sorted by epoch, each with its SGP4 model, and picks for any instant the
 * model whose epoch is nearest. PlaceAt combines that state with the frame conversion, sunlight
 * and staleness.
 */
#include "orbit_history.h"

#include "orbit/sun.h"

#include <algorithm>
#include <cmath>

OrbitHistory::OrbitHistory(QList<ElementSet> sets)
{
    // stable_sort keeps sets with equal epochs in the order they were given.
    std::stable_sort(sets.begin(), sets.end(), [](const ElementSet &a, const ElementSet &b) { return a.epoch < b.epoch; });
    for (const ElementSet &set : sets) {
        Result<Sgp4> model = Sgp4::Create(set);
        // A set SGP4 rejects is skipped before anything is stored, so m_sets and m_models stay
        // parallel and m_switches holds one entry fewer.
        if (!model)
            continue;
        if (!m_models.empty())
            m_switches.push_back((m_sets.back().epoch + set.epoch) / 2);
        m_sets.append(set);
        m_models.push_back(model.value());
    }
}

size_t OrbitHistory::nearest(double utc) const
{
    // Counts the switches at or below utc: with a switch at 43200, utc 43200 picks model 1. With
    // no switches the result is 0.
    return size_t(std::upper_bound(m_switches.begin(), m_switches.end(), utc) - m_switches.begin());
}

bool OrbitHistory::isStale(double utc) const
{
    // abs makes an instant long before its set's epoch stale too.
    return std::abs(utc - m_models[nearest(utc)].epoch()) > TLE_MAX_AGE_DAYS * 86400;
}

Result<TemeState> OrbitHistory::stateAt(double utc) const
{
    const Sgp4 &model = m_models[nearest(utc)];
    // SGP4 takes minutes since the set's epoch.
    return model.At((utc - model.epoch()) / 60);
}

Result<Vector3> OrbitHistory::earthFixedAt(double utc) const
{
    const Result<TemeState> state = stateAt(utc);
    if (!state)
        return state.failure();
    return TemeToEarthFixed(state->position, utc);
}

Result<OrbitPlace> PlaceAt(const OrbitHistory &orbit, double utc, const Observer *observer)
{
    const Result<TemeState> state = orbit.stateAt(utc);
    if (!state)
        return state.failure();
    const Vector3 earthFixed = TemeToEarthFixed(state->position, utc);
    OrbitPlace place;
    place.subSatellite = EarthFixedToGeodetic(earthFixed);
    place.sunlit = IsSunlit(state->position, SunPosition(utc));
    place.stale = orbit.isStale(utc);
    if (observer)
        place.look = observer->look(earthFixed);
    return place;
}
