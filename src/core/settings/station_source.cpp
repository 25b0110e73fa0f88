/*
 * Resolves the beacon source call sign from the command line or from conf.ini's SOURCE.
 * ReadBeaconSourceOption prefers --source and falls back to the file only when the option is not
 * set. Both routes parse with BeaconSource::parse and turn a text it rejects into a Failure rather
 * than into no filter.
 */
#include "station_source.h"

#include <QDir>

Result<std::optional<BeaconSource>> StationBeaconSource(const SettingsValues &settings, const QString &path)
{
    // A missing or empty SOURCE means no filter, not a failure.
    if (!settings.source || settings.source->isEmpty())
        return std::optional<BeaconSource>();
    const std::optional<BeaconSource> source = BeaconSource::parse(*settings.source);
    if (!source)
        return Failure{QStringLiteral("%1: SOURCE = %2 is no call sign").arg(QDir::toNativeSeparators(path), *settings.source),
                       {}, path};
    return source;
}

Result<std::optional<BeaconSource>> StationBeaconSource(const QString &path)
{
    return StationBeaconSource(ReadSettingsFile(path), path);
}

void AddBeaconSourceOption(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(BeaconSourceOption,
                                        QStringLiteral("Count only data frames sent by CALL (N0CALL: any SSID, "
                                                       "N0CALL-3: SSID 3) as beacons, in logs and live."),
                                        QStringLiteral("CALL")));
}

Result<std::optional<BeaconSource>> ReadBeaconSourceOption(const QCommandLineParser &parser,
                                                           const QString &settingsPath)
{
    // A given --source wins even when conf.ini names another. A rejected one fails with a message
    // that names only the call, no file.
    if (!parser.isSet(BeaconSourceOption))
        return StationBeaconSource(settingsPath);
    const QString call = parser.value(BeaconSourceOption);
    if (const std::optional<BeaconSource> source = BeaconSource::parse(call))
        return std::optional(*source);
    return Failure{call + QLatin1String(" is no call sign"), {}, {}};
}
