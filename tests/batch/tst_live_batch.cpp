/*
 * Runs the quendar-decode program (QUENDAR_DECODE) as a child process against a local KISS TCP
 * test server, or a socat pseudo-terminal standing in for a serial TNC. The tests check what it
 * prints on standard output, what it says on standard error, its exit status and the day file it
 * records. Most tests start the server, start the program, wait for the connection, send KISS
 * bytes and wait for a number of printed lines. They then stop the program with a signal and
 * compare its output, errors and recording. A few tests run the program with QProcess directly,
 * for log files, /dev/full or another user.
 */
#include "decode_listing.h"
#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "live_decode_process.h"
#include "socat_pty.h"
#include "station_home.h"

#include "stream_recorder.h"
#include "test_files.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using KissBytes::numberedBeacon;

// Each test slot ending in _data supplies rows for the slot of the same name without the suffix,
// which Qt Test runs once for each row.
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
    void stalledReader_receptionGoesOn_linesDroppedAndSaid_stopAtOnce();
    void readerGone_withRecording_goesOn_data();
    void readerGone_withRecording_goesOn();
    void standardOutputFull_reasonAndStatusThree_data();
    void standardOutputFull_reasonAndStatusThree();
    void missingRecordDir_made();
    void neverConnected_noDayFile();
    void sourceFilter_countsOnlyItsDataFrames();
    void satelliteFromConfIni_unlessSourceGiven_mixedSendersSaid_data();
    void satelliteFromConfIni_unlessSourceGiven_mixedSendersSaid();
    void serialTnc_printedRecorded_unpluggedSaidOnceAndBack();
    void serialDeviceDenied_saidInWordsOfTheGroup();
    void badArguments_usageWithStatusTwo_data();
    void badArguments_usageWithStatusTwo();
};

namespace {
QString address(const KissTestServer &server)
{
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

QString todaysRecording(const QTemporaryDir &dir)
{
    // The day file the program records to in dir, as StreamRecorder::logPath computes it for the
    // current time; a test that spans a change of day may compute a different path before and
    // after.
    return StreamRecorder::logPath(dir.path(), QDateTime::currentMSecsSinceEpoch());
}


// Processor time the process has used, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Returns -1 when the stat file cannot be opened, e.g. once the process has gone; the CPU test
    // checks for this.
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses.
    const QByteArrayList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Counting from the state field as index 0, indices 11 and 12 are utime and stime, the 14th
    // and 15th fields in proc(5); a missing field reads as 0.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}
}

// Beacons 0 to count - 1, with a frame between them that is none.
QByteArray manyBeacons(int count)
{
    QByteArray bytes;
    // A count of 0 gives an empty stream.
    for (int i = 0; i < count; ++i)
        bytes += numberedBeacon(i);
    return bytes;
}

int beaconsRecorded(const QString &path)
{
    // Counts bytes 1 to 20 of beacon 0; the tests compare this count with the number of beacons
    // sent, so this slice is taken as common to every numbered beacon.
    return int(FileBytes(path).count(numberedBeacon(0).mid(1, 20)));
}

// Each line is out before the next frame is sent: flushed line by line.
void TestLiveBatch::beaconsPrintedAsTheyArrive_recordingReadsBackTheSame()
{
    QTemporaryDir dir;
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), dir.path()});
    QVERIFY(server.waitForConnections(1));

    const QList<QByteArray> stream = {numberedBeacon(1), KissBytes::binaryStamp(1687350896789) + numberedBeacon(2),
                                      QByteArray(1, char(0xC0)) + QByteArray(70000, 'x') + numberedBeacon(3)};
    // The next send waits until i + 1 lines are out, so a line held back in a buffer would time
    // out here.
    for (int i = 0; i < stream.size(); ++i) {
        QVERIFY(server.send(stream[i]));
        QVERIFY2(decode.waitForLines(i + 1), decode.errors().constData());
    }
    const QByteArrayList lines = decode.lines();
    // Beacon 1 has no stamp before it, so only the start of its reception time is checked.
    QVERIFY(lines[0].startsWith("{\"slot\":1,\"address\":\"CQ     -> N0CALL\",\"rx_time\":\"20"));
    QVERIFY(lines[1].startsWith("{\"slot\":2,\"address\":\"CQ     -> N0CALL\",\"rx_time\":\"2023-06-21 12:34:56\""));
    QVERIFY(lines[2].startsWith("{\"slot\":3,"));

    // The count of dropped long frames is looked for in standard error only after the stop.
    QCOMPARE(decode.stop(SIGINT), 0);
    QVERIFY2(decode.errors().contains("frames longer than 65536 bytes dropped: 1"), decode.errors().constData());
    // Decoding the recording again gives exactly the printed lines, so nothing was recorded that
    // was not printed.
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
    // Beacon 1 in full and the first 20 bytes of beacon 2, so a frame is still incomplete when the
    // signal comes.
    QVERIFY(server.send(numberedBeacon(1) + numberedBeacon(2).left(20)));
    QVERIFY(decode.waitForLines(1));

    QCOMPARE(decode.stop(signal), 0);
    QCOMPARE(decode.lines().size(), 1);
    const QByteArray recording = FileBytes(todaysRecording(dir));
    // The recording ends with beacon 1, so no byte of the partial beacon 2 was written.
    QVERIFY(recording.endsWith(numberedBeacon(1)));
    QCOMPARE(recording.count(char(0xC0)), 4);   // one stamp and one beacon
}

