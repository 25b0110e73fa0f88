#pragma once

#include "orbit/orbit_history.h"

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <limits>

#include <optional>

// Each beacon's place for the listings: the satellite's sub-satellite point,
// height, sunlight and, with the station known, where the station saw it.
// What the listing met on the way (an instant from a stale set, one the
// orbit cannot be computed at) is kept for the program to say once. Its
// texts may be made on several threads at once.
class BeaconPlaces
{
public:
    BeaconPlaces(OrbitHistory orbit, std::optional<Observer> observer);

    // Appends `,"orbit":{...}` for the instant `utc`, seconds since 1970;
    // nothing where the orbit cannot be computed.
    void appendJson(QByteArray &out, double utc) const;
    // The most bytes appendJson() appends.
    static constexpr qsizetype LongestJson = 200;

    // The earliest instant met that is stale, and the earliest the orbit
    // cannot be computed at, with why.
    std::optional<double> firstStale() const;
    std::optional<std::pair<double, Failure>> firstFailure() const;

private:
    OrbitHistory m_orbit;
    std::optional<Observer> m_observer;
    // Taken on a failure only: a stale instant, which may be every one, is
    // kept without a lock.
    mutable QMutex m_lock;
    mutable std::atomic<double> m_firstStale = std::numeric_limits<double>::infinity();
    mutable std::optional<std::pair<double, Failure>> m_firstFailure;
};
