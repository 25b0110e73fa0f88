#pragma once

#include "channel_table.h"

#include <QString>

#include <array>

// One decoded beacon as the view and the exports read it.
struct BeaconRecord
{
    std::array<double, ChannelCount> Values{};
    QString AddressText;
    QString SpareText;   // no beacon field fills it
    QString RxTime;      // first 19 characters of the reception time stamp
    QString ObcTime;     // on-board time in the locale's form, or empty
};
