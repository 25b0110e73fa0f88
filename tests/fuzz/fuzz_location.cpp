// libFuzzer target: any station location, as conf.ini, the command line or
// the dialog give it, reads without a crash to a place on the globe or to
// nothing; a locator reads the same in either letter case.
#include "settings/maidenhead_locator.h"
#include "station_identity.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<Location> location = ParseLocation(text)) {
        if (!(std::abs(location->latitude) <= 90) || !(std::abs(location->longitude) <= 180))
            std::abort();
    }
    const std::optional<LocatorCentre> centre = ParseMaidenheadLocator(text);
    const std::optional<LocatorCentre> upper = ParseMaidenheadLocator(text.toUpper());
    if (centre && (!upper || upper->latitude != centre->latitude || upper->longitude != centre->longitude))
        std::abort();
    if (centre && (!(std::abs(centre->latitude) < 90) || !(std::abs(centre->longitude) < 180)))
        std::abort();
    return 0;
}
