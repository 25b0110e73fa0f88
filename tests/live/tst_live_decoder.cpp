// The one path of live reception, fed bytes with arrival times of the test's
// choosing: what each frame is, its reception time, the recording read back,
// the day files, what is kept in memory, and a recording that fails.
#include "live_decoder.h"
#include "decode_bytes.h"
#include "stream_recorder.h"

#include "file_size_limit.h"
#include "kiss_bytes.h"

#include "beacon/time_stamp.h"
#include "session/decode_session.h"
#include "test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using KissBytes::numberedBeacon;

using KissBytes::hex;

class TestLiveDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dating_data();
    void dating();
    void midnight_binaryStampAndItsBeaconInOneDayFile();
    void stampsInTheRecording_atMostOnePerSecondAndBeacon();
    void sessionFrames_oneStampPerSecond_matchTheRecording_data();
    void sessionFrames_oneStampPerSecond_matchTheRecording();
    void mixedSenders_saidOnceNamingThem_data();
    void mixedSenders_saidOnceNamingThem();
    void nonBeacons_notKeptInMemory();
    void brokenEscape_droppedCounted_recordedAsItCame();
    void held_beaconsAddedAfterTheLoad();
    void keptLiveBeacons_followTheLoad_announcedOnce_data();
    void keptLiveBeacons_followTheLoad_announcedOnce();
    void fullDisk_frameWholeOrNothing_saidOnce_resumes_data();
    void fullDisk_frameWholeOrNothing_saidOnce_resumes();
    void removedFileOrFolder_madeAgain_said_data();
    void removedFileOrFolder_madeAgain_said();
};

namespace {
// 2023-06-21 12:34:56.789 UTC.
constexpr qint64 Noon = 1687350896789;
// 2023-06-21 23:59:59.999 UTC.
constexpr qint64 LastMsOfDay = 1687391999999;

// An APRS position report as Dire Wolf passes it on: its text holds "/A=002034",
// digits a log would take for a year.
QByteArray aprs()
{
    QByteArray frame = hex("00 82A0A4A64040 E0 889862828486 73 03 F0");
    frame += "!4903.50N/07201.75W>/A=002034";
    return KissBytes::framed(frame);
}

// A non-beacon frame of a beacon's length, from another station.
QByteArray aprs47()
{
    QByteArray frame = hex("00 82A0A4A64040 E0 889862828486 73 03 F0");
    frame += QByteArray(30, 'x');
    return KissBytes::framed(frame);
}

QString utc(qint64 msecs)
{
    return QString::fromLatin1(UtcStampText(msecs));
}

// One reception into a recording folder, frames fed as the test says.
struct Reception
{
    QTemporaryDir dir;
    DecodeSession session;
    StreamRecorder recorder{dir.path()};
    LiveDecoder decoder{session, &recorder};

    // Each piece arrives at its own instant.
    void feed(const QList<QByteArray> &pieces, const QList<qint64> &arrivals)
    {
        for (qsizetype i = 0; i < pieces.size(); ++i)
            decoder.receive(pieces[i], arrivals[i]);
    }
    QStringList rxTimes() const
    {
        QStringList times;
        for (int slot = 1; slot <= session.beacons().BeaconCount(); ++slot)
            times << session.beacons().rxTime(slot);
        return times;
    }
};

// A recording read back as a log, counting the beacons of N0CALL only, as
// live reception does with --source; the reason alone when it cannot be read.
QStringList readBackTimes(const QString &path, int *count = nullptr)
{
    DecodeSession readBack;
    readBack.setBeaconSource(BeaconSource::parse(QStringLiteral("N0CALL")));
    if (const Result<> read = readBack.DecodeKissFile(path); !read)
        return {FailureText(read.failure())};
    QStringList times;
    for (int slot = 1; slot <= readBack.beacons().BeaconCount(); ++slot)
        times << readBack.beacons().rxTime(slot);
    if (count)
        *count = readBack.beacons().BeaconCount();
    return times;
}

// The same, read from where the recording stood on, after the stamp a reader
// of the whole log was under there.
QStringList readBackTimesFrom(const StreamRecorder::Position &position)
{
    DecodeSession readBack;
    readBack.setBeaconSource(BeaconSource::parse(QStringLiteral("N0CALL")));
    const Result<> read = readBack.DecodeKissPiece(position.path, position.offset,
                                                   QFileInfo(position.path).size(), position.stamp);
    if (!read)
        return {FailureText(read.failure())};
    QStringList times;
    for (int slot = 1; slot <= readBack.beacons().BeaconCount(); ++slot)
        times << readBack.beacons().rxTime(slot);
    return times;
}
}

