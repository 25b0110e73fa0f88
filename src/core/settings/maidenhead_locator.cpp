#include "maidenhead_locator.h"

namespace {
// One pair of the locator: what it counts in and how far one step goes.
struct Pair
{
    char first;          // 'A' or '0'
    int steps;           // 18, 10 or 24
    double longitude;    // degrees one step east
    double latitude;     // degrees one step north
};

constexpr Pair Pairs[] = {
    {'A', 18, 20.0, 10.0},
    {'0', 10, 2.0, 1.0},
    {'A', 24, 2.0 / 24, 1.0 / 24},
    {'0', 10, 2.0 / 240, 1.0 / 240},
};

// The step a character stands for within its pair, or -1. ASCII only: no
// other letter that upper-cases to one ("\u0131" to "I") is taken.
int step(QChar c, const Pair &pair)
{
    if (c.unicode() > 0x7F)
        return -1;
    const int value = c.toUpper().unicode() - pair.first;
    return value >= 0 && value < pair.steps ? value : -1;
}
}

std::optional<LocatorCentre> ParseMaidenheadLocator(const QString &text)
{
    const qsizetype pairs = text.size() / 2;
    if (text.size() % 2 != 0 || pairs < 2 || pairs > 4)
        return std::nullopt;
    double longitude = -180;
    double latitude = -90;
    for (qsizetype i = 0; i < pairs; ++i) {
        const Pair &pair = Pairs[i];
        const int east = step(text[2 * i], pair);
        const int north = step(text[2 * i + 1], pair);
        if (east < 0 || north < 0)
            return std::nullopt;
        longitude += east * pair.longitude;
        latitude += north * pair.latitude;
    }
    // The square's south-west corner is reached; its centre is half a step on.
    const Pair &last = Pairs[pairs - 1];
    return LocatorCentre{latitude + last.latitude / 2, longitude + last.longitude / 2};
}
