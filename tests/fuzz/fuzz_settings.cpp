// libFuzzer target: any conf.ini reads without a crash, and reads the same
// whatever its line ends.
#include "settings/settings_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SettingsValues asIs = ParseSettings(bytes, PathCase::Keep);
    ParseSettings(bytes, PathCase::Upper);

    QByteArray lineFeeds = bytes;
    lineFeeds.replace("\r\n", "\n");
    const SettingsValues unix = ParseSettings(lineFeeds, PathCase::Keep);
    if (unix.imagePath != asIs.imagePath || unix.showSnapshotButton != asIs.showSnapshotButton
        || unix.norad != asIs.norad || unix.callsign != asIs.callsign || unix.location != asIs.location
        || unix.submitUrl != asIs.submitUrl)
        std::abort();
    return 0;
}