// Gone, then refused, then back: said once; the slots go on.
void TestLiveBatch::lostConnection_saidOnce_retried_storeKept()
{
    KissTestServer server;
    QVERIFY(server.listen());
    // Kept so that the server can listen on the same port again after it stops.
    const quint16 port = server.port();
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server)});
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(numberedBeacon(1)));
    QVERIFY(decode.waitForLines(1));

    // Listening stops before the client is dropped, so the program's first retry is refused
    // instead of reconnecting at once.
    server.stopListening();
    server.dropClient();
    QVERIFY(decode.waitForError("connection to 127.0.0.1:" + QByteArray::number(port) + " lost"));
    QTest::qWait(1500);   // the first try again, a second after the loss, is refused
    QVERIFY(decode.isRunning());
    QVERIFY(server.listen(port));
    // The count includes the first connection, so 2 means the program connected again.
    QVERIFY(server.waitForConnections(2));
    QVERIFY(server.send(numberedBeacon(2)));
    QVERIFY(decode.waitForLines(2));

    QVERIFY(decode.lines()[1].startsWith("{\"slot\":2,"));
    // A refused retry after the loss adds no message: the loss is said once and "no connection"
    // never appears.
    QCOMPARE(decode.errors().count("lost"), 1);
    QCOMPARE(decode.errors().count("no connection"), 0);
    QCOMPARE(decode.stop(SIGTERM), 0);
}

void TestLiveBatch::existingRecording_appendedTo()
{
    QTemporaryDir dir;
    const QString path = todaysRecording(dir);
    // A stamp of another date and beacon 7, written before the program starts, so the test can see
    // whether the file is kept or overwritten.
    const QByteArray earlier = KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(7);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();

    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), dir.path()});
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(numberedBeacon(1)));
    QVERIFY(decode.waitForLines(1));
    QCOMPARE(decode.stop(SIGINT), 0);
    // The file's name depends on the date, so a run across midnight would compare the wrong file.
    if (todaysRecording(dir) != path)
        QSKIP("the day changed during the test");

    const QByteArray recording = FileBytes(path);
    // The earlier bytes are still at the start and the new beacon at the end: the file was
    // appended to, not truncated.
    QVERIFY(recording.startsWith(earlier));
    QVERIFY(recording.endsWith(numberedBeacon(1)));
}

