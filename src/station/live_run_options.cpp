#include "live_run_options.h"

#include "settings/settings_file.h"
#include "settings/station_source.h"

namespace {
const QString RecordOption = QStringLiteral("record");
const QString SourceOption = QStringLiteral("source");
}

void AddLiveRunOptions(QCommandLineParser &parser, const LiveOptionWords &words)
{
    AddLiveSourceOptions(parser, words);
    parser.addOption(QCommandLineOption(
        RecordOption,
        QStringLiteral("With %1: append what arrives to DIR/quendar-YYYY-MM-DD.kss (UTC day).").arg(LiveSourceOptionsText()),
        QStringLiteral("DIR")));
    parser.addOption(QCommandLineOption(SourceOption,
                                        QStringLiteral("Count only data frames sent by CALL (N0CALL: any SSID, "
                                                       "N0CALL-3: SSID 3) as beacons, in logs and live."),
                                        QStringLiteral("CALL")));
    AddSubmitOptions(parser);
    AddMqttOption(parser);
}

bool IsLiveRunOption(const QString &name)
{
    return IsLiveSourceOption(name) || name == RecordOption || name == SourceOption || IsSubmitOption(name)
           || IsMqttOption(name);
}

Result<std::optional<BeaconSource>> ReadBeaconSourceOption(const QCommandLineParser &parser,
                                                           const QString &settingsPath)
{
    if (!parser.isSet(SourceOption))
        return StationBeaconSource(settingsPath);
    const QString call = parser.value(SourceOption);
    if (const std::optional<BeaconSource> source = BeaconSource::parse(call))
        return std::optional(*source);
    return Failure{call + QLatin1String(" is no call sign"), {}, {}};
}

Result<std::optional<LiveRunSetup>> ReadLiveRunOptions(const QCommandLineParser &parser, const QString &settingsPath)
{
    const Result<std::optional<LiveSourceAddress>> source = ReadLiveSourceOption(parser);
    if (!source)
        return source.failure();
    if (!*source) {
        for (const QString &option : {RecordOption, QStringLiteral("mqtt")}) {
            if (parser.isSet(option))
                return Failure{QStringLiteral("--%1 needs %2").arg(option, LiveSourceOptionsText()), {}, {}};
        }
        return std::optional<LiveRunSetup>();
    }
    LiveRunSetup setup{**source, parser.value(RecordOption), {}, {}, {}};
    const SettingsValues settings = ReadSettingsFile(settingsPath);
    if (SubmitRequested(parser)) {
        const Result<SubmitSetup> submit = ReadSubmitSetup(parser, settings);
        if (!submit)
            return Failure{submit.failure().what, submit.failure().reason, settingsPath};
        setup.submit = *submit;
    }
    if (MqttRequested(parser)) {
        const Result<MqttSetup> mqtt = ReadMqttSetup(parser.value(QStringLiteral("mqtt")), settings);
        if (!mqtt)
            return mqtt.failure();
        setup.mqtt = *mqtt;
    }
    return std::optional(setup);
}