// Every row's days and seconds are those of UTC; the zone is set far from
// it (see CMakeLists.txt), so a local day or time shows.
void TestLiveDecoder::initTestCase()
{
    QVERIFY2(QDateTime::currentDateTime().offsetFromUtc() != 0, "run with TZ set far from UTC");
}

void TestLiveDecoder::dating_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<qint64>>("arrivals");
    QTest::addColumn<QStringList>("rxTimes");

    const QByteArray binary = KissBytes::binaryStamp(1687350000123);   // 2023-06-21 12:20:00
    const qint64 a = Noon;
    const qint64 b = Noon + 1000;
    const qint64 c = Noon + 2000;
    QTest::addRow("TNC beacons, by arrival") << QList<QByteArray>{numberedBeacon(1), numberedBeacon(2)} << QList<qint64>{a, b}
                                             << QStringList{utc(a), utc(b)};
    QTest::addRow("TNC beacons in one second, under one stamp")
        << QList<QByteArray>{numberedBeacon(1), numberedBeacon(2)} << QList<qint64>{a, a + 100}
        << QStringList{utc(a), utc(a)};
    QTest::addRow("binary stamps before each")
        << QList<QByteArray>{binary + numberedBeacon(1), KissBytes::binaryStamp(1687350001000) + numberedBeacon(2)}
        << QList<qint64>{a, b} << QStringList{"2023-06-21 12:20:00", "2023-06-21 12:20:01"};
    QTest::addRow("binary stamp dates the next frame only")
        << QList<QByteArray>{binary + numberedBeacon(1) + numberedBeacon(2)} << QList<qint64>{a}
        << QStringList{"2023-06-21 12:20:00", utc(a)};
    QTest::addRow("APRS frame holding 2034 before each beacon")
        << QList<QByteArray>{aprs() + numberedBeacon(1), aprs() + numberedBeacon(2), aprs()} << QList<qint64>{a, a + 10, b}
        << QStringList{utc(a), utc(a)};
    QTest::addRow("text stamp from the stream is no stamp")
        << QList<QByteArray>{KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(1)} << QList<qint64>{a}
        << QStringList{utc(a)};
    QTest::addRow("APRS between binary stamp and beacon")
        << QList<QByteArray>{binary + aprs() + numberedBeacon(1)} << QList<qint64>{a} << QStringList{utc(a)};
    QTest::addRow("stamps in a row, the last dates")
        << QList<QByteArray>{binary + KissBytes::binaryStamp(1687350001000) + numberedBeacon(1)} << QList<qint64>{a}
        << QStringList{"2023-06-21 12:20:01"};
    QTest::addRow("escaped binary stamp and beacon")
        << QList<QByteArray>{KissBytes::binaryStamp(0x18AC0DB0000)
                             + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 37, 0xC0))}
        << QList<qint64>{a} << QStringList{"2023-09-23 07:04:52"};
    QTest::addRow("binary stamp out of range is no stamp")
        << QList<QByteArray>{KissBytes::binaryStamp(253402300800000) + numberedBeacon(1)} << QList<qint64>{a}
        << QStringList{utc(a)};
    QTest::addRow("command frames of a beacon's length are none")
        << QList<QByteArray>{KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 0, 0x01)),
                             KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 0, 0x0F)), numberedBeacon(1)}
        << QList<qint64>{a, b, c} << QStringList{utc(c)};
    QTest::addRow("data frame of port 1 is a beacon")
        << QList<QByteArray>{KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 0, 0x10))}
        << QList<qint64>{a} << QStringList{utc(a)};
    QTest::addRow("frame split across reads")
        << QList<QByteArray>{binary.left(4), binary.mid(4) + numberedBeacon(1).left(20), numberedBeacon(1).mid(20)}
        << QList<qint64>{a, b, c} << QStringList{"2023-06-21 12:20:00"};
}