void TestLiveBatch::unwritableRecordDir_exitsOneBeforeConnecting()
{
    QTemporaryDir dir;
    // A plain file where a directory is expected, so the record directory cannot be made or
    // written.
    const QString notADirectory = dir.filePath(QStringLiteral("plain-file"));
    QFile file(notADirectory);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), notADirectory});
    // Exit status 1, and the path in native form appears in the message.
    QCOMPARE(decode.waitForExit(), 1);
    QVERIFY2(decode.errors().contains(QDir::toNativeSeparators(notADirectory).toLocal8Bit()),
             decode.errors().constData());
    // Lets pending events run, so a connection attempt, had there been one, would be counted
    // before the check.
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
    // CPU is sampled only after the program reports its connection, so setting up is not counted.
    QVERIFY(decode.waitForError("connected to"));
    const qint64 before = cpuTicks(decode.pid());
    QTest::qWait(2000);
    const qint64 after = cpuTicks(decode.pid());
    // A negative value means /proc could not be read.
    QVERIFY(before >= 0);
    // A tick is 10 ms: polling would take many; sleeping takes none, or one
    // that happened to be counted then.
    QVERIFY2(after - before <= 2, qPrintable(QStringLiteral("%1 ticks").arg(after - before)));
    QCOMPARE(decode.stop(SIGINT), 0);
}

// Nobody reads standard output: every beacon is recorded at once all the
// same, the lines beyond the queue are dropped and said, and SIGTERM ends the
// program at once.
void TestLiveBatch::stalledReader_receptionGoesOn_linesDroppedAndSaid_stopAtOnce()
{
    QTemporaryDir dir;
    KissTestServer server;
    QVERIFY(server.listen());
    // Output::Piped gives standard output a pipe that the test does not read until the end, so the
    // pipe fills.
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), dir.path()},
                             QProcessEnvironment::systemEnvironment(), LiveDecodeProcess::Output::Piped);
    QVERIFY(server.waitForConnections(1));
    // Lines for more than the queue holds.
    constexpr int Count = 150000;
    QVERIFY(server.send(manyBeacons(Count)));
    // Up to 30 s for all 150000 beacons to be in the recording while the pipe stays full.
    QVERIFY(QTest::qWaitFor([&] { return beaconsRecorded(todaysRecording(dir)) == Count; }, 30000));
    QVERIFY2(decode.waitForError("not read fast enough"), decode.errors().constData());

    QElapsedTimer stopping;
    stopping.start();
    QCOMPARE(decode.stop(SIGTERM), 0);
    // The stop must take under 5 s even with lines still waiting for the pipe.
    QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
    // Every line is either in the pipe or in the closing count, the lines
    // still queued at the signal too.
    const qsizetype printed = decode.unread().count('\n');
    const QByteArray errors = decode.errors();
    const qsizetype at = errors.indexOf("lines not printed: ");
    QVERIFY2(at >= 0, errors.constData());
    // Skips the 19 characters of "lines not printed: " and takes the first word, e.g. "149000
    // (..." gives 149000.
    const qint64 unprinted = errors.mid(at + 19).split(' ').value(0).trimmed().toLongLong();
    QVERIFY2(errors.contains(" dropped for a reader too slow)"), errors.constData());
    // Printed and unprinted lines together account for every beacon sent, none lost and none
    // counted twice.
    QCOMPARE(printed + unprinted, qint64(Count));
    QCOMPARE(DecodeListing(todaysRecording(dir)).size(), Count);
}

void TestLiveBatch::readerGone_withRecording_goesOn_data()
{
    QTest::addColumn<bool>("record");
    QTest::addRow("with --record: goes on") << true;
    QTest::addRow("without: ends quietly") << false;
}

// A reader that closes its end: no SIGPIPE death. With a recording the
// program goes on and says once that it prints no more; without one it ends
// as a pipeline tool does, quietly.
void TestLiveBatch::readerGone_withRecording_goesOn()
{
    QFETCH(bool, record);
    QTemporaryDir dir;
    KissTestServer server;
    QVERIFY(server.listen());
    QStringList arguments{QStringLiteral("--kiss-tcp"), address(server)};
    // Only the first row records; the second runs without a recording.
    if (record)
        arguments << QStringLiteral("--record") << dir.path();
    LiveDecodeProcess decode(arguments, QProcessEnvironment::systemEnvironment(), LiveDecodeProcess::Output::Piped);
    QVERIFY(server.waitForConnections(1));
    // The reader is closed only after the connection, so the program is already receiving.
    QVERIFY(decode.waitForError("connected to"));
    decode.closeReader();
    QVERIFY(server.send(manyBeacons(1000)));
    if (!record) {
        // Without a recording the program ends with 0 and mentions standard output nowhere.
        QCOMPARE(decode.waitForExit(), 0);
        QVERIFY2(!decode.errors().contains("standard output"), decode.errors().constData());
        return;
    }
    QVERIFY2(decode.waitForError("standard output was closed"), decode.errors().constData());
    // A second thousand after the message; the recording must reach 2000 beacons while the program
    // keeps running.
    QVERIFY(server.send(manyBeacons(1000)));
    QVERIFY(QTest::qWaitFor([&] { return beaconsRecorded(todaysRecording(dir)) == 2000; }, 30000));
    QVERIFY(decode.isRunning());
    QCOMPARE(decode.stop(SIGINT), 0);
    // Said once, though 2000 beacons came after the reader was gone.
    QCOMPARE(decode.errors().count("standard output was closed"), 1);
}

