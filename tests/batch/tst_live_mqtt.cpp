#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "live_decode_process.h"
#include "mosquitto_broker.h"
#include "mqtt_subscriber.h"
#include "small_tmpfs.h"
#include "station_home.h"

#include "mqtt_spool_format.h"
#include "test_files.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using KissBytes::numberedBeacon;

// quendar-decode --kiss-tcp --mqtt against a real Mosquitto that the test
// starts, stops and starts again: reception never waits for the broker, and
// every line reaches a subscriber at least once, in order, whether the
// broker was down at the start or restarted in the middle of the run. Over
// TLS with a certificate made now, and a password from conf.ini.
class TestLiveMqtt : public QObject
{
    Q_OBJECT

private slots:
    void brokerDownAtStart_thenRestarted_everyLineInOrder();
    void tlsWithPasswordFromConfIni_linesArrive();
    void spoolDiskFull_linesNotKeptCounted_exitThree();
};

namespace {
const QString Topic = QStringLiteral("quendar/beacons");

// A subscriber with a session the broker keeps across its restarts
// (QoS 1, no clean session), so that it misses nothing published while it
// reconnects.
const QStringList KeptSession = {"-c", "-i", "quendar-test-subscriber"};

// Each line at least once, and the first time each came in the order printed.
bool inOrderAtLeastOnce(const QByteArrayList &received, const QByteArrayList &printed)
{
    QByteArrayList firsts;
    for (const QByteArray &line : received) {
        if (!firsts.contains(line))
            firsts << line;
    }
    return firsts == printed;
}
}

void TestLiveMqtt::brokerDownAtStart_thenRestarted_everyLineInOrder()
{
    MosquittoBroker broker;
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    // "user root": run by root, the broker would otherwise become its own
    // user, who cannot read the test's folder.
    broker.setConfig(QStringLiteral("allow_anonymous true\npersistence true\npersistence_location %1/\nuser root\n"));
    broker.setPort(MosquittoBroker::reservePort());
    // The subscriber's session first, kept by the broker on disk.
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    MqttSubscriber subscriber(broker, Topic, KeptSession);
    QVERIFY(subscriber.start());
    broker.stop();

    KissTestServer tnc;
    QVERIFY(tnc.listen());
    StationHome home;
    LiveDecodeProcess decode({"--kiss-tcp", QStringLiteral("127.0.0.1:%1").arg(tnc.port()), "--mqtt",
                              QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker.port()).arg(Topic)},
                             home.environment());
    QVERIFY(tnc.waitForConnections(1));
    for (int n = 1; n <= 5; ++n)
        QVERIFY(tnc.send(numberedBeacon(n)));
    QVERIFY(decode.waitForLines(5));
    QVERIFY(decode.waitForError("cannot be reached"));

    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    QVERIFY(decode.waitForError("publishing to mqtt://127.0.0.1"));
    QVERIFY(QTest::qWaitFor([&] { return subscriber.messages().size() >= 5; }, 30000));

    broker.stop();
    for (int n = 6; n <= 10; ++n)
        QVERIFY(tnc.send(numberedBeacon(n)));
    QVERIFY(decode.waitForLines(10));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    QVERIFY(QTest::qWaitFor([&] { return inOrderAtLeastOnce(subscriber.messages(), decode.lines()); }, 30000));
    QCOMPARE(decode.stop(SIGTERM), 0);
    QCOMPARE(decode.lines().size(), 10);
    // The subscriber may have a line whose acknowledgement was still on its
    // way when the program ended: it waits in the spool, and goes once more
    // with the next run, as QoS 1 allows. Every line is counted one way or
    // the other.
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("published (\\d+), (\\d+) waiting for the MQTT broker"))
            .match(QString::fromLocal8Bit(decode.errors()));
    QVERIFY2(counts.hasMatch(), decode.errors().constData());
    QCOMPARE(counts.captured(1).toInt() + counts.captured(2).toInt(), 10);
    QCOMPARE(qsizetype(ReadMqttSpool(FileBytes(home.dir.filePath(QStringLiteral("data/quendar/mqtt/spool.txt"))))
                           .waiting.size()),
             qsizetype(counts.captured(2).toInt()));
}