// Each beacon keeps its true reception time, and the recording read back as
// a log gives every beacon that same time.
void TestLiveDecoder::dating()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<qint64>, arrivals);
    QFETCH(QStringList, rxTimes);

    Reception r;
    QVERIFY(r.recorder.open(Noon));
    QSignalSpy received(&r.decoder, &LiveDecoder::beaconReceived);
    QList<StreamRecorder::Position> positions;
    QList<qint64> sizes;
    connect(&r.decoder, &LiveDecoder::beaconReceived, this, [&] {
        positions << r.recorder.position();
        sizes << QFileInfo(r.recorder.currentPath()).size();
    });
    r.feed(pieces, arrivals);
    QCOMPARE(r.rxTimes(), rxTimes);
    QCOMPARE(received.size(), rxTimes.size());
    // A beacon says whether a binary stamp dated it: here those whose time
    // is no arrival's.
    QStringList arrivalTimes;
    for (const qint64 arrival : arrivals)
        arrivalTimes << utc(arrival);
    for (qsizetype i = 0; i < received.size(); ++i)
        QCOMPARE(received[i][3].toBool(), !arrivalTimes.contains(rxTimes[i]));
    QCOMPARE(readBackTimes(r.recorder.currentPath()), rxTimes);
    // Read from where it stood after any beacon (the log's end then), the
    // rest have their times too.
    for (qsizetype i = 0; i < positions.size(); ++i) {
        QCOMPARE(positions[i].path, r.recorder.currentPath());
        QCOMPARE(positions[i].offset, sizes[i]);
        QCOMPARE(readBackTimesFrom(positions[i]), rxTimes.mid(i + 1));
    }
    // Every frame is recorded as it came.
    QByteArray stream;
    for (const QByteArray &piece : pieces)
        stream += piece;
    QByteArray recording = FileBytes(r.recorder.currentPath());
    for (const QString &time : rxTimes)
        recording.replace(KissBytes::stamp(time.toLatin1()), "");
    QCOMPARE(recording, stream);
}

// A stamp at the last millisecond of a UTC day, its beacon at the first of
// the next: both in the new day's file, which reads back with the stamp's time.
void TestLiveDecoder::midnight_binaryStampAndItsBeaconInOneDayFile()
{
    Reception r;
    QVERIFY(r.recorder.open(LastMsOfDay - 5000));
    r.decoder.receive(numberedBeacon(1), LastMsOfDay - 5000);
    r.decoder.receive(KissBytes::binaryStamp(LastMsOfDay), LastMsOfDay);
    r.decoder.receive(numberedBeacon(2), LastMsOfDay + 2);
    QCOMPARE(r.rxTimes(), (QStringList{"2023-06-21 23:59:54", "2023-06-21 23:59:59"}));

    const QString first = r.dir.filePath(QStringLiteral("quendar-2023-06-21.kss"));
    const QString second = r.dir.filePath(QStringLiteral("quendar-2023-06-22.kss"));
    QCOMPARE(r.recorder.currentPath(), second);
    QCOMPARE(readBackTimes(first), QStringList{"2023-06-21 23:59:54"});
    QCOMPARE(readBackTimes(second), QStringList{"2023-06-21 23:59:59"});
    QVERIFY(FileBytes(second).startsWith(KissBytes::binaryStamp(LastMsOfDay)));
}

