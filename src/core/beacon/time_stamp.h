#pragma once

#include <QtGlobal>

// A frame other than a beacon that holds "20" and two more digits (a year
// from 2000 to 2099) carries the reception time of the frames after it.
bool IsTimeStamp(const unsigned char *frame, qsizetype length);
