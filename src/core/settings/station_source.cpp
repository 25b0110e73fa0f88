#include "station_source.h"

#include <QDir>

Result<std::optional<BeaconSource>> StationBeaconSource(const SettingsValues &settings, const QString &path)
{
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