// Frames by the thousand in one second share one stamp; a beacon after a
// frame that a log would take for a stamp gets its own.
void TestLiveDecoder::stampsInTheRecording_atMostOnePerSecondAndBeacon()
{
    Reception r;
    QVERIFY(r.recorder.open(Noon));
    QByteArray burst;
    for (int i = 0; i < 1000; ++i)
        burst += numberedBeacon(i) + hex("C0 00 41 C0");
    r.decoder.receive(burst, Noon);
    r.decoder.receive(burst, Noon + 1);
    r.decoder.receive(aprs() + numberedBeacon(1) + aprs() + numberedBeacon(2), Noon + 2);
    r.decoder.receive(burst, Noon + 1000);
    const QByteArray recording = FileBytes(r.recorder.currentPath());
    QCOMPARE(recording.count(KissBytes::stamp(UtcStampText(Noon))), 3);   // the first, and two after APRS
    QCOMPARE(recording.count(KissBytes::stamp(UtcStampText(Noon + 1000))), 1);
    int count = 0;
    QCOMPARE(readBackTimes(r.recorder.currentPath(), &count), r.rxTimes());
    QCOMPARE(count, 3002);
}

void TestLiveDecoder::sessionFrames_oneStampPerSecond_matchTheRecording_data()
{
    QTest::addColumn<QList<qint64>>("arrivals");
    QTest::addColumn<int>("frames");
    QTest::addRow("three milliseconds of one second") << QList<qint64>{Noon, Noon + 1, Noon + 2} << 4;
    QTest::addRow("two seconds, two beacons each") << QList<qint64>{Noon, Noon + 5, Noon + 1000, Noon + 1001} << 6;
    QTest::addRow("a second's last millisecond, the next's first")
        << QList<qint64>{1687350896999, 1687350897000} << 4;
}

// The session keeps live beacons as a log would hold them: one stamp a
// second, not one a millisecond, the same frames as its own recording.
void TestLiveDecoder::sessionFrames_oneStampPerSecond_matchTheRecording()
{
    QFETCH(QList<qint64>, arrivals);
    QFETCH(int, frames);
    Reception r;
    QVERIFY(r.recorder.open(Noon));
    for (qsizetype i = 0; i < arrivals.size(); ++i)
        r.decoder.receive(numberedBeacon(int(i)), arrivals[i]);
    QCOMPARE(r.session.frameLog().count(), frames);

    DecodeSession readBack;
    QVERIFY(readBack.DecodeKissFile(r.recorder.currentPath()));
    QStringList live;
    QStringList recorded;
    for (qsizetype i = 0; i < r.session.frameLog().count(); ++i)
        live << QString::fromLatin1(r.session.frameLog().line(i));
    for (qsizetype i = 0; i < readBack.frameLog().count(); ++i)
        recorded << QString::fromLatin1(readBack.frameLog().line(i));
    QCOMPARE(live, recorded);
}

void TestLiveDecoder::mixedSenders_saidOnceNamingThem_data()
{
    // numberedBeacon(n) is sent by N0CALL; these by D0CALL and N0CALL-3.
    const QByteArray other = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 8, 'D' << 1));
    const QByteArray ssid3 = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 14, 0x67));
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QStringList>("said");
    QTest::addRow("one sender") << numberedBeacon(1) + numberedBeacon(2) << "" << QStringList();
    QTest::addRow("two senders") << numberedBeacon(1) + other + numberedBeacon(2) << "" << QStringList{"N0CALL", "D0CALL"};
    QTest::addRow("three senders, said at the second") << other + numberedBeacon(1) + ssid3 << ""
                                                       << QStringList{"D0CALL", "N0CALL"};
    QTest::addRow("another station's 47 bytes") << numberedBeacon(1) + aprs47() << "" << QStringList{"N0CALL", "DL1ABC-9"};
    QTest::addRow("satellite named") << numberedBeacon(1) + other + ssid3 << "N0CALL" << QStringList();
}

// No satellite named and data frames of a beacon's length from two senders:
// said once, naming them; with one named, nothing to say.
void TestLiveDecoder::mixedSenders_saidOnceNamingThem()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, satellite);
    QFETCH(QStringList, said);
    DecodeSession session;
    if (!satellite.isEmpty())
        session.setBeaconSource(BeaconSource::parse(satellite));
    LiveDecoder decoder(session, nullptr);
    QSignalSpy mixed(&decoder, &LiveDecoder::sendersMixed);
    decoder.receive(stream, Noon);
    decoder.receive(stream, Noon + 1000);
    QCOMPARE(mixed.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QCOMPARE(mixed[0][0].toStringList(), said);
}

