#pragma once

#include "mqtt_address.h"
#include "mqtt_publisher.h"

#include <QProcessEnvironment>

struct SettingsValues;

// Where the JSON lines are published (--mqtt mqtt[s]://[user@]host[:port]/topic,
// the window's row), and the login from conf.ini or the environment.
struct MqttSetup
{
    MqttAddress address;
    MqttPublisher::Login login;
};

// The password: QUENDAR_MQTT_PASSWORD in the environment, else conf.ini's
// MQTT_PASSWORD; the authorities of mqtts://: conf.ini's MQTT_CAFILE, else
// the system's.
Result<MqttSetup> ReadMqttSetup(const QString &addressText, const SettingsValues &settings,
                                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                                const QString &what = QStringLiteral("--mqtt"));
