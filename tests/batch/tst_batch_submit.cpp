/*
 * Starts quendar-decode --submit as a child through LiveDecodeProcess against a SidsTestServer in
 * the test. It then checks the frames and form fields the server took, the exit status, the counts
 * on stderr, and the spool and set-aside files in the station home. Where a test needs particular
 * answers, it scripts them before the run: answerWith for the next requests, answerAlways for
 * every one after. Several tests run the program two or three times on one home, so the spool left
 * by one run is what the next starts from. Checked statuses: 0 done, 2 bad arguments, 3 spool in
 * use, 4 frames kept, 5 some refused.
 */
#include "kiss_bytes.h"
#include "live_decode_process.h"
#include "sids_test_server.h"
#include "station_home.h"

#include "spool_format.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using KissBytes::numberedBeacon;
using KissBytes::heardBeacon;

// quendar-decode --submit LOG... against an HTTP server in the test: what
// is sent and in which order, the station from options or conf.ini, a
// server away or refusing, and the spool across a kill -9.
class TestBatchSubmit : public QObject
{
    Q_OBJECT

private slots:
    void submitLogs_datedBeaconsOnceInOrder_exitZero();
    void stationFromConfIni_optionsBeforeIt();
    void badArguments_usageWithStatusTwo_data();
    void badArguments_usageWithStatusTwo();
    void serverAway_framesKept_exitFour_nextRunSendsThem();
    void refused_setAside_exitFive();
    void killedWhileSending_restartSendsTheRest_oneAgainAtMost();
    void spoolHeldByAnotherProgram_exitThree();
    void databaseExport_notSubmittedAgain();
    void sameLogsAgain_nothingPostedTwice_countsSaySkipped();
    void afterAnExitFour_sameLogsAgain_onlyTheRestPosted();
    void stopSignal_countsSaid_exitZero_framesKept_data();
    void stopSignal_countsSaid_exitZero_framesKept();
    void redirectOrWrongAddress_framesKept_exitFour_data();
    void redirectOrWrongAddress_framesKept_exitFour();
    void resubmitSetAside_refusedFramesSentAgain();
};

namespace {
// A beacon before any stamp, then three under two stamps.
QByteArray passLog()
{
    // Beacon 9 comes before any stamp, so it has no reception time. Beacons 1 and 2 share the
    // first stamp and beacon 3 has the second.
    return numberedBeacon(9) + KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(1) + numberedBeacon(2)
           + KissBytes::stamp("2017-06-21 12:00:20") + numberedBeacon(3);
}
}

// Only the three dated beacons reach the server, in log order and once each. The undated beacon is
// counted on stderr, stdout stays empty, and the spool ends empty.
void TestBatchSubmit::submitLogs_datedBeaconsOnceInOrder_exitZero()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess decode(submitTo(server, {log}), home.environment());
    QCOMPARE(decode.waitForExit(), 0);

    QCOMPARE(server.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3)}));
    QByteArrayList times;
    for (const SidsTestServer::Request &request : server.requests())
        times << SidsTestServer::field(request.body, "timestamp");
    // Read as UTC: the test runs in Asia/Tokyo.
    QCOMPARE(times, (QByteArrayList{"2017-06-21T12:00:00.000Z", "2017-06-21T12:00:00.000Z", "2017-06-21T12:00:20.000Z"}));
    QVERIFY2(decode.errors().contains("beacons without a reception time are not submitted: 1"), decode.errors().constData());
    QVERIFY2(decode.errors().contains("submitted 3, 0 waiting, 0 set aside"), decode.errors().constData());
    // --submit prints no listing on stdout.
    QCOMPARE(decode.lines().size(), 0);
    // Nothing is left waiting once all three frames were accepted.
    QCOMPARE(ReadSpool(FileBytes(home.spoolPath())).waiting.size(), 0);
}