// Whatever is sent, only beacons stay: bytes before any FEND, one-byte
// frames, long frames of no beacon.
void TestLiveDecoder::nonBeacons_notKeptInMemory()
{
    DecodeSession session;
    LiveDecoder decoder(session, nullptr);
    decoder.receive(QByteArray(1 << 20, 'x'), Noon);
    QByteArray small;
    for (int i = 0; i < 100000; ++i)
        small += hex("C0 41");
    QByteArray large = QByteArray(1, char(0xC0)) + QByteArray(60000, 'y');
    for (int i = 0; i < 20; ++i)
        decoder.receive(small + large, Noon);
    decoder.receive(aprs() + aprs47() + numberedBeacon(1), Noon);
    QCOMPARE(session.beacons().BeaconCount(), 2);   // without --source the 47-byte APRS frame counts
    QCOMPARE(session.frameLog().count(), 3);         // one stamp shared, two beacons
    QVERIFY(decoder.bytesHeld() <= KissFrameCutter::MaxFrameLength);
}

// A beacon with a stray FESC (a noisy serial line) would show values never
// sent: it is dropped and counted, and the stamp before it dates nothing
// after it. The recording keeps its bytes; read back, it is dropped again.
void TestLiveDecoder::brokenEscape_droppedCounted_recordedAsItCame()
{
    const QByteArray b = KissBytes::withByte(KissBytes::beacon(), 37, 1);
    const QByteArray damaged = char(0xC0) + b.left(20) + char(0xDB) + b.mid(21) + char(0xC0);
    const QByteArray fescLast = char(0xC0) + b.left(46) + char(0xDB) + char(0xC0);
    Reception r;
    QSignalSpy received(&r.decoder, &LiveDecoder::beaconReceived);
    r.feed({KissBytes::binaryStamp(1687350000123) + damaged, fescLast, numberedBeacon(2)}, {Noon, Noon + 1000, Noon + 2000});

    QCOMPARE(received.count(), 1);
    QCOMPARE(r.decoder.brokenEscapeFrames(), 2);
    QCOMPARE(r.session.beacons().BeaconCount(), 1);
    QCOMPARE(r.rxTimes(), QStringList{utc(Noon + 2000)});
    const QByteArray recording = FileBytes(r.recorder.currentPath());
    QVERIFY(recording.contains(damaged));
    QVERIFY(recording.contains(fescLast));
    QCOMPARE(readBackTimes(r.recorder.currentPath()), r.rxTimes());
}

void TestLiveDecoder::held_beaconsAddedAfterTheLoad()
{
    DecodeSession session;
    LiveDecoder decoder(session, nullptr);
    QSignalSpy received(&decoder, &LiveDecoder::beaconReceived);
    decoder.receive(numberedBeacon(1), Noon);
    decoder.hold();
    decoder.receive(numberedBeacon(2), Noon + 1000);
    QCOMPARE(received.size(), 1);
    session.resetCount();
    const QByteArray log = KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(7) + numberedBeacon(8);
    DecodeKissBytes(session, log);
    decoder.release();
    QCOMPARE(session.beacons().BeaconCount(), 3);
    QCOMPARE(received.size(), 2);
    QCOMPARE(received[1][0].toInt(), 3);
    QCOMPARE(received[1][2].toLongLong(), Noon + 1000);
    QCOMPARE(session.beacons().rxTime(2), QStringLiteral("2017-06-21 12:00:00"));
    QCOMPARE(session.beacons().rxTime(3), utc(Noon + 1000));
    QCOMPARE(session.beacons().record(3).Values[1], (2 + 60) / 20.0);   // numberedBeacon(2) in slot 3
}

void TestLiveDecoder::keptLiveBeacons_followTheLoad_announcedOnce_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addRow("load cancelled: the live beacons stay") << true;
    QTest::addRow("logs chosen: they take their place") << false;
}