void TestLiveBatch::standardOutputFull_reasonAndStatusThree_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("live");
    // Three rows read a log file in different output modes; the last receives live over TCP.
    QTest::addRow("listing") << QStringList{} << false;
    QTest::addRow("--frames") << QStringList{"--frames"} << false;
    QTest::addRow("--summary") << QStringList{"--summary"} << false;
    QTest::addRow("--kiss-tcp") << QStringList{} << true;
}

// Standard output on a full disk, in every mode: the system's reason and
// exit status 3, never a silent success.
void TestLiveBatch::standardOutputFull_reasonAndStatusThree()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, live);
    QTemporaryDir dir;
    KissTestServer server;
    QVERIFY(server.listen());
    // The live row adds the server's address; the others write a small log of a stamp and beacon 1
    // and pass its path.
    if (live) {
        arguments << QStringLiteral("--kiss-tcp") << address(server);
    } else {
        const QString log = dir.filePath(QStringLiteral("pass.kss"));
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(1));
        file.close();
        arguments << log;
    }
    QProcess decode;
    // Every write to /dev/full fails with ENOSPC, "No space left on device".
    decode.setStandardOutputFile(QStringLiteral("/dev/full"));
    decode.start(QStringLiteral(QUENDAR_DECODE), arguments);
    if (live) {
        QVERIFY(server.waitForConnections(1));
        QVERIFY(server.send(numberedBeacon(1)));
    }
    // Waits up to 30 s for the program to end by itself; nothing stops it.
    QVERIFY(QTest::qWaitFor([&] { return decode.state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(decode.exitCode(), 3);
    const QByteArray errors = decode.readAllStandardError();
    QVERIFY2(errors.contains("standard output cannot be written: No space left on device"), errors.constData());
}

// --record DIR makes DIR, and its parents, when it is missing.
void TestLiveBatch::missingRecordDir_made()
{
    QTemporaryDir dir;
    // Two levels of directory that do not exist yet.
    const QString directory = dir.filePath(QStringLiteral("station/passes"));
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--record"), directory});
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(numberedBeacon(1)));
    QVERIFY(decode.waitForLines(1));
    QCOMPARE(decode.stop(SIGINT), 0);
    // Decoding the day file in the new directory gives the printed lines.
    QCOMPARE(DecodeListing(StreamRecorder::logPath(directory, QDateTime::currentMSecsSinceEpoch())), decode.lines());
}

// A station whose TNC never answers leaves its folder, but no empty day
// file: that is made with the first frame.
void TestLiveBatch::neverConnected_noDayFile()
{
    QTemporaryDir dir;
    const QString directory = dir.filePath(QStringLiteral("passes"));
    KissTestServer server;
    QVERIFY(server.listen());
    // The address is taken before listening stops, so it names a port where nothing listens.
    const QString nobody = address(server);
    server.stopListening();
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), nobody, QStringLiteral("--record"), directory});
    // The message names the address that refused.
    QVERIFY(decode.waitForError("no connection to " + nobody.toLatin1()));
    QCOMPARE(decode.stop(SIGINT), 0);
    // The record directory is made before any connection succeeds, but with no frame no file is
    // created in it.
    QVERIFY(QFileInfo(directory).isDir());
    QCOMPARE(QDir(directory).entryList(QDir::Files), QStringList());
}