// conf.ini gives NORAD, call sign, location and URL, and --callsign on the command line wins over
// CALLSIGN.
void TestBatchSubmit::stationFromConfIni_optionsBeforeIt()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    StationHome home;
    home.writeConfIni("NORAD = 12345\nCALLSIGN = DL0XYZ\nLOCATION = -33.9,18.4\nSUBMIT_URL = " + server.url().toUtf8()
                      + "\n");
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess decode({"--submit", "--callsign", "N0CALL", log}, home.environment());
    QCOMPARE(decode.waitForExit(), 0);
    // Three dated beacons mean three POSTs.
    QVERIFY(server.requests().size() == 3);
    const QByteArray body = server.requests().first().body;
    QCOMPARE(SidsTestServer::field(body, "noradID"), QByteArray("12345"));
    QCOMPARE(SidsTestServer::field(body, "source"), QByteArray("N0CALL"));
    // Signed degrees turn into hemisphere letters: -33.9 is sent as 33.9S and 18.4 as 18.4E.
    QCOMPARE(SidsTestServer::field(body, "latitude"), QByteArray("33.9S"));
    QCOMPARE(SidsTestServer::field(body, "longitude"), QByteArray("18.4E"));
}

// Each row gives the arguments and a piece of the reason expected on stderr. Rows whose reason
// ends in "missing" also get the conf.ini hint checked.
void TestBatchSubmit::badArguments_usageWithStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("said");
    QTest::addRow("no call sign, no location") << QStringList{"--submit", "--norad", "99999", "a.kss"}
                                               << QByteArray("--callsign and --location are missing");
    QTest::addRow("station without --submit") << QStringList{"--callsign", "N0CALL", "a.kss"}
                                              << QByteArray("go with --submit");
    QTest::addRow("with --csv") << QStringList{"--submit", "--csv", "a.kss"} << QByteArray("no listing");
    QTest::addRow("with --summary") << QStringList{"--submit", "--summary", "a.kss"} << QByteArray("no listing");
    QTest::addRow("no http URL")
        << QStringList{"--submit", "--norad", "1", "--callsign", "N0CALL", "--location", "1,2", "--submit-url", "ftp://example.org/"}
        << QByteArray("--submit-url takes");
    QTest::addRow("URL without host")
        << QStringList{"--submit", "--norad", "1", "--callsign", "N0CALL", "--location", "1,2", "--submit-url", "https:///x"}
        << QByteArray("--submit-url takes");
    // Live reception with --submit.
    QTest::addRow("live: no call sign, no location") << QStringList{"--kiss-tcp", "8001", "--submit", "--norad", "99999"}
                                               << QByteArray("--callsign and --location are missing");
    QTest::addRow("live serial: no NORAD ID")
        << QStringList{"--kiss-serial", "/dev/null", "--submit", "--callsign", "N0CALL", "--location", "1,2"}
        << QByteArray("--norad is missing");
    QTest::addRow("live: bad location")
        << QStringList{"--kiss-tcp", "8001", "--submit", "--norad", "1", "--callsign", "N0CALL", "--location", "91,0"}
        << QByteArray("--location takes LAT,LON");
    QTest::addRow("live: station without --submit") << QStringList{"--kiss-tcp", "8001", "--callsign", "N0CALL"}
                                              << QByteArray("go with --submit");
}

// Every refusal exits with 2 and writes exactly two lines on stderr.
void TestBatchSubmit::badArguments_usageWithStatusTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, said);
    StationHome home;
    LiveDecodeProcess decode(arguments, home.environment());
    QCOMPARE(decode.waitForExit(), 2);
    QVERIFY2(decode.errors().contains(said), decode.errors().constData());
    // The reason, and one line on where to read on: the help would scroll it away.
    const QList<QByteArray> lines = decode.errors().split('\n');
    // Two lines plus the empty piece after the final newline.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith("quendar-decode: ") && lines[2].isEmpty(), decode.errors().constData());
    QVERIFY2(lines[1].startsWith("Try 'quendar-decode --help'"), decode.errors().constData());
    // conf.ini mends a missing station for every run to come.
    if (said.endsWith("missing")) {
        // The hint names the conf.ini keys that cover the missing options: NORAD for --norad, and
        // CALLSIGN and LOCATION for the other two.
        const QByteArray keys = said.contains("--norad") ? "NORAD" : "CALLSIGN and LOCATION";
        QCOMPARE(lines[1], "Try 'quendar-decode --help', or set " + keys + " in "
                               + QFile::encodeName(home.dir.filePath(QStringLiteral("config/quendar/conf.ini"))) + ".");
    } else {
        QCOMPARE(lines[1], QByteArray("Try 'quendar-decode --help'."));
    }
}

