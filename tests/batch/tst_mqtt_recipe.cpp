#include "decode_listing.h"
#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "mosquitto_broker.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The user guide's recipe for a team's own pipeline, run for real: the live
// program's JSON lines piped into mosquitto_pub -l, read back from a
// Mosquitto broker on loopback by mosquitto_sub.
class TestMqttRecipe : public QObject
{
    Q_OBJECT

private slots:
    void liveLines_publishedLineByLine_receivedBySubscriber();
};

namespace {
constexpr char Topic[] = "quendar/beacons";
constexpr char ProbeTopic[] = "quendar/probe";

// Each beacon under a binary stamp of its own, so that its line does not
// depend on when it arrived.
QByteArray stream()
{
    QByteArray bytes;
    for (int i = 1; i <= 3; ++i)
        bytes += KissBytes::binaryStamp(1710064383000 + 1000 * quint64(i))
                 + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 37, quint8(i)));
    return bytes;
}

// mosquitto_sub -v prints "TOPIC MESSAGE" a line.
QByteArrayList messagesOn(const QByteArray &subOutput, const QByteArray &topic)
{
    QByteArrayList messages;
    for (const QByteArray &line : subOutput.split('\n')) {
        if (line.startsWith(topic + ' '))
            messages << line.mid(topic.size() + 1);
    }
    return messages;
}
}

void TestMqttRecipe::liveLines_publishedLineByLine_receivedBySubscriber()
{
    MosquittoBroker broker;
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    const QStringList to{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(broker.port()), QStringLiteral("-q"), QStringLiteral("1")};

    QProcess sub;
    QByteArray received;
    connect(&sub, &QProcess::readyReadStandardOutput, &sub, [&] { received += sub.readAllStandardOutput(); });
    sub.start(broker.subProgram(), to + QStringList{QStringLiteral("-v"), QStringLiteral("-t"), QLatin1String(Topic),
                                                    QStringLiteral("-t"), QLatin1String(ProbeTopic)});
    QVERIFY(sub.waitForStarted());
    // The subscription is in place once a probe comes back through it.
    QVERIFY(QTest::qWaitFor(
        [&] {
            QProcess::execute(broker.pubProgram(),
                              to + QStringList{QStringLiteral("-t"), QLatin1String(ProbeTopic), QStringLiteral("-m"),
                                               QStringLiteral("ready")});
            return QTest::qWaitFor([&] { return !messagesOn(received, ProbeTopic).isEmpty(); }, 500);
        },
        20000));

    KissTestServer server;
    QVERIFY(server.listen());
    QProcess decode;
    QProcess pub;
    decode.setStandardOutputProcess(&pub);
    pub.setProcessChannelMode(QProcess::ForwardedChannels);
    pub.start(broker.pubProgram(), to + QStringList{QStringLiteral("-t"), QLatin1String(Topic), QStringLiteral("-l")});
    decode.start(QStringLiteral(QUENDAR_DECODE),
                 {QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(server.port())});
    QVERIFY(pub.waitForStarted());
    QVERIFY(decode.waitForStarted());
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(stream()));

    QVERIFY2(QTest::qWaitFor([&] { return messagesOn(received, Topic).size() >= 3; }, 30000), received.constData());

    // The same lines as the listing of a log holding the same bytes.
    QTemporaryDir dir;
    QFile log(dir.filePath(QStringLiteral("stream.kss")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(stream());
    log.close();
    const QByteArrayList expected = DecodeListing(log.fileName());
    QCOMPARE(expected.size(), 3);
    QCOMPARE(messagesOn(received, Topic), expected);

    // The end of the live program ends the publisher: its input is closed.
    ::kill(pid_t(decode.processId()), SIGINT);
    QVERIFY(decode.waitForFinished(30000));
    QCOMPARE(decode.exitCode(), 0);
    QVERIFY(pub.waitForFinished(30000));
    QCOMPARE(pub.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pub.exitCode(), 0);
    sub.terminate();
    sub.waitForFinished(10000);
    broker.stop();
}

QTEST_GUILESS_MAIN(TestMqttRecipe)
#include "tst_mqtt_recipe.moc"
