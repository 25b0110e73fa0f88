/*
 * Writes a satellite's place at an instant as a JSON fragment. Across calls from several threads,
 * it also keeps the earliest stale instant and the earliest instant whose place could not be
 * computed, with its failure. appendJson gets the place through PlaceAt and then either appends
 * the fields or records the failure. firstStale and firstFailure read what those calls left.
 */
#include "beacon_places.h"

#include <charconv>
#include <cmath>

namespace {
// to_chars writes with a point whatever the locale and adds no terminator, so the length comes
// from end.ptr; for example, 51.50734 at 4 decimals becomes "51.5073".
void appendFixed(QByteArray &out, const char *key, double value, int decimals)
{
    out += key;
    char digits[32];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    out.append(digits, end.ptr - digits);
}
}

BeaconPlaces::BeaconPlaces(OrbitHistory orbit, std::optional<Observer> observer)
    : m_orbit(std::move(orbit)), m_observer(std::move(observer))
{
}

void BeaconPlaces::appendJson(QByteArray &out, double utc) const
{
    const Result<OrbitPlace> place = PlaceAt(m_orbit, utc, m_observer ? &*m_observer : nullptr);
    if (!place) {
        const QMutexLocker locked(&m_lock);
        // Keeps only the earliest failing instant; a failure at a later instant is dropped.
        if (!m_firstFailure || utc < m_firstFailure->first)
            m_firstFailure.emplace(utc, place.failure());
        return;
    }
    // Degrees to four decimals are 11 m on the ground; heights and ranges in
    // km to the metre.
    appendFixed(out, ",\"orbit\":{\"latitude\":", place->subSatellite.latitude, 4);
    appendFixed(out, ",\"longitude\":", place->subSatellite.longitude, 4);
    appendFixed(out, ",\"altitude\":", place->subSatellite.altitude, 3);
    out += place->sunlit ? ",\"sunlit\":true" : ",\"sunlit\":false";
    if (place->look) {
        appendFixed(out, ",\"elevation\":", place->look->elevation, 2);
        appendFixed(out, ",\"azimuth\":", place->look->azimuth, 2);
        appendFixed(out, ",\"range\":", place->look->range, 3);
    }
    if (place->stale) {
        out += ",\"stale\":true";
        double first = m_firstStale.load(std::memory_order_relaxed);
        // Lowers m_firstStale only while utc is below it. When another thread wins, first is
        // reloaded, and the loop ends once the stored value is at or below utc.
        while (utc < first && !m_firstStale.compare_exchange_weak(first, utc, std::memory_order_relaxed)) {
        }
    }
    out += '}';
}

std::optional<double> BeaconPlaces::firstStale() const
{
    const double first = m_firstStale.load();
    // Infinity is the starting value and means no stale instant has been met.
    return std::isinf(first) ? std::nullopt : std::optional(first);
}

std::optional<std::pair<double, Failure>> BeaconPlaces::firstFailure() const
{
    const QMutexLocker locked(&m_lock);
    return m_firstFailure;
}