// --source: the frames of other senders and the command frames are no
// beacons, live and in a log alike.
void TestLiveBatch::sourceFilter_countsOnlyItsDataFrames()
{
    // withByte changes one byte of the beacon; AX.25 address characters are shifted left one bit,
    // so 'D' << 1 writes a D into the address.
    const QByteArray other = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 8, 'D' << 1));
    const QByteArray ssid3 = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 14, 0x67));
    const QByteArray command = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 0, 0x06));
    const QByteArray stream = other + numberedBeacon(1) + command + ssid3;

    KissTestServer server;
    QVERIFY(server.listen());
    // The call sign is given in lower case and still matches the two N0CALL-3 frames sent.
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), address(server), QStringLiteral("--source"),
                              QStringLiteral("n0call-3")});
    QVERIFY(server.waitForConnections(1));
    // Only the frames of N0CALL-3 count: numberedBeacon(n) is sent by N0CALL-0.
    QVERIFY(server.send(stream + numberedBeacon(2) + ssid3));
    QVERIFY(decode.waitForLines(2));
    // A short wait so any third line, if printed, would be seen before the count.
    QTest::qWait(200);
    QCOMPARE(decode.lines().size(), 2);
    QCOMPARE(decode.stop(SIGINT), 0);

    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("pass.kss"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(KissBytes::stamp("2017-06-21 12:00:00") + stream);
    file.close();
    QProcess listing;
    listing.start(QStringLiteral(QUENDAR_DECODE), {QStringLiteral("--summary"), log});
    QVERIFY(listing.waitForFinished(30000));
    // The stamp is counted among the frames; with no source named the command frame is counted as
    // a beacon, giving 4.
    QCOMPARE(listing.readAllStandardOutput(), QByteArray("frames=5 beacons=4 stamps=1\n"));
    listing.start(QStringLiteral(QUENDAR_DECODE), {QStringLiteral("--summary"), QStringLiteral("--source"),
                                                   QStringLiteral("N0CALL"), log});
    QVERIFY(listing.waitForFinished(30000));
    // N0CALL with no SSID takes beacon 1 and the N0CALL-3 frame, 2 in all; D0CALL and the command
    // frame are left out.
    QCOMPARE(listing.readAllStandardOutput(), QByteArray("frames=5 beacons=2 stamps=1\n"));
}

void TestLiveBatch::satelliteFromConfIni_unlessSourceGiven_mixedSendersSaid_data()
{
    QTest::addColumn<QByteArray>("confIni");
    QTest::addColumn<QStringList>("options");
    // The live line count and the log's beacon count for each row; -1 means the program refuses to
    // start.
    QTest::addColumn<int>("beacons");   // live and in the log alike; -1: refused
    QTest::addColumn<bool>("mixedSaid");
    // No conf.ini at all: every sender's data frame, 5 of the 6, and the mix of senders is said.
    QTest::addRow("none named: every sender's, said") << QByteArray() << QStringList() << 5 << true;
    QTest::addRow("SOURCE in conf.ini") << QByteArray("SOURCE = N0CALL-3\n") << QStringList() << 2 << false;
    // The option wins: N0CALL with any SSID gives beacon 1, beacon 2 and the two N0CALL-3 frames,
    // 4.
    QTest::addRow("--source over SOURCE") << QByteArray("SOURCE = D0CALL\n") << QStringList{"--source", "N0CALL"} << 4
                                           << false;
    QTest::addRow("SOURCE no call sign: refused") << QByteArray("SOURCE = not a call\n") << QStringList() << -1 << false;
}

