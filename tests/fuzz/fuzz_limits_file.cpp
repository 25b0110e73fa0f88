// libFuzzer target: any limits file reads without a crash, and what it
// keeps is never wrong: each channel's limits finite and in order, the
// hysteresis finite and not negative, every problem on a line of the file;
// and it reads the same whatever its line ends.
#include "limits/limits_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool holds)
{
    if (!holds)
        std::abort();
}

void checkOrder(const ChannelLimits &limits)
{
    double below = -INFINITY;
    for (const std::optional<double> &limit : {limits.redLow, limits.yellowLow, limits.yellowHigh, limits.redHigh}) {
        if (!limit)
            continue;
        check(std::isfinite(*limit) && *limit >= below);
        below = *limit;
    }
    check(std::isfinite(limits.hysteresis) && limits.hysteresis >= 0);
}

bool same(const LimitsReading &a, const LimitsReading &b)
{
    if (a.problems.size() != b.problems.size() || a.limits.modeNames != b.limits.modeNames)
        return false;
    for (size_t c = 0; c < a.limits.channels.size(); ++c) {
        const ChannelLimits &x = a.limits.channels[c];
        const ChannelLimits &y = b.limits.channels[c];
        if (x.redLow != y.redLow || x.yellowLow != y.yellowLow || x.yellowHigh != y.yellowHigh
            || x.redHigh != y.redHigh || x.hysteresis != y.hysteresis)
            return false;
    }
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LimitsReading reading = ParseLimits(bytes, QStringLiteral("limits.ini"));
    for (const ChannelLimits &limits : reading.limits.channels)
        checkOrder(limits);
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    for (const LimitsProblem &problem : reading.problems)
        check(problem.line >= 1 && problem.line <= lines);
    reading.problemTexts();

    QByteArray lineFeeds = bytes;
    lineFeeds.replace("\r\n", "\n");
    check(same(ParseLimits(lineFeeds, QStringLiteral("limits.ini")), reading));
    return 0;
}
