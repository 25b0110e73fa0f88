#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether the picture directory of conf.ini is upper-cased like the rest of
// its line. Upper-casing names another directory where the file system tells
// letter case apart, so only Windows does it.
enum class PathCase { Keep, Upper };

#ifdef Q_OS_WIN
constexpr PathCase NativePathCase = PathCase::Upper;
#else
constexpr PathCase NativePathCase = PathCase::Keep;
#endif

// What conf.ini sets; an empty optional leaves the program's default.
struct SettingsValues
{
    std::optional<QString> imagePath;
    std::optional<bool> showSnapshotButton;
    // The station that submits frames, as the options of --submit write it.
    std::optional<QString> norad;
    std::optional<QString> callsign;
    std::optional<QString> location;
    std::optional<QString> submitUrl;
    // The satellite's call sign: only its data frames are beacons, unless
    // --source names another.
    std::optional<QString> source;
    // Days the ledger of submitted frames keeps each one.
    std::optional<QString> ledgerDays;
    // The MQTT broker's password for --mqtt's user, and the authorities an
    // mqtts:// broker's certificate is checked against (a PEM file).
    std::optional<QString> mqttPassword;
    std::optional<QString> mqttCaFile;
    // The station's archive: a SQLite file or a postgresql:// address.
    std::optional<QString> archive;
    // The orbit: the element file, the station's height above the ellipsoid
    // in metres and the least elevation of a pass in degrees.
    std::optional<QString> tle;
    std::optional<QString> altitude;
    std::optional<QString> minElevation;
};

// Reads the settings from the bytes of conf.ini. A carriage return, a
// carriage return with a line feed, or a line feed alone ends a line.
SettingsValues ParseSettings(const QByteArray &bytes, PathCase pathCase = NativePathCase);

// The same from a file; a file that cannot be read sets nothing.
SettingsValues ReadSettingsFile(const QString &path, PathCase pathCase = NativePathCase);
