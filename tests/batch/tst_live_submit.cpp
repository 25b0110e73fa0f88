#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "live_decode_process.h"
#include "sids_test_server.h"
#include "station_home.h"

#include "spool_format.h"
#include "test_files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTest>

#include <csignal>

using KissBytes::numberedBeacon;
using KissBytes::heardBeacon;

// quendar-decode --kiss-tcp --submit: the beacons received live go to an
// HTTP server in the test, while the lines go on whatever the server does;
// retries, a kill -9 and the restart after it, the station incomplete.
class TestLiveSubmit : public QObject
{
    Q_OBJECT

private slots:
    void beaconsReceived_submittedInOrderWithTheirFields_countsThrottled();
    void serverFailsOrRefuses_retriedOrSetAside_saidOnce_data();
    void serverFailsOrRefuses_retriedOrSetAside_saidOnce();
    void serverNeverAnswers_linesNotHeldUp();
    void killed_restartSendsWhatWasSpooled_oneAgainAtMost();
    void spoolHeldByAnotherProgram_exitThreeBeforeConnecting();
};

namespace {
QByteArrayList heardRange(int first, int last)
{
    QByteArrayList list;
    for (int n = first; n <= last; ++n)
        list << heardBeacon(n);
    return list;
}

QStringList liveFrom(const KissTestServer &tnc, const SidsTestServer &server, const QStringList &more = {})
{
    return QStringList{"--kiss-tcp", QStringLiteral("127.0.0.1:%1").arg(tnc.port())} + submitTo(server, more);
}

}

// A burst of beacons, one of them from another station, under a binary
// stamp: each of N0CALL's goes in the order received, with the station and
// its reception time; the counts are said when they change, but not once
// per beacon.
void TestLiveSubmit::beaconsReceived_submittedInOrderWithTheirFields_countsThrottled()
{
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    SidsTestServer server;
    QVERIFY(server.listen());
    StationHome home;
    QElapsedTimer running;
    running.start();
    LiveDecodeProcess decode(liveFrom(tnc, server, {"--source", "N0CALL"}), home.environment());
    QVERIFY(tnc.waitForConnections(1));
    const QByteArray other = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 8, 'D' << 1));
    QByteArray burst = KissBytes::binaryStamp(1498046400250) + numberedBeacon(1) + other;
    for (int n = 2; n <= 100; ++n)
        burst += numberedBeacon(n);
    QVERIFY(tnc.send(burst));
    QVERIFY(server.waitForRequests(100));
    QVERIFY(decode.waitForError("submitted 100, 0 waiting, 0 set aside"));
    QCOMPARE(decode.stop(SIGTERM), 0);
    const qint64 seconds = running.elapsed() / 1000;

    QCOMPARE(server.frames(), heardRange(1, 100));
    QCOMPARE(decode.lines().size(), 100);
    const QByteArray first = server.requests().first().body;
    QCOMPARE(SidsTestServer::field(first, "noradID"), QByteArray("99999"));
    QCOMPARE(SidsTestServer::field(first, "source"), QByteArray("N0CALL"));
    QCOMPARE(SidsTestServer::field(first, "latitude"), QByteArray("48.1N"));
    QCOMPARE(SidsTestServer::field(first, "longitude"), QByteArray("11.5W"));
    // Dated by the stamp right before it, as UTC: the test runs in Asia/Tokyo.
    QCOMPARE(SidsTestServer::field(first, "timestamp"), QByteArray("2017-06-21T12:00:00.250Z"));
    // Said at most every two seconds while running, and once at the end.
    const qsizetype countLines = decode.errors().count("quendar-decode: submitted ");
    QVERIFY2(countLines >= 2 && countLines <= seconds / 2 + 2, decode.errors().constData());
    QVERIFY2(decode.errors().endsWith("submitted 100, 0 waiting, 0 set aside\n"), decode.errors().constData());
    QCOMPARE(ReadSpool(FileBytes(home.spoolPath())).waiting.size(), 0);
}

void TestLiveSubmit::serverFailsOrRefuses_retriedOrSetAside_saidOnce_data()
{
    QTest::addColumn<QList<SidsTestServer::Answer>>("answers");   // then 201
    QTest::addColumn<QByteArrayList>("frames");                    // as the server got them
    QTest::addColumn<QByteArray>("said");                          // once
    QTest::addColumn<QByteArray>("counts");                        // at the end
    using Answer = SidsTestServer::Answer;
    // The same frame again after a wait, and the ones behind it in order.
    QTest::addRow("500 twice") << QList<Answer>{Answer::ServerError, Answer::ServerError}
                               << QByteArrayList{heardBeacon(1), heardBeacon(1), heardBeacon(1), heardBeacon(2), heardBeacon(3)}
                               << QByteArray("failed (HTTP 500") << QByteArray("submitted 3, 0 waiting, 0 set aside");
    // Not sent again: set aside, and the next one goes.
    QTest::addRow("400 for the second") << QList<Answer>{Answer::Created, Answer::BadRequest}
                                        << QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3)}
                                        << QByteArray("refused and set aside (HTTP 400")
                                        << QByteArray("submitted 2, 0 waiting, 1 set aside");
}

