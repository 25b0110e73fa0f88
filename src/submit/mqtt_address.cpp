#include "mqtt_address.h"

#include <QUrl>

QString MqttAddress::text() const
{
    const QString login = user.isEmpty() ? QString() : user + QLatin1Char('@');
    // An IPv6 host gets its brackets back, as "[::1]", or its colons would read as the start of
    // the port.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("%1://%2%3:%4/%5")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), login, shownHost)
        .arg(port)
        .arg(topic);
}

Result<MqttAddress> ParseMqttAddress(const QString &text, const QString &what)
{
    const auto refused = [&](const QString &why) {
        // Every refusal quotes the text given and the form expected; `why` carries the particular
        // reason.
        return Failure{QStringLiteral("%1 takes mqtt[s]://[user@]host[:port]/topic, not \"%2\"").arg(what, text), why, {}};
    };
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")))
        return refused(QStringLiteral("no mqtt:// or mqtts:// address"));
    if (!url.password().isEmpty())
        return Failure{QStringLiteral("%1 takes no password: put it in conf.ini (MQTT_PASSWORD) or in the "
                                      "environment (QUENDAR_MQTT_PASSWORD), where other users cannot read it")
                           .arg(what),
                       {}, {}};
    if (url.host().isEmpty())
        return refused(QStringLiteral("no host"));
    MqttAddress address;
    address.tls = scheme == QLatin1String("mqtts");
    address.user = url.userName();
    address.host = url.host();
    address.port = quint16(url.port(address.tls ? 8883 : 1883));
    // The path drops its leading slash, so "/quendar/beacons" gives "quendar/beacons"; it is fully
    // decoded, so "%2B" reads as "+" and is refused below.
    address.topic = url.path(QUrl::FullyDecoded).mid(1);
    if (address.topic.isEmpty())
        return refused(QStringLiteral("no topic"));
    // Wildcards are for subscribers; a topic to publish to names one.
    if (address.topic.contains(QLatin1Char('+')) || address.topic.contains(QLatin1Char('#')) || url.hasQuery()
        || url.hasFragment())
        return refused(QStringLiteral("a topic to publish to has no + or # (and the address no ? or #)"));
    // An explicit ":0" parses as port 0, which no broker listens on.
    if (address.port == 0)
        return refused(QStringLiteral("port 0"));
    return address;
}