// The station names its satellite once, in conf.ini, for live reception
// and logs; --source names another. With none named, a second sender is
// said once, with the remedy.
void TestLiveBatch::satelliteFromConfIni_unlessSourceGiven_mixedSendersSaid()
{
    QFETCH(QByteArray, confIni);
    QFETCH(QStringList, options);
    QFETCH(int, beacons);
    QFETCH(bool, mixedSaid);
    // D0CALL, N0CALL, a command frame, N0CALL-3, N0CALL, N0CALL-3.
    const QByteArray other = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 8, 'D' << 1));
    const QByteArray ssid3 = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 14, 0x67));
    const QByteArray command = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 0, 0x06));
    const QByteArray stream = other + numberedBeacon(1) + command + ssid3 + numberedBeacon(2) + ssid3;
    StationHome home;
    // A null array means no conf.ini is written.
    if (!confIni.isNull())
        home.writeConfIni(confIni);

    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode(QStringList{QStringLiteral("--kiss-tcp"), address(server)} + options, home.environment());
    // A bad SOURCE ends the program with status 2 before anything is sent.
    if (beacons < 0) {
        QCOMPARE(decode.waitForExit(), 2);
        QVERIFY2(decode.errors().contains("conf.ini: SOURCE = not a call is no call sign"), decode.errors().constData());
        return;
    }
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(stream));
    QVERIFY(decode.waitForLines(beacons));
    // A short wait so extra lines, if any, are counted.
    QTest::qWait(200);
    QCOMPARE(decode.lines().size(), beacons);
    QCOMPARE(decode.stop(SIGINT), 0);
    // The mixed-senders message appears once or not at all, as the row says.
    QCOMPARE(decode.errors().count("more than one sender"), mixedSaid ? 1 : 0);
    if (mixedSaid) {
        QVERIFY2(decode.errors().contains("more than one sender (D0CALL, N0CALL) are all taken for beacons; name the "
                                          "satellite's call sign with --source CALL or SOURCE = CALL in conf.ini"),
                 decode.errors().constData());
    }

    // A log of the same frames: without a satellite named every frame of a
    // beacon's length counts, the command frame too.
    const QString log = home.writeLog(QStringLiteral("pass.kss"), KissBytes::stamp("2017-06-21 12:00:00") + stream);
    QProcess listing;
    listing.setProcessEnvironment(home.environment());
    listing.start(QStringLiteral(QUENDAR_DECODE), QStringList{QStringLiteral("--summary")} + options + QStringList{log});
    QVERIFY(listing.waitForFinished(30000));
    // With mixed senders the log counts the command frame too, 6 in all; with a source named it
    // matches the live count.
    QCOMPARE(listing.readAllStandardOutput(),
             QStringLiteral("frames=7 beacons=%1 stamps=1\n").arg(mixedSaid ? 6 : beacons).toLatin1());
}

void TestLiveBatch::badArguments_usageWithStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("no port") << QStringList{"--kiss-tcp", "localhost:"};
    QTest::addRow("port 0") << QStringList{"--kiss-tcp", "0"};
    QTest::addRow("IPv6 without brackets") << QStringList{"--kiss-tcp", "::1:8001"};
    QTest::addRow("--record alone") << QStringList{"--record", "/tmp"};
    QTest::addRow("with a log") << QStringList{"--kiss-tcp", "8001", "a.kss"};
    QTest::addRow("with --csv") << QStringList{"--kiss-tcp", "8001", "--csv"};
    QTest::addRow("with --frames") << QStringList{"--kiss-tcp", "8001", "--frames"};
    QTest::addRow("--source no call sign") << QStringList{"--kiss-tcp", "8001", "--source", "N0CALL-16"};
    QTest::addRow("--source too long") << QStringList{"--source", "N0CALLX", "a.kss"};
    QTest::addRow("TCP and serial at once") << QStringList{"--kiss-tcp", "8001", "--kiss-serial", "/dev/ttyUSB0"};
    QTest::addRow("serial, no standard speed") << QStringList{"--kiss-serial", "/dev/ttyUSB0:9601"};
    QTest::addRow("serial, no device") << QStringList{"--kiss-serial", ":9600"};
    QTest::addRow("serial with a log") << QStringList{"--kiss-serial", "/dev/ttyUSB0", "a.kss"};
}

void TestLiveBatch::badArguments_usageWithStatusTwo()
{
    QFETCH(QStringList, arguments);
    LiveDecodeProcess decode(arguments);
    QCOMPARE(decode.waitForExit(), 2);
    // Exactly two newlines: one line naming the fault and the hint line.
    QVERIFY2(decode.errors().endsWith("\nTry 'quendar-decode --help'.\n") && decode.errors().count('\n') == 2,
             decode.errors().constData());
}

