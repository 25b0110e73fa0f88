/*
 * Joins a parsed --mqtt address with its login: the password and the CA file come from the
 * environment and conf.ini, never from the address text.
 */
#include "mqtt_options.h"

#include "settings/settings_file.h"

Result<MqttSetup> ReadMqttSetup(const QString &addressText, const SettingsValues &settings,
                                const QProcessEnvironment &environment, const QString &what)
{
    const Result<MqttAddress> address = ParseMqttAddress(addressText, what);
    if (!address)
        return address.failure();
    MqttSetup setup{*address, {}};
    const QString fromEnvironment = environment.value(QStringLiteral("QUENDAR_MQTT_PASSWORD"));
    // An empty QUENDAR_MQTT_PASSWORD counts as unset, and conf.ini's value is used instead.
    setup.login.password = !fromEnvironment.isEmpty() ? fromEnvironment : settings.mqttPassword.value_or(QString());
    setup.login.caFile = settings.mqttCaFile.value_or(QString());
    return setup;
}