// The server is not there: after a few tries the program gives up, keeps
// the frames and says so; the next --submit, without a log, sends them.
void TestBatchSubmit::serverAway_framesKept_exitFour_nextRunSendsThem()
{
    // Listening once yields a free port. Stopping at once leaves the first run sending to a port
    // where nothing answers.
    SidsTestServer server;
    QVERIFY(server.listen());
    const quint16 port = server.port();
    server.stopListening();
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess first(submitTo(server, {log}), home.environment());
    // Giving up takes several tries, hence the longer wait.
    QCOMPARE(first.waitForExit(60000), 4);
    QVERIFY2(first.errors().contains("submitted 0, 3 waiting, 0 set aside"), first.errors().constData());
    QVERIFY2(first.errors().contains(QDir::toNativeSeparators(home.spoolPath()).toLocal8Bit()), first.errors().constData());
    // The failure is reported once, not once per try.
    QCOMPARE(first.errors().count("failed"), 1);

    // The server listens again on the very port the first run tried.
    QVERIFY(server.listen(port));
    // No log this time: the run only sends what the spool already holds.
    LiveDecodeProcess second(submitTo(server), home.environment());
    QCOMPARE(second.waitForExit(), 0);
    QVERIFY2(second.errors().contains("3 frames of an earlier run are waiting"), second.errors().constData());
    QCOMPARE(server.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3)}));
}

// The second frame gets BadRequest and is set aside. The run still sends the third and ends with
// 5.
void TestBatchSubmit::refused_setAside_exitFive()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({SidsTestServer::Answer::Created, SidsTestServer::Answer::BadRequest});
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess decode(submitTo(server, {log}), home.environment());
    QCOMPARE(decode.waitForExit(), 5);
    QCOMPARE(server.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3)}));
    QCOMPARE(decode.errors().count("refused and set aside"), 1);
    QVERIFY2(decode.errors().contains("submitted 2, 0 waiting, 1 set aside"), decode.errors().constData());
    // The set-aside file keeps the refused frame together with the server's status line.
    QVERIFY(FileBytes(home.setAsidePath()).contains(heardBeacon(2) + " HTTP 400 Bad Request"));
}

// kill -9 while the server holds frame 6 unanswered: the next run sends
// frame 6 again (its answer never came) and the rest, each once, in order.
void TestBatchSubmit::killedWhileSending_restartSendsTheRest_oneAgainAtMost()
{
    // Five requests are answered with Created and every later one is held unanswered. The sixth
    // POST is therefore pending when the process is killed.
    SidsTestServer server;
    QVERIFY(server.listen());
    for (int i = 0; i < 5; ++i)
        server.answerWith({SidsTestServer::Answer::Created});
    server.answerAlways(SidsTestServer::Answer::Hang);
    StationHome home;
    QByteArray bytes = KissBytes::stamp("2017-06-21 12:00:00");
    QByteArrayList all;
    for (int n = 1; n <= 20; ++n) {
        bytes += numberedBeacon(n);
        all << heardBeacon(n);
    }
    const QString log = home.writeLog(QStringLiteral("pass.kss"), bytes);
    {
        LiveDecodeProcess decode(submitTo(server, {log}), home.environment());
        QVERIFY(server.waitForRequests(6));
        // SIGKILL leaves no exit status, so stop() gives -1, and the program could write nothing
        // on its way out.
        QCOMPARE(decode.stop(SIGKILL), -1);
    }
    // Frames 1 to 6 were posted, and frame 6 had no answer.
    QCOMPARE(server.frames(), all.mid(0, 6));

    server.answerAlways(SidsTestServer::Answer::Created);
    LiveDecodeProcess again(submitTo(server), home.environment());
    QCOMPARE(again.waitForExit(), 0);
    // 20 frames less the five answered leaves 15 waiting, frame 6 among them.
    QVERIFY2(again.errors().contains("15 frames of an earlier run are waiting"), again.errors().constData());
    // all.mid(5) starts at frame 6, so frame 6 arrives twice and frames 7 to 20 once each: 6 + 15
    // = 21 requests.
    QCOMPARE(server.frames(), all.mid(0, 6) + all.mid(5));

    LiveDecodeProcess third(submitTo(server), home.environment());
    QCOMPARE(third.waitForExit(), 0);
    // A third run finds nothing waiting and posts nothing, so the count stays at 21.
    QCOMPARE(server.requests().size(), 21);
}

