#pragma once

#include "channel_table.h"

#include <QString>

#include <array>

// One decoded beacon as the view reads it.
struct BeaconRecord
{
    std::array<double, ChannelCount> Values{};
    QString AddressText;
    QString RxTime;    // first 19 characters of the reception time stamp
    QString ObcTime;   // on-board time in the locale's form, or empty
};