// The live beacons shown before a load wait again with those held during
// it; kept, they follow the logs with their times, and only the new one is
// announced (a beacon is submitted once).
void TestLiveDecoder::keptLiveBeacons_followTheLoad_announcedOnce()
{
    QFETCH(bool, kept);
    DecodeSession session;
    LiveDecoder decoder(session, nullptr);
    decoder.receive(numberedBeacon(1) + numberedBeacon(2), Noon);
    decoder.receive(numberedBeacon(3), Noon + 1000);
    QSignalSpy received(&decoder, &LiveDecoder::beaconReceived);
    decoder.hold();
    session.holdLiveBeaconsFrom(2);   // slot 1 came from a log
    session.resetCount();
    decoder.receive(numberedBeacon(4), Noon + 2000);
    if (!kept)
        session.dropLiveBeaconsKept();
    const QByteArray log = KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(7);
    DecodeKissBytes(session, log);
    decoder.release(session.liveBeaconsKept());

    QStringList values;
    for (int slot = 1; slot <= session.beacons().BeaconCount(); ++slot)
        values << QString::number(session.beacons().beaconFrame(slot)[37]);
    QCOMPARE(values, kept ? QStringList({"7", "2", "3", "4"}) : QStringList({"7", "4"}));
    QCOMPARE(session.beacons().rxTime(session.beacons().BeaconCount()), utc(Noon + 2000));
    if (kept)
        QCOMPARE(session.beacons().rxTime(3), utc(Noon + 1000));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0][0].toInt(), session.beacons().BeaconCount());
}

// The file may not grow past a limit: the frame that does not fit is not
// written at all, the failure is said once with the system's reason, and
// writing resumes by itself once there is room.
void TestLiveDecoder::fullDisk_frameWholeOrNothing_saidOnce_resumes_data()
{
    QTest::addColumn<bool>("stamped");
    QTest::addRow("beacons of a TNC") << false;
    // A stamp waits for its frame: holding it is no write that worked.
    QTest::addRow("each beacon after a binary stamp") << true;
}

void TestLiveDecoder::fullDisk_frameWholeOrNothing_saidOnce_resumes()
{
    QFETCH(bool, stamped);
    const auto sent = [stamped](int n, qint64 at) {
        return stamped ? KissBytes::binaryStamp(at) + numberedBeacon(n) : numberedBeacon(n);
    };
    Reception r;
    QVERIFY(r.recorder.open(Noon));
    QSignalSpy failed(&r.decoder, &LiveDecoder::recordingFailed);
    QSignalSpy resumed(&r.decoder, &LiveDecoder::recordingResumed);
    r.decoder.receive(sent(1, Noon), Noon);
    const qint64 before = QFileInfo(r.recorder.currentPath()).size();
    {
        FileSizeLimit limit(rlim_t(before + 30));
        QVERIFY(limit.active());
        for (int i = 2; i <= 5; ++i)
            r.decoder.receive(sent(i, Noon + 10 * i), Noon + 10 * i);
    }
    QCOMPARE(resumed.size(), 0);
    QCOMPARE(QFileInfo(r.recorder.currentPath()).size(), before);
    QCOMPARE(failed.size(), 1);
    const QString message = failed[0][0].toString();
    QVERIFY2(message.contains(QDir::toNativeSeparators(r.recorder.currentPath())) && message.contains(QLatin1String("File too large")),
             qPrintable(message));
    QVERIFY(!r.decoder.recordingError().isEmpty());

    r.decoder.receive(sent(6, Noon + 1000), Noon + 1000);
    QCOMPARE(resumed.size(), 1);
    QCOMPARE(failed.size(), 1);
    // From the first frame lost to the one that was written again.
    const QString again = resumed[0][0].toString();
    QVERIFY2(again.contains(QStringLiteral(" was interrupted from %1 to %2 UTC and goes on").arg(utc(Noon + 20), utc(Noon + 1000))),
             qPrintable(again));
    QVERIFY(r.decoder.recordingError().isEmpty());
    QCOMPARE(r.session.beacons().BeaconCount(), 6);
    QCOMPARE(readBackTimes(r.recorder.currentPath()), (QStringList{utc(Noon), utc(Noon + 1000)}));
}