// A certificate for localhost made by openssl now, trusted through conf.ini's
// MQTT_CAFILE; the station's password from conf.ini, never the command line.
void TestLiveMqtt::tlsWithPasswordFromConfIni_linesArrive()
{
    MosquittoBroker broker;
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    const QString passwd = QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd"));
    if (openssl.isEmpty() || passwd.isEmpty())
        QSKIP("openssl and mosquitto_passwd are needed (Debian packages openssl, mosquitto)");
    const QString key = broker.filePath(QStringLiteral("key.pem"));
    const QString certificate = broker.filePath(QStringLiteral("certificate.pem"));
    QCOMPARE(QProcess::execute(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                         "-keyout", key, "-out", certificate, "-days", "2", "-subj", "/CN=localhost",
                                         "-addext", "subjectAltName=DNS:localhost"}),
             0);
    const QString passwords = broker.filePath(QStringLiteral("passwords"));
    QCOMPARE(QProcess::execute(passwd, {"-b", "-c", passwords, "station", "s3cret w0rd"}), 0);
    broker.setConfig(QStringLiteral("allow_anonymous false\npassword_file %1/passwords\ncertfile %1/certificate.pem\n"
                                    "keyfile %1/key.pem\npersistence false\nuser root\n"));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    MqttSubscriber subscriber(broker, Topic, KeptSession + QStringList{"--cafile", certificate, "-u", "station", "-P", "s3cret w0rd", "-h", "localhost"});
    QVERIFY(subscriber.start());

    KissTestServer tnc;
    QVERIFY(tnc.listen());
    StationHome home;
    home.writeConfIni("MQTT_PASSWORD = s3cret w0rd\nMQTT_CAFILE = " + certificate.toUtf8() + "\n");
    LiveDecodeProcess decode({"--kiss-tcp", QStringLiteral("127.0.0.1:%1").arg(tnc.port()), "--mqtt",
                              QStringLiteral("mqtts://station@localhost:%1/%2").arg(broker.port()).arg(Topic)},
                             home.environment());
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(numberedBeacon(1) + numberedBeacon(2) + numberedBeacon(3)));
    QVERIFY(decode.waitForLines(3));
    QVERIFY2(QTest::qWaitFor([&] { return subscriber.messages() == decode.lines(); }, 30000), decode.errors().constData());
    QCOMPARE(decode.stop(SIGINT), 0);
    QVERIFY2(decode.errors().contains("publishing to mqtts://station@localhost:"), decode.errors().constData());
    QVERIFY2(!decode.errors().contains("s3cret"), decode.errors().constData());
}

// The disk under the spool fills while the broker is away: the lines it
// could not keep are said once as they go, counted at the end, and the exit
// status says it; the lines before and after are kept.
void TestLiveMqtt::spoolDiskFull_linesNotKeptCounted_exitThree()
{
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("no file system of its own can be mounted here (it takes root)");
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    StationHome home;
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), disk.filePath(QStringLiteral("data")));
    LiveDecodeProcess decode({"--kiss-tcp", QStringLiteral("127.0.0.1:%1").arg(tnc.port()), "--mqtt",
                              QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(MosquittoBroker::reservePort()).arg(Topic)},
                             environment);
    QVERIFY(tnc.waitForConnections(1));
    // Before the disk fills, while it is full (more than the last page the
    // spool had takes), and once there is room again.
    const int full = 4;
    const int room = 44;
    const int last = 46;
    for (int n = 1; n <= last; ++n) {
        if (n == full)
            disk.fill();
        if (n == room) {
            QVERIFY2(decode.waitForError("No space left on device"), decode.errors().constData());
            disk.makeRoom();
        }
        QVERIFY(tnc.send(numberedBeacon(n)));
        QVERIFY(decode.waitForLines(n));
    }
    QCOMPARE(decode.stop(SIGTERM), 3);
    const QString errors = QString::fromLocal8Bit(decode.errors());
    QCOMPARE(errors.count(QLatin1String("No space left on device")), 1);
    // The first lines while it is full may still fit in the spool's last page.
    const QRegularExpressionMatch notKept =
        QRegularExpression(QStringLiteral("lines the MQTT spool could not keep: (\\d+)\n")).match(errors);
    QVERIFY2(notKept.hasMatch(), qPrintable(errors));
    QVERIFY(notKept.captured(1).toInt() >= room - full - 10);
    const qsizetype kept = qsizetype(
        ReadMqttSpool(FileBytes(disk.filePath(QStringLiteral("data/quendar/mqtt/spool.txt")))).waiting.size());
    QVERIFY2(errors.contains(QStringLiteral("published 0, %1 waiting for the MQTT broker").arg(kept)), qPrintable(errors));
    QCOMPARE(kept + notKept.captured(1).toInt(), last);
}

QTEST_GUILESS_MAIN(TestLiveMqtt)
#include "tst_live_mqtt.moc"