// A TNC on a serial line: each beacon printed and recorded; the device
// unplugged is said once and tried again, and read from again once back.
void TestLiveBatch::serialTnc_printedRecorded_unpluggedSaidOnceAndBack()
{
    SocatPty pty;
    // Skipped when socat cannot be used.
    if (!pty.isAvailable())
        QSKIP(qPrintable(SocatPty::unavailableText()));
    QVERIFY(pty.start());
    QTemporaryDir dir;
    // ":1200" sets the speed, which the connection message repeats.
    LiveDecodeProcess decode({QStringLiteral("--kiss-serial"), pty.device() + QLatin1String(":1200"),
                              QStringLiteral("--record"), dir.path()});
    QVERIFY2(decode.waitForError("connected to " + pty.device().toLocal8Bit() + " at 1200 baud"),
             decode.errors().constData());
    QVERIFY(pty.write(numberedBeacon(1)));
    QVERIFY(decode.waitForLines(1));

    // Stopping the pseudo-terminal removes the device, as an unplugged TNC would.
    QVERIFY(pty.stop());
    QVERIFY2(decode.waitForError(" lost ("), decode.errors().constData());
    QTest::qWait(1500);   // the first try again finds no device
    QVERIFY(decode.isRunning());
    QVERIFY(pty.start());
    // The second "connected to" marks the reconnection to the restarted device.
    QVERIFY2(QTest::qWaitFor([&] { return decode.errors().count("connected to") == 2; }, 30000),
             decode.errors().constData());
    QVERIFY(pty.write(numberedBeacon(2)));
    QVERIFY(decode.waitForLines(2));
    QCOMPARE(decode.stop(SIGTERM), 0);

    QCOMPARE(decode.errors().count("lost"), 1);
    QCOMPARE(decode.errors().count("no connection"), 0);
    QVERIFY(decode.lines()[1].startsWith("{\"slot\":2,"));
    // Lines printed before and after the unplugging are all in the recording.
    QCOMPARE(DecodeListing(todaysRecording(dir)), decode.lines());
}

// A device the user may not open: the user and the group are named, with
// what mends it, and the program goes on trying.
void TestLiveBatch::serialDeviceDenied_saidInWordsOfTheGroup()
{
    SocatPty pty;
    if (!pty.isAvailable())
        QSKIP(qPrintable(SocatPty::unavailableText()));
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Taking another user's identity needs root as well as setpriv.
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("run as root with setpriv, to be another user for whom the device is closed");
    // The device is opened only to its owner and the dialout group.
    QVERIFY(pty.start(QStringLiteral("perm=0660,group=dialout")));
    // The build may lie in a folder nobody cannot enter (a clone under
    // /root): the programs run from a copy in a folder of the test's own,
    // which is also the working folder.
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    // Others may enter and read the folder, so nobody can run the copies.
    QVERIFY(QFile::setPermissions(programs.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                       | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString built = QFileInfo(QStringLiteral(QUENDAR_DECODE)).absolutePath();
    // Both programs are copied from the build folder.
    for (const char *name : {"quendar-decode", "quendar-decode-station"})
        QVERIFY2(QFile::copy(built + QLatin1Char('/') + QLatin1String(name), programs.filePath(QLatin1String(name))), name);
    QProcess decode;
    decode.setWorkingDirectory(programs.path());
    // Runs as nobody with the group nogroup and no supplementary groups, so dialout does not
    // apply.
    decode.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups"), programs.filePath(QStringLiteral("quendar-decode")),
                           QStringLiteral("--kiss-serial"), pty.device()});
    QByteArray errors;
    QVERIFY(QTest::qWaitFor([&] {
        errors += decode.readAllStandardError();
        return errors.contains("retrying");
    }, 30000));
    // A further 1.5 s so that later retries, if they were said again, would show in the errors
    // compared below.
    QTest::qWait(1500);
    errors += decode.readAllStandardError();
    QCOMPARE(decode.state(), QProcess::Running);
    decode.terminate();
    QVERIFY(decode.waitForFinished(10000));
    errors += decode.readAllStandardError();
    // No speed was given, so 9600 baud is expected; the whole standard error must be this single
    // message.
    const QByteArray expected = "quendar-decode: no connection to " + pty.device().toLocal8Bit()
                                + " at 9600 baud (Permission denied: user nobody is not in group dialout, which may "
                                  "use the device (sudo adduser nobody dialout, then log in again)); retrying\n";
    QCOMPARE(errors, expected);
}

// Qt Test's main for tests that need no GUI.
QTEST_GUILESS_MAIN(TestLiveBatch)
#include "tst_live_batch.moc"
