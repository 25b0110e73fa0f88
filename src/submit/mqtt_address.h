#pragma once

#include "result/result.h"

#include <QString>

// Where --mqtt publishes: mqtt[s]://[user@]host[:port]/topic. The password
// never stands in the address, where every user of the machine could read
// it in the process list: it comes from conf.ini or the environment.
struct MqttAddress
{
    bool tls = false;
    QString user;       // empty: no login
    QString host;
    quint16 port = 1883;
    QString topic;

    // "mqtts://me@broker.example.org:8883/quendar/beacons", without a password.
    QString text() const;
};

// `what` names the address in the refusal: the option, or a dialog's field.
Result<MqttAddress> ParseMqttAddress(const QString &text, const QString &what = QStringLiteral("--mqtt"));