void TestBatchSubmit::spoolHeldByAnotherProgram_exitThree()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    // Every POST hangs, so the first run keeps hold of the spool for the whole test.
    server.answerAlways(SidsTestServer::Answer::Hang);
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess holder(submitTo(server, {log}), home.environment());
    // Waiting for the first request makes sure the holder has the spool before the second run
    // starts.
    QVERIFY(server.waitForRequests(1));
    LiveDecodeProcess second(submitTo(server, {log}), home.environment());
    QCOMPARE(second.waitForExit(), 3);
    QVERIFY2(second.errors().contains("another program is using it"), second.errors().constData());
    // Only the holder's single POST reached the server.
    QCOMPARE(server.requests().size(), 1);
}

// Frames read from the database's own export were heard by other stations:
// submitting them under this station's call sign would file them twice, and
// wrongly.
void TestBatchSubmit::databaseExport_notSubmittedAgain()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    // Beside the log and after it in the load's order, wherever the tests
    // are checked out: a stamp carried from the export would date the
    // log's first beacon.
    QFile fixture(QStringLiteral(SATNOGS_DATA_DIR "/frames-export.csv"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QString export_ = home.writeLog(QStringLiteral("satnogs-export.csv"), fixture.readAll());
    LiveDecodeProcess decode(submitTo(server, {log, export_}), home.environment());
    QCOMPARE(decode.waitForExit(), 0);
    QVERIFY2(decode.errors().contains("beacons of a database export, heard by other stations, are not submitted: "),
             decode.errors().constData());
    // Only the log's three dated beacons are sent; none of the export's.
    QCOMPARE(server.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3)}));
}

// A station's script gives the day's logs again after a change: SatNOGS DB
// would file every POST, so what the server took is not posted again.
void TestBatchSubmit::sameLogsAgain_nothingPostedTwice_countsSaySkipped()
{
    // After a first run sends all three, two more runs with the same log post nothing and count
    // the three as skipped.
    SidsTestServer server;
    QVERIFY(server.listen());
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess first(submitTo(server, {log}), home.environment());
    QCOMPARE(first.waitForExit(), 0);
    // Two repeats show the skipping still holds after a run that itself only skipped.
    for (int run = 2; run <= 3; ++run) {
        LiveDecodeProcess again(submitTo(server, {log}), home.environment());
        QCOMPARE(again.waitForExit(), 0);
        QVERIFY2(again.errors().contains("submitted 0, 0 waiting, 0 set aside, 3 skipped as already submitted"),
                 again.errors().constData());
    }
    QCOMPARE(server.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3)}));
}

// The server went away after two frames; the natural re-run with the same
// logs posts the third once, and neither of the first two.
void TestBatchSubmit::afterAnExitFour_sameLogsAgain_onlyTheRestPosted()
{
    // Two Created answers, then ServerError on every further request, so frame 3 cannot be sent.
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({SidsTestServer::Answer::Created, SidsTestServer::Answer::Created});
    server.answerAlways(SidsTestServer::Answer::ServerError);
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess first(submitTo(server, {log}), home.environment());
    // The retries against ServerError take time before the run gives up with 4.
    QCOMPARE(first.waitForExit(60000), 4);
    QVERIFY2(first.errors().contains("submitted 2, 1 waiting, 0 set aside"), first.errors().constData());

    server.answerAlways(SidsTestServer::Answer::Created);
    // Requests so far, so that the last check looks only at this run's POSTs.
    const qsizetype before = server.requests().size();
    LiveDecodeProcess second(submitTo(server, {log}), home.environment());
    QCOMPARE(second.waitForExit(), 0);
    // Frame 3 is already in the spool from the first run, so reading the log again does not add it
    // a second time.
    QVERIFY2(second.errors().contains("frames already waiting in the spool, not added again: 1"), second.errors().constData());
    QVERIFY2(second.errors().contains("submitted 1, 0 waiting, 0 set aside, 2 skipped as already submitted"),
             second.errors().constData());
    // This run posts frame 3 alone.
    QCOMPARE(server.frames().mid(before), (QByteArrayList{heardBeacon(3)}));
}

void TestBatchSubmit::stopSignal_countsSaid_exitZero_framesKept_data()
{
    // Both stop signals must end the run the same way.
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGINT") << SIGINT;
    QTest::addRow("SIGTERM") << SIGTERM;
}

