/*
 * Declares the live-run command-line options and turns a parsed command line into a LiveRunSetup.
 * The source is read first. Without a source, --record and --mqtt are refused and no setup is
 * returned. With one, conf.ini supplies the call sign, and then the submission and MQTT setups are
 * read in turn.
 */
#include "live_run_options.h"

#include "settings/settings_file.h"
#include "settings/station_source.h"

namespace {
// The names are kept once, so that adding, testing and reading an option use the same word.
const QString RecordOption = QStringLiteral("record");
const QString MqttOption = QStringLiteral("mqtt");
}

void AddLiveRunOptions(QCommandLineParser &parser, const LiveOptionWords &words)
{
    AddLiveSourceOptions(parser, words);
    parser.addOption(QCommandLineOption(
        RecordOption,
        QStringLiteral("With %1: append what arrives to DIR/quendar-YYYY-MM-DD.kss (UTC day).").arg(LiveSourceOptionsText()),
        QStringLiteral("DIR")));
    AddBeaconSourceOption(parser);
    AddSubmitOptions(parser);
    parser.addOption({MqttOption,
                      QStringLiteral("With %1: publish each beacon's JSON line to the MQTT "
                                     "broker at URL, mqtt[s]://[USER@]HOST[:PORT]/TOPIC, with QoS 1, kept on disk "
                                     "while the broker is away (the password: conf.ini MQTT_PASSWORD or "
                                     "QUENDAR_MQTT_PASSWORD).")
                          .arg(LiveSourceOptionsText()),
                      QStringLiteral("URL")});
}

bool IsLiveRunOption(const QString &name)
{
    // BeaconSourceOption counts too, as AddLiveRunOptions adds it through AddBeaconSourceOption.
    return IsLiveSourceOption(name) || name == RecordOption || name == BeaconSourceOption || IsSubmitOption(name)
           || name == MqttOption;
}

Result<std::optional<LiveRunSetup>> ReadLiveRunOptions(const QCommandLineParser &parser, const QString &settingsPath)
{
    const Result<std::optional<LiveSourceAddress>> source = ReadLiveSourceOption(parser);
    if (!source)
        return source.failure();
    if (!*source) {
        // The first of --record or --mqtt found set without a source fails, e.g. "--record needs
        // …"; the submission options are left to the caller here.
        for (const QString &option : {RecordOption, MqttOption}) {
            if (parser.isSet(option))
                return Failure{QStringLiteral("--%1 needs %2").arg(option, LiveSourceOptionsText()), {}, {}};
        }
        return std::optional<LiveRunSetup>();
    }
    // An unset --record gives an empty directory, which means nothing is recorded.
    LiveRunSetup setup{**source, parser.value(RecordOption), {}, {}, {}, {}};
    const SettingsValues settings = ReadSettingsFile(settingsPath);
    // The station is named as its submissions and a network's export rows
    // name it.
    setup.station = settings.callsign.value_or(QString()).trimmed();
    if (SubmitRequested(parser)) {
        const Result<SubmitSetup> submit = ReadSubmitSetup(parser, settings);
        if (!submit)
            return Failure{submit.failure().what, submit.failure().reason, settingsPath};
        setup.submit = *submit;
        // When submitting, the submission's call sign replaces the one read from conf.ini.
        setup.station = submit->station.callsign;
    }
    if (parser.isSet(MqttOption)) {
        const Result<MqttSetup> mqtt = ReadMqttSetup(parser.value(MqttOption), settings);
        if (!mqtt)
            return mqtt.failure();
        setup.mqtt = *mqtt;
    }
    return std::optional(setup);
}
