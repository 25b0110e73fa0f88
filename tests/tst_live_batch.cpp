/*
 * Runs the batch program live through LiveDecodeProcess against a KissTestServer on loopback. Each
 * test starts the server, points --kiss-tcp at it, waits for the connection, sends framed beacons
 * and waits for printed JSON lines. It then ends the program with a signal and checks its exit
 * status and standard error. Recordings made with --record land in a temporary folder, in the file
 * for the current UTC day, and are read back with DecodeListing or as raw bytes.
 */
#include "decode_listing.h"
#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "live_decode_process.h"

#include "stream_recorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestLiveBatch : public QObject
{
    Q_OBJECT

private slots:
    void beaconsPrintedAsTheyArrive_recordingReadsBackTheSame();
    void stopSignal_exitsZero_frameInHandNotRecorded_data();
    void stopSignal_exitsZero_frameInHandNotRecorded();
    void lostConnection_saidOnce_retried_storeKept();
    void existingRecording_appendedTo();
    void unwritableRecordDir_exitsOneBeforeConnecting();
    void quietServer_costsNoCpu();
    void badArguments_usageWithStatusTwo_data();
    void badArguments_usageWithStatusTwo();
};

namespace {
// Byte 37 of the beacon is set to n, so that the beacons of one test differ.
QByteArray beacon(int n)
{
    return KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 37, quint8(n)));
}

QString address(const KissTestServer &server)
{
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

// The file the program records into at this moment. It moves on at the UTC day change, which
// existingRecording_appendedTo checks for.
QString todaysRecording(const QTemporaryDir &dir)
{
    return StreamRecorder::logPath(dir.path(), QDateTime::currentMSecsSinceEpoch());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// Processor time the process has used, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    // Reads Linux's per-process stat file; -1 when it cannot be opened.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses.
    const QByteArrayList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Counted from there, field 0 is the state, and fields 11 and 12 are utime and stime, user and
    // system time. A missing field reads as 0.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}
}

// Each line is out before the next frame is sent: flushed line by line.
void TestLiveBatch::beaconsPrintedAsTheyArrive_recordingReadsBackTheSame()
{
    QTemporaryDir dir;
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), dir.path()});
    QVERIFY(server.waitForConnections(1));

    // The third piece is a lone FEND followed by 70000 bytes of 'x', a frame over 65536 bytes.
    // That frame is dropped and counted, yet beacon 3 after it is still listed. The second piece
    // has a binary stamp that dates its beacon.
    const QList<QByteArray> stream = {beacon(1), KissBytes::binaryStamp(1687350896789) + beacon(2),
                                      QByteArray(1, char(0xC0)) + QByteArray(70000, 'x') + beacon(3)};
    // Each piece is sent only once the previous line is out, so a line held back in a buffer would
    // time out here.
    for (int i = 0; i < stream.size(); ++i) {
        QVERIFY(server.send(stream[i]));
        QVERIFY2(decode.waitForLines(i + 1), decode.errors().constData());
    }
    const QByteArrayList lines = decode.lines();
    QVERIFY(lines[0].startsWith("{\"slot\":1,\"address\":\"CQ     -> N0CALL\",\"rx_time\":\"20"));
    QVERIFY(lines[1].startsWith("{\"slot\":2,\"address\":\"CQ     -> N0CALL\",\"rx_time\":\"2023-06-21 12:34:56\""));
    QVERIFY(lines[2].startsWith("{\"slot\":3,"));

    QCOMPARE(decode.stop(SIGINT), 0);
    QVERIFY2(decode.errors().contains("frames longer than 65536 bytes dropped: 1"), decode.errors().constData());
    QCOMPARE(DecodeListing(todaysRecording(dir)), lines);
}

void TestLiveBatch::stopSignal_exitsZero_frameInHandNotRecorded_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGINT") << int(SIGINT);
    QTest::addRow("SIGTERM") << int(SIGTERM);
}

void TestLiveBatch::stopSignal_exitsZero_frameInHandNotRecorded()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), dir.path()});
    QVERIFY(server.waitForConnections(1));
    // Only the first 20 bytes of beacon 2 go out, so the signal arrives mid-frame.
    QVERIFY(server.send(beacon(1) + beacon(2).left(20)));
    QVERIFY(decode.waitForLines(1));

    QCOMPARE(decode.stop(signal), 0);
    QCOMPARE(decode.lines().size(), 1);
    const QByteArray recording = fileBytes(todaysRecording(dir));
    QVERIFY(recording.endsWith(beacon(1)));
    // Nothing of the unfinished beacon 2 reaches the file.
    QCOMPARE(recording.count(char(0xC0)), 4);   // one stamp and one beacon
}

