#include "mqtt_address.h"
#include "mqtt_publisher.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "mosquitto_broker.h"
#include "mqtt_subscriber.h"
#include "socat_tcp_proxy.h"

// The publisher against a real Mosquitto, the network between them in the
// test's hands: lines handed to a connection that is lost before the broker
// acknowledged them go again on the next connection, in order, without a
// restart.
class TestMqttPublisher : public QObject
{
    Q_OBJECT

private slots:
    void connectionLostWithLinesInFlight_everyLineArrivesAfterReconnect();
};

namespace {
QByteArray line(int n)
{
    return "{\"slot\":" + QByteArray::number(n) + "}";
}
}

void TestMqttPublisher::connectionLostWithLinesInFlight_everyLineArrivesAfterReconnect()
{
    MosquittoBroker broker;
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    SocatTcpProxy network(MosquittoBroker::reservePort(), broker.port());
    if (!network.isAvailable())
        QSKIP("socat is needed (Debian package socat)");
    QVERIFY(network.start());
    MqttSubscriber subscriber(broker, QStringLiteral("quendar/beacons"));
    QVERIFY(subscriber.start());

    const Result<MqttAddress> address =
        ParseMqttAddress(QStringLiteral("mqtt://127.0.0.1:%1/quendar/beacons").arg(network.port()));
    QVERIFY(address);
    QTemporaryDir spool;
    MqttPublisher publisher(*address, {}, spool.path());
    QVERIFY(publisher.open());
    QSignalSpy connected(&publisher, &MqttPublisher::connected);
    QSignalSpy failure(&publisher, &MqttPublisher::failure);
    publisher.start();
    QVERIFY(connected.wait(10000));
    for (int n = 1; n <= 3; ++n)
        QVERIFY(publisher.publish(line(n)));
    QVERIFY(QTest::qWaitFor([&] { return publisher.publishedCount() == 3; }, 10000));

    // Handed to the client and on their way, never acknowledged.
    network.freeze();
    for (int n = 4; n <= 10; ++n)
        QVERIFY(publisher.publish(line(n)));
    QTest::qWait(300);
    QCOMPARE(publisher.publishedCount(), 3);
    network.cut();
    QVERIFY(failure.wait(10000));
    QVERIFY(network.start());

    QVERIFY(QTest::qWaitFor([&] { return publisher.publishedCount() == 10; }, 30000));
    QCOMPARE(publisher.waitingCount(), 0);
    QByteArrayList expected;
    for (int n = 1; n <= 10; ++n)
        expected << line(n);
    QVERIFY(QTest::qWaitFor([&] { return subscriber.messages().size() >= 10; }, 10000));
    QCOMPARE(subscriber.messages(), expected);
    QCOMPARE(connected.size(), 2);
}

QTEST_GUILESS_MAIN(TestMqttPublisher)
#include "tst_mqtt_publisher.moc"