// Stopped while the server holds the second frame: the counts are said, the
// status is 0, and what waits stays for the next run.
void TestBatchSubmit::stopSignal_countsSaid_exitZero_framesKept()
{
    QFETCH(int, signal);
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({SidsTestServer::Answer::Created});
    // The first POST is answered and the second is held, so the signal comes while a frame is in
    // flight.
    server.answerAlways(SidsTestServer::Answer::Hang);
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess decode(submitTo(server, {log}), home.environment());
    QVERIFY(server.waitForRequests(2));
    // Unlike SIGKILL, these signals let the program finish with status 0 and report its counts.
    QCOMPARE(decode.stop(signal), 0);
    QVERIFY2(decode.errors().contains("submitted 1, 2 waiting, 0 set aside"), decode.errors().constData());
    QVERIFY2(decode.errors().contains("the waiting frames stay in"), decode.errors().constData());
    // Frames 2 and 3 stay in the spool, the held one among them.
    QCOMPARE(ReadSpool(FileBytes(home.spoolPath())).waiting.size(), 2);
}

void TestBatchSubmit::redirectOrWrongAddress_framesKept_exitFour_data()
{
    // Each row gives an answer to every POST and the advice expected on stderr.
    QTest::addColumn<SidsTestServer::Answer>("answer");
    QTest::addColumn<QByteArray>("said");
    // Both redirects name the new path on stderr, to be put into --submit-url.
    QTest::addRow("301") << SidsTestServer::Answer::Moved << QByteArray("/api/telemetry/moved/: set --submit-url to it");
    QTest::addRow("302") << SidsTestServer::Answer::Found << QByteArray("/api/telemetry/moved/: set --submit-url to it");
    QTest::addRow("403") << SidsTestServer::Answer::Forbidden << QByteArray("check the call sign, the account and --submit-url");
    QTest::addRow("404") << SidsTestServer::Answer::NotFound << QByteArray("check --submit-url; every frame is kept");
}

// Waiting mends none of these: the program ends at once with every frame
// kept and says what to set; a run with the address put right sends them.
void TestBatchSubmit::redirectOrWrongAddress_framesKept_exitFour()
{
    QFETCH(SidsTestServer::Answer, answer);
    QFETCH(QByteArray, said);
    SidsTestServer server;
    QVERIFY(server.listen());
    // Every request gets the same answer, so retrying could not help.
    server.answerAlways(answer);
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess decode(submitTo(server, {log}), home.environment());
    QCOMPARE(decode.waitForExit(), 4);
    QVERIFY2(decode.errors().contains(said), decode.errors().constData());
    QVERIFY2(decode.errors().contains("submitted 0, 3 waiting, 0 set aside"), decode.errors().constData());
    // One POST and the run stops: these answers get no retries.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method(), QByteArray("POST"));
    // No set-aside file is written, unlike after a BadRequest answer.
    QVERIFY(!QFile::exists(home.setAsidePath()));

    server.answerAlways(SidsTestServer::Answer::Created);
    LiveDecodeProcess mended(submitTo(server), home.environment());
    QCOMPARE(mended.waitForExit(), 0);
    // mid(1) skips the first run's single POST of frame 1; the mended run then sends all three.
    QCOMPARE(server.frames().mid(1), (QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3)}));
}

void TestBatchSubmit::resubmitSetAside_refusedFramesSentAgain()
{
    // The first run gets frame 2 refused and set aside, ending with 5.
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({SidsTestServer::Answer::Created, SidsTestServer::Answer::BadRequest});
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    LiveDecodeProcess first(submitTo(server, {log}), home.environment());
    QCOMPARE(first.waitForExit(), 5);

    // --resubmit-set-aside puts the set-aside frame back in the queue, and this run sends it.
    LiveDecodeProcess again(submitTo(server, {"--resubmit-set-aside"}), home.environment());
    QCOMPARE(again.waitForExit(), 0);
    QVERIFY2(again.errors().contains("1 frame set aside earlier is back in the queue"), again.errors().constData());
    QVERIFY2(again.errors().contains("submitted 1, 0 waiting, 0 set aside"), again.errors().constData());
    // Frame 2 appears a second time, at the end.
    QCOMPARE(server.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(2), heardBeacon(3), heardBeacon(2)}));
    // The set-aside file is left empty once its frame has been accepted.
    QCOMPARE(FileBytes(home.setAsidePath()), QByteArray());
}

QTEST_GUILESS_MAIN(TestBatchSubmit)
#include "tst_batch_submit.moc"
