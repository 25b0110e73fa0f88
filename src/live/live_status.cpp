#include "live_status.h"

#include "kiss_tcp_client.h"

namespace {
QString beacons(int count)
{
    return count == 1 ? QStringLiteral("1 beacon") : QStringLiteral("%1 beacons").arg(count);
}

QString dropped(const KissTcpClient &client)
{
    const qsizetype count = client.droppedFrames();
    if (count == 0)
        return QString();
    return QStringLiteral(", %1 over-long %2 dropped")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}
}

QString LiveStatusText(const KissTcpClient &client, int beaconCount)
{
    const QString address = client.address().text();
    QString text;
    switch (client.state()) {
    case KissTcpClient::State::Idle:
        text = QStringLiteral("Live reception from %1 ended").arg(address);
        break;
    case KissTcpClient::State::Connecting:
        text = QStringLiteral("Connecting to %1").arg(address);
        break;
    case KissTcpClient::State::Connected:
        text = QStringLiteral("Connected to %1").arg(address);
        break;
    case KissTcpClient::State::Retrying:
        text = client.failureText();
        text[0] = text[0].toUpper();
        break;
    }
    return text + QLatin1String(", ") + beacons(beaconCount) + dropped(client);
}
