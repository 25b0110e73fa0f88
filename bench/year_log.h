#pragma once

#include "kiss_bytes.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <random>

// A mission's days as a station hears them: `passesPerDay` passes a day,
// each `beaconsPerPass` beacons a second apart under binary time stamps of
// their own, from 2024-01-01. The channels drift over the year and the
// orbit, with noise and now and then a spike, so that what is drawn shows.
inline QByteArray YearLog(int days, int passesPerDay, int beaconsPerPass)
{
    std::mt19937 random(2024);
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QByteArray log;
    log.reserve(qsizetype(days) * passesPerDay * beaconsPerPass * 62);
    const auto append = [&log](const QByteArray &frame) { log += KissBytes::framed(frame); };
    QByteArray beacon = QByteArray::fromHex("0086A240404040E09C608682989861" "03F0");
    beacon += QByteArray(13, char(0x11));
    beacon += QByteArray::fromHex("20DD1C400000" "031E7B0102918C8B" "000000");
    const auto byte = [&random](double value) {
        const double noisy = value + std::normal_distribution<double>(0, 1.5)(random);
        return char(std::clamp(int(std::lround(noisy)), 0, 255));
    };
    for (int day = 0; day < days; ++day) {
        const double season = std::sin(2 * M_PI * day / 365.0);
        for (int pass = 0; pass < passesPerDay; ++pass) {
            // Passes at uneven hours, as the orbit brings them.
            const qint64 passStart = start + day * 86'400'000LL + pass * (86'400'000LL / passesPerDay)
                + qint64(random() % 3'600'000);
            for (int b = 0; b < beaconsPerPass; ++b) {
                const qint64 msecs = passStart + b * 1000LL;
                QByteArray stamp(1, char(9));
                for (int shift = 56; shift >= 0; shift -= 8)
                    stamp += char(msecs >> shift & 0xFF);
                append(stamp);
                const double orbit = std::sin(2 * M_PI * b / 5400.0 + pass);
                beacon[36] = char(random() % 500 == 0 ? 1 : 3);
                beacon[37] = byte(24 + 4 * season + 2 * orbit - double(day) / 60);
                beacon[38] = byte(123 + 40 * orbit);
                beacon[39] = byte(5 + 2 * orbit);
                beacon[40] = random() % 2000 == 0 ? char(250) : byte(8 + orbit);
                beacon[41] = byte(140 + 20 * season + 10 * orbit);
                beacon[42] = byte(135 + 18 * season + 12 * orbit);
                beacon[43] = byte(130 + 15 * season + 8 * orbit);
                append(beacon);
            }
        }
    }
    return log;
}
