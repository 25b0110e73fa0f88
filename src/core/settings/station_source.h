#pragma once

#include "beacon/beacon_source.h"
#include "result/result.h"
#include "settings/settings_file.h"

#include <QCommandLineParser>

#include <optional>

// The satellite's call sign the station named once, in conf.ini's SOURCE:
// nothing when it names none; a failure, with the file's path, when it is
// no call sign, since a filter the station believes in but does not have
// would count every sender's frames.
Result<std::optional<BeaconSource>> StationBeaconSource(const SettingsValues &settings, const QString &path);
// The same from the file; a file that cannot be read names none.
Result<std::optional<BeaconSource>> StationBeaconSource(const QString &path);

// --source CALL, declared and read once for both programs and every run of
// them: logs and live reception count only its data frames as beacons.
inline const QString BeaconSourceOption = QStringLiteral("source");
void AddBeaconSourceOption(QCommandLineParser &parser);
// The satellite whose data frames alone are beacons: --source, else
// conf.ini's SOURCE at `settingsPath`; nothing when neither names one.
Result<std::optional<BeaconSource>> ReadBeaconSourceOption(const QCommandLineParser &parser,
                                                           const QString &settingsPath);