namespace {
// What an operator or a rotation script does to a recording being written.
enum class Change { RemoveFile, RemoveFolder, MoveFile, MoveFolder, ReplaceFile, MoveFileAndPutAnother };

bool apply(Change change, const QString &directory, const QString &path, const QString &away)
{
    const QString replacement = QStringLiteral("\xC0\x00elsewhere\xC0");
    switch (change) {
    case Change::RemoveFile:
        return QFile::remove(path);
    case Change::RemoveFolder:
        return QDir(directory).removeRecursively();
    case Change::MoveFile:
        return QDir().mkpath(away) && QFile::rename(path, QDir(away).filePath(QFileInfo(path).fileName()));
    case Change::MoveFolder:
        return QFile::rename(directory, away);
    case Change::ReplaceFile:
    case Change::MoveFileAndPutAnother: {
        if (change == Change::ReplaceFile ? !QFile::remove(path)
                                          : !(QDir().mkpath(away) && QFile::rename(path, QDir(away).filePath(QFileInfo(path).fileName()))))
            return false;
        QFile other(path);
        return other.open(QIODevice::WriteOnly) && other.write(replacement.toLatin1()) > 0;
    }
    }
    return false;
}
}

void TestLiveDecoder::removedFileOrFolder_madeAgain_said_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("kept");       // the frame before the change is where it went
    QTest::addColumn<QByteArray>("before");   // what the path holds ahead of the new frames
    QTest::addRow("day file removed") << Change::RemoveFile << "was removed" << false << QByteArray();
    QTest::addRow("folder removed") << Change::RemoveFolder << "was removed" << false << QByteArray();
    QTest::addRow("day file moved away") << Change::MoveFile << "was moved away" << true << QByteArray();
    QTest::addRow("folder moved away") << Change::MoveFolder << "was moved away" << true << QByteArray();
    QTest::addRow("day file removed and another put there")
        << Change::ReplaceFile << "is another file now" << false << QByteArray("\xC0\x00elsewhere\xC0");
    QTest::addRow("day file moved away and another put there")
        << Change::MoveFileAndPutAnother << "was moved away" << true << QByteArray("\xC0\x00elsewhere\xC0");
}

// The recording always goes to the path it names, whatever became of the
// file it had open; what happened is said once, with the time it goes on.
void TestLiveDecoder::removedFileOrFolder_madeAgain_said()
{
    QFETCH(Change, change);
    QFETCH(QString, said);
    QFETCH(bool, kept);
    QFETCH(QByteArray, before);
    QTemporaryDir parent;
    const QString directory = parent.filePath(QStringLiteral("passes"));
    const QString away = parent.filePath(QStringLiteral("archive"));
    DecodeSession session;
    StreamRecorder recorder(directory);
    LiveDecoder decoder(session, &recorder);
    QSignalSpy notices(&decoder, &LiveDecoder::recordingNotice);
    QVERIFY(recorder.open(Noon));
    decoder.receive(numberedBeacon(1), Noon);
    const QString path = recorder.currentPath();
    const QString moved = QDir(away).filePath(QFileInfo(path).fileName());
    QVERIFY(apply(change, directory, path, away));

    decoder.receive(numberedBeacon(2), Noon + 1000);
    decoder.receive(numberedBeacon(3), Noon + 2000);
    QCOMPARE(recorder.currentPath(), path);
    QCOMPARE(notices.size(), 1);
    const QString notice = notices[0][0].toString();
    QVERIFY2(notice.startsWith(QDir::toNativeSeparators(path) + QLatin1Char(' ') + said), qPrintable(notice));
    QVERIFY2(notice.contains(utc(Noon + 1000)), qPrintable(notice));
    const QByteArray recorded = FileBytes(path);
    QVERIFY(recorded.startsWith(before));
    QCOMPARE(readBackTimes(path), (QStringList{utc(Noon + 1000), utc(Noon + 2000)}));
    // What was moved away holds what it held, and nothing more.
    if (kept)
        QCOMPARE(readBackTimes(moved), QStringList{utc(Noon)});
    else
        QVERIFY(!QFile::exists(moved));
}

QTEST_GUILESS_MAIN(TestLiveDecoder)
#include "tst_live_decoder.moc"
