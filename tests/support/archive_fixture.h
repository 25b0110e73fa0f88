#pragma once

#include "kiss_bytes.h"

#include "archive/archived_beacon.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Fixtures of the archive's tests: beacons told apart by their on-board
// clock, and the files they come in.
namespace ArchiveFixture {

// 2026-03-01 00:00:00 UTC.
constexpr qint64 Day = 1772323200000;
constexpr qint64 Minute = 60 * 1000;

// Beacon `n`: the beacon of KissBytes with the low byte of its on-board
// seconds set to n, so that each n is other frame bytes.
inline QByteArray beaconFrame(int n)
{
    return KissBytes::withByte(KissBytes::beacon(), 33, static_cast<unsigned char>(n));
}

// Beacon n of many: two bytes of the on-board clock tell them apart.
inline QByteArray manyFrame(int n)
{
    return KissBytes::withByte(beaconFrame(n & 0xFF), 32, static_cast<unsigned char>(n >> 8));
}

// An export row: "YYYY-MM-DD HH:MM:SS|HEX||STATION" for `frame` at `msecs`.
inline QByteArray exportRow(const QByteArray &frame, qint64 msecs, const char *station)
{
    const QByteArray time = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                .toLatin1();
    return time + '|' + frame.mid(1).toHex().toUpper() + "||" + station + '\n';
}
inline QByteArray exportRow(int n, qint64 msecs, const char *station)
{
    return exportRow(beaconFrame(n), msecs, station);
}

// A KISS log of beacon n under a text stamp of `msecs`, as station software writes it.
inline QByteArray textStampedLog(int n, qint64 msecs)
{
    const QByteArray time = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                .toLatin1();
    return KissBytes::stamp(time) + KissBytes::framed(beaconFrame(n));
}

inline ArchivedBeacon heard(int n, std::optional<qint64> msecs, QStringList stations = {},
                            TimeOrigin origin = TimeOrigin::BinaryStamp)
{
    ArchivedBeacon beacon;
    beacon.frame = beaconFrame(n);
    beacon.rxMsecs = msecs;
    beacon.timeOrigin = msecs ? origin : TimeOrigin::None;
    beacon.sourceKind = QStringLiteral("log");
    beacon.sourceName = QStringLiteral("test");
    beacon.stations = std::move(stations);
    return beacon;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}