void TestLiveSubmit::serverFailsOrRefuses_retriedOrSetAside_saidOnce()
{
    QFETCH(QList<SidsTestServer::Answer>, answers);
    QFETCH(QByteArrayList, frames);
    QFETCH(QByteArray, said);
    QFETCH(QByteArray, counts);
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith(answers);
    StationHome home;
    LiveDecodeProcess decode(liveFrom(tnc, server), home.environment());
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(numberedBeacon(1) + numberedBeacon(2) + numberedBeacon(3)));
    QVERIFY(decode.waitForLines(3));
    QVERIFY(server.waitForRequests(frames.size()));
    QVERIFY(decode.waitForError(counts));
    QCOMPARE(decode.stop(SIGINT), 0);
    QCOMPARE(server.frames(), frames);
    QCOMPARE(decode.errors().count(said), 1);
    // The last counts said are those at the end.
    const QByteArray errors = decode.errors();
    const qsizetype last = errors.lastIndexOf("quendar-decode: submitted ");
    QCOMPARE(errors.mid(last + 16, counts.size() + 1), counts + '\n');
}

// The first request hangs: the beacons after it are printed all the same,
// and wait in the spool, where a stop leaves them.
void TestLiveSubmit::serverNeverAnswers_linesNotHeldUp()
{
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::Hang);
    StationHome home;
    LiveDecodeProcess decode(liveFrom(tnc, server), home.environment());
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(numberedBeacon(1)));
    QVERIFY(server.waitForRequests(1));
    for (int n = 2; n <= 20; ++n)
        QVERIFY(tnc.send(numberedBeacon(n)));
    QVERIFY(decode.waitForLines(20));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(decode.stop(SIGTERM), 0);
    QVERIFY2(decode.errors().contains("submitted 0, 20 waiting, 0 set aside"), decode.errors().constData());
    QVERIFY2(decode.errors().contains("the waiting frames stay in"), decode.errors().constData());
    QCOMPARE(ReadSpool(FileBytes(home.spoolPath())).waiting.size(), 20);
}

// A kill -9 while the third frame's answer is awaited: the next run sends
// what was spooled, the cut-off one again and none the server took.
void TestLiveSubmit::killed_restartSendsWhatWasSpooled_oneAgainAtMost()
{
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({SidsTestServer::Answer::Created, SidsTestServer::Answer::Created});
    server.answerAlways(SidsTestServer::Answer::Hang);
    StationHome home;
    {
        LiveDecodeProcess decode(liveFrom(tnc, server), home.environment());
        QVERIFY(tnc.waitForConnections(1));
        for (int n = 1; n <= 10; ++n)
            QVERIFY(tnc.send(numberedBeacon(n)));
        QVERIFY(decode.waitForLines(10));
        QVERIFY(server.waitForRequests(3));
        QVERIFY(QTest::qWaitFor([&] { return ReadSpool(FileBytes(home.spoolPath())).waiting.size() == 8; }, 30000));
        QCOMPARE(decode.stop(SIGKILL), -1);
    }
    QCOMPARE(server.frames(), heardRange(1, 3));

    server.answerAlways(SidsTestServer::Answer::Created);
    LiveDecodeProcess again(liveFrom(tnc, server), home.environment());
    QVERIFY(again.waitForError("8 frames of an earlier run are waiting"));
    QVERIFY(server.waitForRequests(11));
    QVERIFY(again.waitForError("submitted 8, 0 waiting, 0 set aside"));
    QCOMPARE(again.stop(SIGTERM), 0);
    QCOMPARE(server.frames(), heardRange(1, 3) + heardRange(3, 10));
}

void TestLiveSubmit::spoolHeldByAnotherProgram_exitThreeBeforeConnecting()
{
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    SidsTestServer server;
    QVERIFY(server.listen());
    StationHome home;
    QVERIFY(QDir().mkpath(QFileInfo(home.spoolPath()).path()));
    QLockFile holder(QFileInfo(home.spoolPath()).path() + QLatin1String("/spool.lock"));
    QVERIFY(holder.tryLock(0));
    LiveDecodeProcess decode(liveFrom(tnc, server), home.environment());
    QCOMPARE(decode.waitForExit(), 3);
    QVERIFY2(decode.errors().contains("another program is using it"), decode.errors().constData());
    QCOMPARE(tnc.connectionCount(), 0);
}

QTEST_GUILESS_MAIN(TestLiveSubmit)
#include "tst_live_submit.moc"
