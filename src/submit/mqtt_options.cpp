#include "mqtt_options.h"

#include "live_source_kind.h"
#include "settings/settings_file.h"

#include <QCommandLineParser>

namespace {
const QString MqttName = QStringLiteral("mqtt");
}

void AddMqttOption(QCommandLineParser &parser)
{
    parser.addOption({MqttName,
                      QStringLiteral("With %1: publish each beacon's JSON line to the MQTT "
                                     "broker at URL, mqtt[s]://[USER@]HOST[:PORT]/TOPIC, with QoS 1, kept on disk "
                                     "while the broker is away (the password: conf.ini MQTT_PASSWORD or "
                                     "QUENDAR_MQTT_PASSWORD).")
                          .arg(LiveSourceOptionsText()),
                      QStringLiteral("URL")});
}

bool MqttRequested(const QCommandLineParser &parser)
{
    return parser.isSet(MqttName);
}

bool IsMqttOption(const QString &name)
{
    return name == MqttName;
}

Result<MqttSetup> ReadMqttSetup(const QString &addressText, const SettingsValues &settings,
                                const QProcessEnvironment &environment, const QString &what)
{
    const Result<MqttAddress> address = ParseMqttAddress(addressText, what);
    if (!address)
        return address.failure();
    MqttSetup setup{*address, {}};
    const QString fromEnvironment = environment.value(QStringLiteral("QUENDAR_MQTT_PASSWORD"));
    setup.login.password = !fromEnvironment.isEmpty() ? fromEnvironment : settings.mqttPassword.value_or(QString());
    setup.login.caFile = settings.mqttCaFile.value_or(QString());
    return setup;
}
