#include "pass_finder.h"


#include <cmath>

namespace {
// How finely AOS, LOS and TCA are found, in seconds.
constexpr double Precision = 0.001;
// Samples per revolution: one maximum of elevation comes per revolution,
// and this many samples never step over one.
constexpr double SamplesPerRevolution = 80;

class Search
{
public:
    Search(const OrbitHistory &orbit, const Observer &observer, double minElevation)
        : m_orbit(orbit), m_observer(observer), m_minElevation(minElevation)
    {
    }

    // Elevation above the least one, so that a pass is where it is positive.
    bool above(double utc, double *elevation)
    {
        const Result<Vector3> position = m_orbit.earthFixedAt(utc);
        if (!position) {
            if (!m_failure)
                m_failure = Failure(QStringLiteral("the orbit cannot be computed at %1")
                                        .arg(UtcText(utc)),
                                    FailureText(position.failure()), QString());
            return false;
        }
        *elevation = m_observer.look(*position).elevation - m_minElevation;
        return true;
    }

    double azimuth(double utc) const
    {
        const Result<Vector3> position = m_orbit.earthFixedAt(utc);
        return position ? m_observer.look(*position).azimuth : 0;
    }

    // The highest point within [a, b], elevation rising then falling there:
    // golden-section search.
    bool highest(double a, double b, double *when, double *elevation)
    {
        const double ratio = (std::sqrt(5.0) - 1) / 2;
        double c = b - ratio * (b - a);
        double d = a + ratio * (b - a);
        double ec = 0;
        double ed = 0;
        if (!above(c, &ec) || !above(d, &ed))
            return false;
        while (b - a > Precision) {
            if (ec > ed) {
                b = d;
                d = c;
                ed = ec;
                c = b - ratio * (b - a);
                if (!above(c, &ec))
                    return false;
            } else {
                a = c;
                c = d;
                ec = ed;
                d = a + ratio * (b - a);
                if (!above(d, &ed))
                    return false;
            }
        }
        *when = (a + b) / 2;
        return above(*when, elevation);
    }

    // The crossing of the least elevation between `below` and `over`
    // (either order in time): bisection.
    bool crossing(double below, double over, double *when)
    {
        while (std::abs(over - below) > Precision) {
            const double middle = (below + over) / 2;
            double elevation = 0;
            if (!above(middle, &elevation))
                return false;
            (elevation >= 0 ? over : below) = middle;
        }
        *when = (below + over) / 2;
        return true;
    }

    // Walks from the highest point `tca` by `step` (negative: back in time)
    // to the first sample below the least elevation; the crossing lies
    // between it and the sample before.
    bool edge(double tca, double step, double *when)
    {
        double over = tca;
        // An orbit that never sets over the station (a high one seen from
        // near the pole) ends its pass a day on.
        for (double walked = 0; walked < 86400; walked += std::abs(step)) {
            const double next = over + step;
            double elevation = 0;
            if (!above(next, &elevation))
                return false;
            if (elevation < 0)
                return crossing(next, over, when);
            over = next;
        }
        *when = over;
        return true;
    }

    const std::optional<Failure> &failure() const { return m_failure; }

private:
    const OrbitHistory &m_orbit;
    const Observer &m_observer;
    double m_minElevation;
    std::optional<Failure> m_failure;
};
}

Result<QList<Pass>> FindPasses(const OrbitHistory &orbit, const Observer &observer, double from, double to,
                               double minElevation)
{
    QList<Pass> passes;
    if (orbit.isEmpty() || !(to > from))
        return passes;
    const Result<Sgp4> model = Sgp4::Create(orbit.nearestSet(from));
    if (!model)
        return model.failure();
    const double period = model->period() * 60;
    const double step = period / SamplesPerRevolution;
    Search search(orbit, observer, minElevation);
    const auto failed = [&search]() -> Result<QList<Pass>> { return *search.failure(); };

    // A pass under way at `from` began up to a revolution before.
    const double start = from - period;
    const auto count = qint64(std::ceil((to - start) / step)) + 2;
    double before = 0;
    double now = 0;
    if (!search.above(start - step, &before) || !search.above(start, &now))
        return failed();
    for (qint64 i = 1; i <= count; ++i) {
        const double t = start + double(i) * step;
        double after = 0;
        if (!search.above(t, &after))
            return failed();
        const double middle = t - step;
        if (now > before && now >= after) {
            double tca = 0;
            double highest = 0;
            if (!search.highest(middle - step, t, &tca, &highest))
                return failed();
            Pass pass;
            if (highest >= 0 && search.edge(tca, -step, &pass.aos) && search.edge(tca, step, &pass.los)) {
                pass.tca = tca;
                pass.maxElevation = highest + minElevation;
                pass.aosAzimuth = search.azimuth(pass.aos);
                pass.losAzimuth = search.azimuth(pass.los);
                pass.stale = orbit.isStale(tca);
                // Two maxima in one pass make one pass, at the higher.
                if (!passes.isEmpty() && std::abs(passes.back().aos - pass.aos) < 1) {
                    if (pass.maxElevation > passes.back().maxElevation)
                        passes.back() = pass;
                } else if (pass.los > from && pass.aos < to) {
                    passes.append(pass);
                }
            }
            if (search.failure())
                return failed();
        }
        before = now;
        now = after;
    }
    return passes;
}
