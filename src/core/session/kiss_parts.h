#pragma once

#include "frame_sorter.h"

#include <QtGlobal>

#include <optional>
#include <vector>

class BeaconStore;
class FrameLog;
class QFile;

// A big log is read and framed in parts at once, each on a core of its own.
// A FEND always ends a frame, so a part that starts at a FEND frames as the
// whole log would from there: its frames and beacons are added after those of
// the part before, and its beacons before its first time stamp are under that
// part's last.

// Reads up to `size` bytes of `file` from `offset` on into `to`, without
// moving the file's position: fewer where the file ends sooner, -1 when
// reading fails.
qint64 ReadFileAt(QFile &file, qint64 offset, unsigned char *to, qint64 size);

// Reads the first `size` bytes of `file` into `to` in `parts` pieces at once,
// and returns how many were read in one piece from the start: the log ends
// where a piece came short.
qint64 ReadInParts(QFile &file, unsigned char *to, qint64 size, int parts);

// Frames the log in [begin, end), which lies in room `frames` keeps, where it
// lies, and sorts its frames as FrameSorter does.
void SortKissRegion(unsigned char *begin, unsigned char *end, FrameLog &frames, BeaconStore &beacons,
                    const std::optional<BeaconSource> &source, SortState &state);

// The same in parts from the first FEND at or
// after each of `cuts` (ascending, within the log), a thread for each part
// after the first.
void SortKissInParts(unsigned char *begin, unsigned char *end, const std::vector<unsigned char *> &cuts,
                     FrameLog &frames, BeaconStore &beacons, const std::optional<BeaconSource> &source,
                     SortState &state);
