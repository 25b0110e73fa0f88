// quendar-decoder started as a station starts it, receiving from a KISS
// server and submitting to an HTTP server, both inside the test.
#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "mosquitto_broker.h"
#include "mqtt_subscriber.h"
#include "sids_test_server.h"
#include "station_home.h"

#include <QFile>
#include "spool_format.h"
#include "test_files.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using KissBytes::numberedBeacon;
using KissBytes::heardBeacon;

class TestWindowSubmit : public QObject
{
    Q_OBJECT

private slots:
    void kissTcpWithSubmit_beaconsReachTheServer_earlierRunFirst();
    void kissTcpWithMissingLog_saidOnStandardError();
    void sourceInConfIniNoCallSign_refusedBeforeAnyWindow();
    void stopSignal_exitZero_waitingFramesKept_data();
    void stopSignal_exitZero_waitingFramesKept();
    void kissTcpWithMqtt_linesReachTheBroker();
};

// The first window leaves a frame in the spool (the server hangs) and is
// killed; the second sends it before the beacons it receives itself.
void TestWindowSubmit::kissTcpWithSubmit_beaconsReachTheServer_earlierRunFirst()
{
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({SidsTestServer::Answer::Hang});
    StationHome home;
    const QStringList arguments = QStringList{"-platform", "offscreen", "--kiss-tcp",
                                              QStringLiteral("127.0.0.1:%1").arg(tnc.port())}
                                  + submitTo(server);
    {
        QProcess window;
        window.setProcessEnvironment(home.environment());
        window.start(QStringLiteral(QUENDAR_DECODER), arguments);
        QVERIFY(tnc.waitForConnections(1));
        QVERIFY(tnc.send(numberedBeacon(1)));
        QVERIFY(server.waitForRequests(1));
        window.kill();
        QVERIFY(window.waitForFinished(10000));
    }
    QProcess window;
    window.setProcessEnvironment(home.environment());
    window.start(QStringLiteral(QUENDAR_DECODER), arguments);
    QVERIFY(tnc.waitForConnections(2));
    QVERIFY(tnc.send(numberedBeacon(2) + numberedBeacon(3)));
    QVERIFY(server.waitForRequests(4));
    window.kill();
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(server.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(1), heardBeacon(2), heardBeacon(3)}));
    QCOMPARE(SidsTestServer::field(server.requests().last().body, "source"), QByteArray("N0CALL"));
    QVERIFY2(window.readAllStandardError().contains("1 frame of an earlier run is waiting"), "said once");
}

// A log of the command line that cannot be opened is said, though live
// reception starts right after it and owns the status line.
void TestWindowSubmit::kissTcpWithMissingLog_saidOnStandardError()
{
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    StationHome home;
    const QString missing = home.dir.filePath(QStringLiteral("missing.kss"));
    QProcess window;
    window.setProcessEnvironment(home.environment());
    window.start(QStringLiteral(QUENDAR_DECODER), {"-platform", "offscreen", "--kiss-tcp",
                                                    QStringLiteral("127.0.0.1:%1").arg(tnc.port()), missing});
    QVERIFY(tnc.waitForConnections(1));
    QByteArray errors;
    const bool said = QTest::qWaitFor(
        [&] {
            errors += window.readAllStandardError();
            return errors.contains(QFile::encodeName(missing) + " cannot be opened");
        },
        10000);
    window.kill();
    QVERIFY(window.waitForFinished(10000));
    QVERIFY2(said, errors.constData());
}

// A satellite the station believes it named but did not: refused as a bad
// --source is, before a window opens.
void TestWindowSubmit::sourceInConfIniNoCallSign_refusedBeforeAnyWindow()
{
    StationHome home;
    home.writeConfIni("SOURCE = not a call\n");
    QProcess window;
    window.setProcessEnvironment(home.environment());
    window.start(QStringLiteral(QUENDAR_DECODER), {"-platform", "offscreen", "--kiss-tcp", "1"});
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitCode(), 2);
    const QByteArray errors = window.readAllStandardError();
    QVERIFY2(errors.contains("conf.ini: SOURCE = not a call is no call sign"), errors.constData());
}

void TestWindowSubmit::stopSignal_exitZero_waitingFramesKept_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGINT") << SIGINT;
}

// A logout or a service manager ends the window with SIGTERM: it ends as
// Exit does, with status 0, and the frames the server has not taken stay.
void TestWindowSubmit::stopSignal_exitZero_waitingFramesKept()
{
    QFETCH(int, signal);
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::Hang);
    StationHome home;
    QProcess window;
    window.setProcessEnvironment(home.environment());
    window.start(QStringLiteral(QUENDAR_DECODER), QStringList{"-platform", "offscreen", "--kiss-tcp",
                                                              QStringLiteral("127.0.0.1:%1").arg(tnc.port())}
                                                      + submitTo(server));
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(numberedBeacon(1) + numberedBeacon(2)));
    QVERIFY(server.waitForRequests(1));
    QVERIFY(QTest::qWaitFor([&] { return ReadSpool(FileBytes(home.spoolPath())).waiting.size() == 2; }, 10000));
    ::kill(pid_t(window.processId()), signal);
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    QCOMPARE(ReadSpool(FileBytes(home.spoolPath())).waiting.size(), 2);
}

// The window publishes what it receives as the batch program prints it.
void TestWindowSubmit::kissTcpWithMqtt_linesReachTheBroker()
{
    MosquittoBroker broker;
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    MqttSubscriber subscriber(broker, QStringLiteral("station/beacons"));
    QVERIFY(subscriber.start());
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    StationHome home;
    QProcess window;
    window.setProcessEnvironment(home.environment());
    window.start(QStringLiteral(QUENDAR_DECODER),
                 {"-platform", "offscreen", "--kiss-tcp", QStringLiteral("127.0.0.1:%1").arg(tnc.port()), "--mqtt",
                  QStringLiteral("mqtt://127.0.0.1:%1/station/beacons").arg(broker.port())});
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(numberedBeacon(1) + numberedBeacon(2)));
    QVERIFY(QTest::qWaitFor([&] { return subscriber.messages().size() == 2; }, 10000));
    QVERIFY(subscriber.messages()[0].startsWith("{\"slot\":1,") && subscriber.messages()[1].startsWith("{\"slot\":2,"));
    ::kill(pid_t(window.processId()), SIGTERM);
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestWindowSubmit)
#include "tst_window_submit.moc"
