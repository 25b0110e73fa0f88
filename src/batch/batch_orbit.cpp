/*
 * Loads the orbital element sets for the batch program, reports stale sets and instants the orbit
 * cannot be computed at, and lists passes over the station. LoadOrbit reads the request's element
 * file against the current time and serves both the beacon listing and RunPasses. StaleNotice
 * holds one flag, so each instance prints its warning at most once. RunPasses builds its whole
 * output in one buffer and writes it at the end: an aligned table when standard output is a
 * terminal, JSON Lines otherwise.
 */
#include "batch_orbit.h"

#include "batch_decode.h"
#include "exit_status.h"

#include "orbit/pass_finder.h"

#include <QDateTime>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {
// "2026-12-06 12:21:40", to the nearest second, as the listing's rx_time.
QByteArray timeText(double utc)
{
    // Rounds half away from zero: 12:21:40.5 becomes 12:21:41. It is formatted in UTC, whatever
    // the local zone.
    return QDateTime::fromSecsSinceEpoch(qint64(std::llround(utc)), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toLatin1();
}

QByteArray degrees(double value)
{
    // One decimal place, so 12.34 becomes "12.3" and 7 becomes "7.0".
    return QByteArray::number(value, 'f', 1);
}

QByteArray passJson(const Pass &pass)
{
    // The keys come in a fixed order, and "stale" is present only when true, so a reader must
    // treat a missing key as false.
    QByteArray line = "{\"aos\":\"" + timeText(pass.aos) + "\",\"tca\":\"" + timeText(pass.tca) + "\",\"los\":\""
        + timeText(pass.los) + "\",\"max_elevation\":" + degrees(pass.maxElevation)
        + ",\"aos_azimuth\":" + degrees(pass.aosAzimuth) + ",\"los_azimuth\":" + degrees(pass.losAzimuth);
    if (pass.stale)
        line += ",\"stale\":true";
    return line + "}\n";
}

QByteArray passRow(const Pass &pass)
{
    // Only AOS shows the date. mid(11) drops "yyyy-MM-dd " from TCA and LOS to leave "HH:mm:ss",
    // and the widths 8 and 6 line up under the header's columns.
    return timeText(pass.aos) + "  " + timeText(pass.tca).mid(11) + "  " + timeText(pass.los).mid(11) + "  "
        + degrees(pass.maxElevation).rightJustified(8) + "  " + degrees(pass.aosAzimuth).rightJustified(6) + "  "
        + degrees(pass.losAzimuth).rightJustified(6) + (pass.stale ? "  stale\n" : "\n");
}
}

std::optional<OrbitHistory> LoadOrbit(const BatchRequest &request)
{
    // Seconds since the epoch, with the milliseconds kept as a fraction.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const ElementsReading reading = ReadElementsFile(*request.elements, request.norad, now);
    for (const QString &problem : reading.problemTexts())
        std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(problem));
    // Each file problem has already been printed; this line adds the catalogue number when
    // conf.ini gives one.
    if (reading.sets.isEmpty()) {
        std::fprintf(stderr, "quendar-decode: %s: no usable orbital element set%s\n",
                     qPrintable(QDir::toNativeSeparators(*request.elements)),
                     request.norad ? qPrintable(QStringLiteral(" of catalogue number %1").arg(*request.norad)) : "");
        return std::nullopt;
    }
    return OrbitHistory(reading.sets);
}

void StaleNotice::check(const OrbitHistory &orbit, double utc)
{
    // Once the notice has been said, later checks return without asking the orbit.
    if (m_said || !orbit.isStale(utc))
        return;
    m_said = true;
    std::fprintf(stderr,
                 "quendar-decode: the orbital elements nearest to %s are of %s, more than %g days away: "
                 "positions there are marked stale and may be off by many kilometres; a newer set mends it\n",
                 qPrintable(UtcText(utc)), qPrintable(UtcText(orbit.nearestSet(utc).epoch)), TLE_MAX_AGE_DAYS);
}

void SayPlacesNotes(const BeaconPlaces &places, const OrbitHistory &orbit)
{
    // A fresh notice here, so the listing warns about at most one stale instant: the first one.
    if (const std::optional<double> stale = places.firstStale()) {
        StaleNotice notice;
        notice.check(orbit, *stale);
    }
    if (const auto failure = places.firstFailure()) {
        std::fprintf(stderr,
                     "quendar-decode: the orbit cannot be computed at %s: %s; beacons of such times have no \"orbit\"\n",
                     qPrintable(UtcText(failure->first)), qPrintable(FailureText(failure->second)));
    }
}

int RunPasses(const BatchRequest &request)
{
    const std::optional<OrbitHistory> orbit = LoadOrbit(request);
    if (!orbit)
        return ExitOrbit;
    // The span is held in milliseconds. readPassesRequest sets both bounds and refuses --passes
    // without a station, so these dereferences hold for the requests it builds.
    const double from = double(*request.span.from) / 1000;
    const double to = double(*request.span.to) / 1000;
    const Observer observer(request.station->place);
    const Result<QList<Pass>> passes = FindPasses(*orbit, observer, from, to, request.station->minElevation);
    if (!passes) {
        std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(FailureText(passes.failure())));
        return ExitOrbit;
    }
    StaleNotice stale;
    // The output shape is decided by isatty: a table for a terminal, JSON Lines for a pipe or a
    // file.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    QByteArray out;
    if (terminal)
        out = "AOS (UTC)            TCA       LOS       max elev  AOS az  LOS az\n";
    for (const Pass &pass : *passes) {
        stale.check(*orbit, pass.tca);
        out += terminal ? passRow(pass) : passJson(pass);
    }
    // Only the table reports an empty span; JSON output for no pass is empty.
    if (terminal && passes->isEmpty())
        out += "no pass above " + degrees(request.station->minElevation) + "° from " + timeText(from) + " to "
            + timeText(to) + " UTC\n";
    // A short write or a failed flush gives ExitUnwritten.
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quendar-decode: standard output cannot be written\n");
        return ExitUnwritten;
    }
    return 0;
}
