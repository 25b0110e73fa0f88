#pragma once

#include "kiss_bytes.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <vector>

// A beacon of a trend fixture: when it was received (nothing: before any
// time stamp) and the byte of one channel.
struct TimedBeacon
{
    std::optional<qint64> msecs;
    unsigned char byte = 0;
};

// A log of beacons, each under a binary time stamp of its own, in the order
// given; channel `channel` holds each beacon's byte. Untimed beacons must
// come first, before any stamp.
inline QByteArray TrendLog(const std::vector<TimedBeacon> &beacons, int channel)
{
    QByteArray log;
    for (const TimedBeacon &beacon : beacons) {
        if (beacon.msecs)
            log += KissBytes::binaryStamp(quint64(*beacon.msecs));
        log += KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 36 + channel, beacon.byte));
    }
    return log;
}

inline qint64 UtcMsecs(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

// `passes` passes a day from `firstDay`, each of `perPass` beacons `spacing` ms
// apart; the bytes climb 0 to 255 and again.
inline std::vector<TimedBeacon> PassBeacons(qint64 firstDay, int days, int passes, int perPass, qint64 spacing)
{
    std::vector<TimedBeacon> beacons;
    int n = 0;
    for (int day = 0; day < days; ++day) {
        for (int pass = 0; pass < passes; ++pass) {
            const qint64 start = firstDay + day * 86'400'000LL + pass * (86'400'000LL / passes);
            for (int b = 0; b < perPass; ++b)
                beacons.push_back({start + b * spacing, (unsigned char)(n++ & 0xFF)});
        }
    }
    return beacons;
}