// Gone, then refused, then back: said once; the slots go on.
void TestLiveBatch::lostConnection_saidOnce_retried_storeKept()
{
    KissTestServer server;
    QVERIFY(server.listen());
    const quint16 port = server.port();
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server)});
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(beacon(1)));
    QVERIFY(decode.waitForLines(1));

    // With the listener closed before the client is dropped, the program's first retry is refused
    // instead of accepted.
    server.stopListening();
    server.dropClient();
    QVERIFY(decode.waitForError("connection to 127.0.0.1:" + QByteArray::number(port) + " lost"));
    QTest::qWait(1500);   // the first try again, a second after the loss, is refused
    QVERIFY(decode.isRunning());
    // Listening again on the same port, so a later retry gets through as the server's second
    // connection.
    QVERIFY(server.listen(port));
    QVERIFY(server.waitForConnections(2));
    QVERIFY(server.send(beacon(2)));
    QVERIFY(decode.waitForLines(2));

    QVERIFY(decode.lines()[1].startsWith("{\"slot\":2,"));
    QCOMPARE(decode.errors().count("lost"), 1);
    // Refused retries after the loss are not reported again.
    QCOMPARE(decode.errors().count("no connection"), 0);
    QCOMPARE(decode.stop(SIGTERM), 0);
}

void TestLiveBatch::existingRecording_appendedTo()
{
    QTemporaryDir dir;
    const QString path = todaysRecording(dir);
    // The file already holds a stamp and beacon from earlier, and the program must add after them.
    const QByteArray earlier = KissBytes::stamp("2017-06-21 12:00:00") + beacon(7);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();

    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), dir.path()});
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(beacon(1)));
    QVERIFY(decode.waitForLines(1));
    QCOMPARE(decode.stop(SIGINT), 0);
    // If the UTC day changed meanwhile, the program wrote to another file and the checks below
    // would not apply.
    if (todaysRecording(dir) != path)
        QSKIP("the day changed during the test");

    const QByteArray recording = fileBytes(path);
    QVERIFY(recording.startsWith(earlier));
    QVERIFY(recording.endsWith(beacon(1)));
}

void TestLiveBatch::unwritableRecordDir_exitsOneBeforeConnecting()
{
    QTemporaryDir dir;
    const QString notADirectory = dir.filePath(QStringLiteral("plain-file"));
    QFile file(notADirectory);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), notADirectory});
    QCOMPARE(decode.waitForExit(), 1);
    QVERIFY2(decode.errors().contains(QDir::toNativeSeparators(notADirectory).toLocal8Bit()),
             decode.errors().constData());
    // Lets the server's event loop take any connection still pending, so one that did happen would
    // be counted.
    QTest::qWait(0);
    QCOMPARE(server.connectionCount(), 0);
}

// Connected and waiting: the program sleeps until bytes come.
void TestLiveBatch::quietServer_costsNoCpu()
{
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server)});
    QVERIFY(server.waitForConnections(1));
    // The connection message is also awaited, so measuring starts after the program has finished
    // setting up.
    QVERIFY(decode.waitForError("connected to"));
    const qint64 before = cpuTicks(decode.pid());
    QTest::qWait(2000);
    const qint64 after = cpuTicks(decode.pid());
    QVERIFY(before >= 0);
    // A tick is 10 ms: polling would take many; sleeping takes none, or one
    // that happened to be counted then.
    QVERIFY2(after - before <= 2, qPrintable(QStringLiteral("%1 ticks").arg(after - before)));
    QCOMPARE(decode.stop(SIGINT), 0);
}

void TestLiveBatch::badArguments_usageWithStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row is a wrong command line: no port, port 0, an IPv6 address without brackets,
    // --record without --kiss-tcp, or a live source mixed with a log, --csv or --frames.
    QTest::addRow("no port") << QStringList{"--kiss-tcp", "localhost:"};
    QTest::addRow("port 0") << QStringList{"--kiss-tcp", "0"};
    QTest::addRow("IPv6 without brackets") << QStringList{"--kiss-tcp", "::1:8001"};
    QTest::addRow("--record alone") << QStringList{"--record", "/tmp"};
    QTest::addRow("with a log") << QStringList{"--kiss-tcp", "8001", "a.kss"};
    QTest::addRow("with --csv") << QStringList{"--kiss-tcp", "8001", "--csv"};
    QTest::addRow("with --frames") << QStringList{"--kiss-tcp", "8001", "--frames"};
}

void TestLiveBatch::badArguments_usageWithStatusTwo()
{
    QFETCH(QStringList, arguments);
    LiveDecodeProcess decode(arguments);
    QCOMPARE(decode.waitForExit(), 2);
    QVERIFY(decode.errors().contains("Usage:"));
}

QTEST_GUILESS_MAIN(TestLiveBatch)
#include "tst_live_batch.moc"
