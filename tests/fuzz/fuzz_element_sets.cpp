// libFuzzer target: any element file reads without a crash, and what it
// keeps is never wrong: elements finite and in their ranges, each set one SGP4
// starts from and computes at its epoch, every problem on a line of the file;
// and it reads the same whatever its line ends.
#include "orbit/orbit_history.h"
#include "orbit/two_line_elements.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr double Later = 4102444800;   // 2100-01-01
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ElementsReading reading = ParseElementSets(bytes, QStringLiteral("q.tle"), std::nullopt, Later);
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    for (const ElementsProblem &problem : reading.problems)
        check(problem.line >= 0 && problem.line <= lines);
    reading.problemTexts();
    double epoch = -INFINITY;
    for (const ElementSet &set : reading.sets) {
        check(set.epoch >= epoch && set.epoch <= Later);
        epoch = set.epoch;
        check(set.inclination >= 0 && set.inclination <= 180 && set.eccentricity >= 0 && set.eccentricity < 1);
        check(set.meanMotion > 0 && std::isfinite(set.bstar));
        check(set.line1.size() == 69 && set.line2.size() == 69);
        const Result<Sgp4> model = Sgp4::Create(set);
        check(model.ok());
        const Result<TemeState> state = model->At(0);
        check(state.ok());
        for (const double c : state->position)
            check(std::isfinite(c));
    }
    // Each instant after the last set: a result or a reason, never a NaN.
    const OrbitHistory orbit(reading.sets);
    if (!orbit.isEmpty()) {
        const Result<OrbitPlace> place = PlaceAt(orbit, epoch + 86400 * 10, nullptr);
        if (place)
            check(std::isfinite(place->subSatellite.latitude) && std::isfinite(place->subSatellite.altitude));
        else
            check(!place.failure().what.isEmpty());
    }

    QByteArray lineFeeds = bytes;
    lineFeeds.replace("\r\n", "\n");
    const ElementsReading again = ParseElementSets(lineFeeds, QStringLiteral("q.tle"), std::nullopt, Later);
    check(again.sets.size() == reading.sets.size() && again.problems.size() == reading.problems.size());
    return 0;
}
