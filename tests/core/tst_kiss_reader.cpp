/*
 * Checks the KISS reader behind DecodeSession. It splits a byte log into frames at FEND bytes and
 * undoes FESC escapes. Each frame is logged as its length, command byte included, and the hex of
 * the bytes after that byte. 47-byte frames without a broken escape decode as beacons, and text or
 * binary stamps give the reception time of the beacons after them. Most tests run the same bytes
 * through DecodeKissBytes, through a file with DecodeKissFile, and through FrameAsStream,
 * FrameInPlace and SortInParts, which frame byte by byte, in place, or in parts; all of them must
 * agree.
 */
#include "session/decode_session.h"

#include "decode_bytes.h"
#include "kiss_bytes.h"
#include "kiss_framing.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using KissBytes::hex;

class TestKissReader : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void brokenEscape_logsFrameButDecodesNothing_data();
    void brokenEscape_logsFrameButDecodesNothing();
    void timeStamp_data();
    void timeStamp();
    void stampCarriesAcrossFiles();
    void grSatellitesStream_givesItsStampTimes();
    void longFrame_logsAllBytes();
    void inPlace_anyPlaceInABlock_framesAsStream();
    void parts_sortAsWhole_data();
    void parts_sortAsWhole();
    void bigLog_readInParts_framedAsWhole();
    void unreadableFile_changesNothing();
};

// Gathers the session's frame log into one list, so a whole log can be compared with a single
// QCOMPARE.
static QByteArrayList lines(const DecodeSession &state)
{
    QByteArrayList result;
    for (qsizetype i = 0; i < state.frameLog().count(); ++i)
        result << state.frameLog().line(i);
    return result;
}

// The expected log line of the test beacon: 47 counted with the command byte, then the 46 bytes
// after it in upper-case hex.
static QByteArray beaconLine()
{
    return "47 | " + KissBytes::beacon().mid(1).toHex().toUpper();
}

void TestKissReader::framing_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArrayList>("expectedLines");
    QTest::addColumn<int>("expectedBeacons");

    const QByteArray b = KissBytes::beacon();
    // A lone FEND lets rows place frame boundaries by hand where framed() would add its own pair.
    const QByteArray fend(1, char(0xC0));
    QTest::addRow("single beacon") << KissBytes::framed(b) << QByteArrayList{beaconLine()} << 1;
    QTest::addRow("own FENDs") << KissBytes::framed(b) + KissBytes::framed(b)
                               << QByteArrayList{beaconLine(), beaconLine()} << 2;
    // One FEND both ends the first frame and starts the second.
    QTest::addRow("shared FEND") << fend + b + fend + b + fend << QByteArrayList{beaconLine(), beaconLine()} << 2;
    // The empty frame between two adjacent FENDs gives no line.
    QTest::addRow("two FENDs before beacon") << fend + fend + b + fend << QByteArrayList{beaconLine()} << 1;
    // Bytes before the first FEND are not a frame and give no line.
    QTest::addRow("bytes before first FEND") << hex("1122 33") + fend + b + fend << QByteArrayList{beaconLine()} << 1;
    // When the log starts mid-frame, the partial beacon before the first FEND is dropped.
    QTest::addRow("tail of a frame before first FEND")
        << b.mid(20) + KissBytes::framed(b) << QByteArrayList{beaconLine()} << 1;
    // DB DC becomes C0 and DB DD becomes DB; with the command byte the frame counts 3.
    QTest::addRow("escaped FEND and FESC") << hex("C0 00 DBDC DBDD C0") << QByteArrayList{"3 | C0DB"} << 0;
    // The DB that DB DD produces is not joined with the DC after it, so the result is DB DC, not
    // C0.
    QTest::addRow("escapes not re-examined") << hex("C0 00 DBDD DC C0") << QByteArrayList{"3 | DBDC"} << 0;
    // A FESC before any byte other than DC or DD is kept as read; the broken-escape tests below
    // count such frames as damaged.
    QTest::addRow("FESC before other byte stays") << hex("C0 00 DB 41 C0") << QByteArrayList{"3 | DB41"} << 0;
    // The first DB does not escape the second: it stays, and the DB DC after it becomes C0.
    QTest::addRow("FESC before FESC") << hex("C0 00 DB DBDC C0") << QByteArrayList{"3 | DBC0"} << 0;
    QTest::addRow("FESC last in frame") << hex("C0 00 41 DB C0") << QByteArrayList{"3 | 41DB"} << 0;
    // With no closing FEND, the frame ends at the end of the file and its trailing FESC is kept.
    QTest::addRow("FESC last in file") << hex("C0 00 41 DB") << QByteArrayList{"3 | 41DB"} << 0;
    QTest::addRow("beacon holding C0 and DB")
        << KissBytes::framed(KissBytes::withByte(KissBytes::withByte(b, 20, 0xC0), 21, 0xDB))
        << QByteArrayList{"47 | " + KissBytes::withByte(KissBytes::withByte(b, 20, 0xC0), 21, 0xDB).mid(1).toHex().toUpper()}
        << 1;
    // A frame holding just the command byte still gets a line, with nothing after the bar.
    QTest::addRow("command byte only") << hex("C0 00 C0") << QByteArrayList{"1 | "} << 0;
    QTest::addRow("frame cut off by end of file") << hex("C0 00 11 22") << QByteArrayList{"3 | 1122"} << 0;
    // A beacon cut off by the end of the file, with no closing FEND, still decodes.
    QTest::addRow("beacon cut off by end of file") << fend + b << QByteArrayList{beaconLine()} << 1;
    // 46 bytes is one short of a beacon: the frame is logged, but no beacon comes from it.
    QTest::addRow("46 bytes is no beacon") << KissBytes::framed(b.left(46))
                                           << QByteArrayList{"46 | " + b.mid(1, 45).toHex().toUpper()} << 0;
    QTest::addRow("empty file") << QByteArray() << QByteArrayList{} << 0;
    // With no FEND at all, no bytes count as a frame.
    QTest::addRow("no FEND") << hex("00 11 22 DB DC") << QByteArrayList{} << 0;
    QTest::addRow("only FENDs") << hex("C0 C0 C0") << QByteArrayList{} << 0;
}

// The same bytes give the same frames whether they arrive at once, one byte at
// a time (every escape split over two blocks), or from a file.
void TestKissReader::framing()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArrayList, expectedLines);
    QFETCH(int, expectedBeacons);

    DecodeSession whole;
    DecodeKissBytes(whole, log);
    QCOMPARE(lines(whole), expectedLines);
    QCOMPARE(whole.beacons().BeaconCount(), expectedBeacons);

    // A pipe read one byte at a time: every escape split over two blocks.
    const FramedLines byByte = FrameAsStream(log, 1);
    QCOMPARE(byByte.lines, expectedLines);
    // FrameInPlace over the same bytes must equal the byte-by-byte result in everything
    // FramedLines compares, not just the lines.
    QCOMPARE(byByte, FrameInPlace(log));

    // Written to a real file, so DecodeKissFile's read path is checked against the same lines and
    // beacon count.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("log.kss")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();
    DecodeSession fromFile;
    QVERIFY(fromFile.DecodeKissFile(file.fileName()));
    QCOMPARE(lines(fromFile), expectedLines);
    QCOMPARE(fromFile.beacons().BeaconCount(), expectedBeacons);
}

void TestKissReader::brokenEscape_logsFrameButDecodesNothing_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArrayList>("expectedLines");
    QTest::addColumn<int>("expectedBeacons");
    QTest::addColumn<int>("expectedBroken");

    // A beacon with a stray FESC in place of a byte: 47 bytes as read.
    const QByteArray b = KissBytes::beacon();
    // Byte 20 is replaced by a FESC rather than one being inserted, so the frame keeps its 47
    // bytes yet must not become a beacon.
    const QByteArray stray = b.left(20) + char(0xDB) + b.mid(21);
    // 46 beacon bytes and then a FESC, also 47 bytes, with the FESC right before the closing FEND
    // or the end of the file.
    const QByteArray fescLast = b.left(46) + char(0xDB);
    const QByteArray fend(1, char(0xC0));
    // The log line of a frame taken as read, so a stray FESC shows in the hex as DB.
    auto line = [](const QByteArray &frame) { return QByteArray::number(frame.size()) + " | " + frame.mid(1).toHex().toUpper(); };
    QTest::addRow("FESC before other byte in a beacon") << fend + stray + fend << QByteArrayList{line(stray)} << 0 << 1;
    QTest::addRow("FESC last in a beacon") << fend + fescLast + fend << QByteArrayList{line(fescLast)} << 0 << 1;
    QTest::addRow("FESC last in a beacon cut off by the end of the file")
        << fend + fescLast << QByteArrayList{line(fescLast)} << 0 << 1;
    // The damaged frame must not affect its neighbours: both beacons decode and one frame counts
    // as broken.
    QTest::addRow("damaged frame between two beacons")
        << KissBytes::framed(b) + hex("C0 00 DB 41 C0") + KissBytes::framed(b)
        << QByteArrayList{beaconLine(), "3 | DB41", beaconLine()} << 2 << 1;
    // The DB DC after the lone DB still becomes C0, yet the frame counts as broken because of the
    // first DB.
    QTest::addRow("FESC before FESC") << hex("C0 00 DB DBDC C0") << QByteArrayList{"3 | DBC0"} << 0 << 1;
    QTest::addRow("two damaged frames") << hex("C0 00 DB 41 C0 C0 00 42 DB C0")
                                        << QByteArrayList{"3 | DB41", "3 | 42DB"} << 0 << 2;
    // framed() escapes the DB and C0 placed in the beacon, so the frame is whole and decodes to
    // one beacon, with none broken.
    QTest::addRow("whole escapes are no damage")
        << KissBytes::framed(KissBytes::withByte(KissBytes::withByte(b, 30, 0xDB), 31, 0xC0))
        << QByteArrayList{line(KissBytes::withByte(KissBytes::withByte(b, 30, 0xDB), 31, 0xC0))} << 1 << 0;
}

// A stray FESC (a noisy serial line) makes the frame damaged: its bytes are
// logged as read, but it is no beacon, whatever its length.
void TestKissReader::brokenEscape_logsFrameButDecodesNothing()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArrayList, expectedLines);
    QFETCH(int, expectedBeacons);
    QFETCH(int, expectedBroken);

    DecodeSession whole;
    DecodeKissBytes(whole, log);
    QCOMPARE(lines(whole), expectedLines);
    QCOMPARE(whole.beacons().BeaconCount(), expectedBeacons);
    QCOMPARE(whole.brokenEscapeFrames(), expectedBroken);

    // A pipe read one byte at a time: every escape split over two blocks.
    const FramedLines byByte = FrameAsStream(log, 1);
    QCOMPARE(byByte.lines, expectedLines);
    // broken holds one flag per frame; the number of true flags is the number of damaged frames.
    QCOMPARE(byByte.broken.count(true), expectedBroken);
    QCOMPARE(byByte, FrameInPlace(log));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("log.kss")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();
    DecodeSession fromFile;
    QVERIFY(fromFile.DecodeKissFile(file.fileName()));
    QCOMPARE(lines(fromFile), expectedLines);
    QCOMPARE(fromFile.beacons().BeaconCount(), expectedBeacons);
    QCOMPARE(fromFile.brokenEscapeFrames(), expectedBroken);
}

void TestKissReader::timeStamp_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("rxTimeText");
    QTest::addColumn<QString>("beaconRxTime");

    const QByteArray beacon = KissBytes::framed(KissBytes::beacon());
    // A frame holding a date is taken as a stamp; RxTimeText keeps its text, and so does the
    // reception time of the beacon after it.
    QTest::addRow("ISO 2017") << KissBytes::stamp("2017-06-21 12:00:00") + beacon
                              << QByteArray("2017-06-21 12:00:00") << "2017-06-21 12:00:00";
    QTest::addRow("ISO 2024") << KissBytes::stamp("2024-06-21 12:00:00") + beacon
                              << QByteArray("2024-06-21 12:00:00") << "2024-06-21 12:00:00";
    QTest::addRow("German 2024") << KissBytes::stamp("21.06.2024 12:00:00") + beacon
                                 << QByteArray("21.06.2024 12:00:00") << "21.06.2024 12:00:00";
    // A longer stamp keeps its whole text in RxTimeText, but the beacon gets only its first 19
    // characters.
    QTest::addRow("longer than 19") << KissBytes::stamp("2017-06-21 12:00:00 UTC station 1") + beacon
                                    << QByteArray("2017-06-21 12:00:00 UTC station 1") << "2017-06-21 12:00:00";
    // A stamp shorter than 19 characters is used whole for both.
    QTest::addRow("shorter than 19") << KissBytes::stamp("RX 2017-06-21") + beacon
                                     << QByteArray("RX 2017-06-21") << "RX 2017-06-21";
    QTest::addRow("year last") << KissBytes::stamp("12:00:00 21.06.2017") + beacon
                               << QByteArray("12:00:00 21.06.2017") << "12:00:00 21.06.2017";
    // In this row and the next three, no stamp is taken and both texts stay empty.
    QTest::addRow("year 1999 is no stamp") << KissBytes::stamp("1999-12-31 23:59:59") + beacon
                                           << QByteArray() << QString();
    QTest::addRow("20 and one digit is no stamp") << KissBytes::stamp("note 20x5") + beacon << QByteArray() << QString();
    // Bytes 17 to 20 of the beacon are replaced by the text 2017; the frame is still a beacon and
    // must not be read as a stamp.
    const QByteArray beaconWith2017 = KissBytes::beacon().left(17) + "2017" + KissBytes::beacon().mid(21);
    QTest::addRow("beacon holding 2017 is no stamp") << KissBytes::framed(beaconWith2017) << QByteArray() << QString();
    QTest::addRow("no stamp yet") << beacon << QByteArray() << QString();

    using KissBytes::binaryStamp;
    // Binary stamps count milliseconds from 1970, as the row of 0 shows; e.g. 1687350896789 gives
    // 2023-06-21 12:34:56, with the 789 ms dropped.
    QTest::addRow("binary stamp, milliseconds dropped")
        << binaryStamp(1687350896789) + beacon << QByteArray("2023-06-21 12:34:56") << "2023-06-21 12:34:56";
    QTest::addRow("binary stamp holding C0 and DB, escaped")
        << binaryStamp(0x18AC0DB0000) + beacon << QByteArray("2023-09-23 07:04:52") << "2023-09-23 07:04:52";
    QTest::addRow("binary stamp of 1970") << binaryStamp(0) + beacon << QByteArray("1970-01-01 00:00:00")
                                          << "1970-01-01 00:00:00";
    // 253402300799999 is the last millisecond accepted; the next row, one millisecond later, sets
    // nothing.
    QTest::addRow("binary stamp, last instant of 9999")
        << binaryStamp(253402300799999) + beacon << QByteArray("9999-12-31 23:59:59") << "9999-12-31 23:59:59";
    QTest::addRow("binary stamp of year 10000 sets nothing")
        << binaryStamp(253402300800000) + beacon << QByteArray() << QString();
    // quint64(-1000) carries the bit pattern of -1000 ms, a time before 1970, which sets nothing.
    QTest::addRow("binary stamp before 1970 sets nothing")
        << binaryStamp(quint64(-1000)) + beacon << QByteArray() << QString();
    // Command byte 9 followed by 8 bytes of text: read as a binary stamp it is out of range, and
    // the 2017 in it must not make it a text stamp either.
    QTest::addRow("binary stamp out of range holding 2017 sets nothing")
        << KissBytes::framed("\x09" "2017-06-") + beacon << QByteArray() << QString();
    // An out-of-range binary stamp leaves the stamp before it in force.
    QTest::addRow("binary stamp out of range keeps the stamp before")
        << KissBytes::stamp("2017-06-21 12:00:00") + binaryStamp(253402300800000) + beacon
        << QByteArray("2017-06-21 12:00:00") << "2017-06-21 12:00:00";
    // With command byte 9, 7 or 9 bytes after it give no stamp, unlike the 8 of the valid binary
    // stamps above.
    QTest::addRow("command byte 9 and 7 bytes is no stamp")
        << KissBytes::framed(KissBytes::hex("09 0000018 8DDF368")) + beacon << QByteArray() << QString();
    QTest::addRow("command byte 9 and 9 bytes is no stamp")
        << KissBytes::framed(KissBytes::hex("09 00000188DDF36895 00")) + beacon << QByteArray() << QString();
    // 0x19 keeps the 9 in its low nibble but has port 1 in its high nibble, and the frame is not
    // read as a stamp.
    QTest::addRow("port 1 binary command is no stamp")
        << binaryStamp(1687350896789, 0x19) + beacon << QByteArray() << QString();
    // A stamp frame with a broken escape is logged but ignored, so the text stamp before it stays.
    QTest::addRow("text stamp with a broken escape sets nothing")
        << KissBytes::stamp("2017-06-21 12:00:00") + KissBytes::hex("C0 00 323032342D30312D3031 DB41 C0") + beacon
        << QByteArray("2017-06-21 12:00:00") << "2017-06-21 12:00:00";
    QTest::addRow("binary stamp with its FESC last sets nothing")
        << KissBytes::stamp("2017-06-21 12:00:00") + KissBytes::hex("C0 09 00000188DDF368 DB C0") + beacon
        << QByteArray("2017-06-21 12:00:00") << "2017-06-21 12:00:00";
    // Whichever stamp comes last, text or binary, sets the time; the next row shows the reverse
    // order.
    QTest::addRow("binary stamp after a text stamp")
        << KissBytes::stamp("2017-06-21 12:00:00") + binaryStamp(1687350896789) + beacon
        << QByteArray("2023-06-21 12:34:56") << "2023-06-21 12:34:56";
    QTest::addRow("text stamp after a binary stamp")
        << binaryStamp(1687350896789) + KissBytes::stamp("2017-06-21 12:00:00") + beacon
        << QByteArray("2017-06-21 12:00:00") << "2017-06-21 12:00:00";
}

void TestKissReader::timeStamp()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, rxTimeText);
    QFETCH(QString, beaconRxTime);

    DecodeSession state;
    DecodeKissBytes(state, log);
    QCOMPARE(state.RxTimeText(), rxTimeText);
    // Every row holds exactly one beacon, so record 1 is the one under the stamps.
    QCOMPARE(state.beacons().BeaconCount(), 1);
    QCOMPARE(state.beacons().record(1).RxTime, beaconRxTime);
}

void TestKissReader::stampCarriesAcrossFiles()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.kss"));
    const QString second = dir.filePath(QStringLiteral("b.kss"));
    QFile a(first), b(second);
    QVERIFY(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(KissBytes::stamp("2017-06-21 12:00:00"));
    b.write(KissBytes::framed(KissBytes::beacon()));
    a.close();
    b.close();

    DecodeSession state;
    QVERIFY(state.DecodeKissFile(first));
    QVERIFY(state.DecodeKissFile(second));
    // The stamp read from the first file still applies to the beacon in the second, because both
    // DecodeKissFile calls use one session.
    QCOMPARE(state.beacons().record(1).RxTime, QStringLiteral("2017-06-21 12:00:00"));
}

// What gr-satellites' KISS server sent for three beacons: a binary stamp
// before each.
void TestKissReader::grSatellitesStream_givesItsStampTimes()
{
    DecodeSession state;
    QVERIFY(state.DecodeKissFile(QStringLiteral(LIVE_DATA_DIR "/gr-satellites-stream.kss")));
    // Six frames: three stamps, counted by stampCount, and three beacons.
    QCOMPARE(state.frameLog().count(), 6);
    QCOMPARE(state.stampCount(), 3);
    QCOMPARE(state.beacons().BeaconCount(), 3);
    QCOMPARE(state.beacons().rxTime(1), QStringLiteral("2026-12-13 13:05:06"));
    QCOMPARE(state.beacons().rxTime(2), QStringLiteral("2026-12-13 13:05:07"));
    QCOMPARE(state.beacons().rxTime(3), QStringLiteral("2026-12-13 13:05:07"));
    QCOMPARE(state.beacons().addressText(1), QStringLiteral("CQ     -> N0CALL"));
    QCOMPARE(state.beacons().obcDate(3)->time(), QTime(12, 0, 40));
}

void TestKissReader::longFrame_logsAllBytes()
{
    // 600 bytes with values i % 97, so none is C0 or DB. The line must hold all 599 bytes after
    // the command byte, and the short frame after it must still frame on its own.
    QByteArray frame(600, '\0');
    for (int i = 1; i < frame.size(); ++i)
        frame[i] = char(i % 97);
    const QByteArray log = KissBytes::framed(frame) + hex("C0 00 AA BB C0");

    DecodeSession state;
    DecodeKissBytes(state, log);
    QCOMPARE(state.frameLog().line(0), "600 | " + frame.mid(1).toHex().toUpper());
    QCOMPARE(state.frameLog().line(1), QByteArray("3 | AABB"));
}

void TestKissReader::parts_sortAsWhole_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QList<qsizetype>>("cuts");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("beacons");

    // A cut 39 bytes from its start falls between the DB at 38 and the DC after it.
    const QByteArray escaped = KissBytes::numberedBeacon(0xC0);   // "DB DC" at byte 38
    const QByteArray stampA = KissBytes::stamp("2026-12-14 10:00:00");
    const QByteArray stampB = KissBytes::stamp("2026-12-14 10:00:01");
    const QByteArray b1 = KissBytes::numberedBeacon(1);
    const QByteArray b2 = KissBytes::numberedBeacon(2);
    // Four beacons under two stamps, plus a short frame that is no beacon; b1 appears under both
    // stamps.
    const QByteArray log = stampA + b1 + escaped + stampB + b2 + hex("C0 00 1122 C0") + b1;
    const qsizetype atB = log.indexOf(stampB);
    const qsizetype afterB = atB + stampB.size();
    QTest::addRow("whole") << log << QList<qsizetype>{} << QString() << 4;
    QTest::addRow("cut on a FEND") << log << QList<qsizetype>{atB} << QString() << 4;
    QTest::addRow("cut inside an escape")
        << log << QList<qsizetype>{log.indexOf(escaped) + 39} << QString() << 4;
    // The second part starts 10 bytes into b2 and holds no stamp, so b2 must still come out under
    // stampB from the part before.
    QTest::addRow("part without a stamp, under the one before")
        << log << QList<qsizetype>{afterB + 10} << QString() << 4;
    QTest::addRow("several cuts in one frame")
        << log << QList<qsizetype>{atB + 1, atB + 2, atB + 3} << QString() << 4;
    // The log lacks its final FEND and the cut lies 20 bytes before the end, so the last part ends
    // mid-frame at the end of the data.
    QTest::addRow("no FEND after the cut") << log.chopped(1) << QList<qsizetype>{log.size() - 20} << QString() << 4;
    QList<qsizetype> everyByte;
    for (qsizetype at = 0; at < log.size(); ++at)
        everyByte << at;
    QTest::addRow("a cut at every byte") << log << everyByte << QString() << 4;
    // Two beacons lie before any stamp, with a cut inside the second, and only the last b1 is
    // under stampA.
    QTest::addRow("beacons before any stamp") << b1 + b2 + stampA + b1 << QList<qsizetype>{b1.size() + 5}
                                              << QString() << 3;
    QTest::addRow("bytes before the first FEND, cut among them")
        << hex("1122 3344") + b1 + stampA + b2 << QList<qsizetype>{2, 30} << QString() << 2;
    // The cut puts the damaged frame in a later part, where it must be counted as in the whole
    // log.
    QTest::addRow("broken escape in a later part")
        << b1 + stampA + hex("C0 00 DB 41 C0") + b2 << QList<qsizetype>{b1.size() + 5} << QString() << 2;
    // The middle beacon has byte 8 set to 0x9E. With the source N0CALL it is skipped, so 2 beacons
    // count wherever the cut falls.
    QTest::addRow("with a source, other senders skipped in each part")
        << stampA + b1 + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 8, 0x9E)) + stampB + b2
        << QList<qsizetype>{b1.size() + 30} << QStringLiteral("N0CALL") << 2;
}

// A log lying in memory is looked over 64 bytes at a time: FENDs and escapes
// on either side of each block's edge, and frames spanning several blocks,
// frame as a pipe read byte by byte does, wherever the log starts.
void TestKissReader::inPlace_anyPlaceInABlock_framesAsStream()
{
    // The 150 data bytes mix plain bytes with DB DC and DB DD pairs, so the frame spans several
    // 64-byte blocks with escapes at varied offsets.
    QByteArray longFrame = hex("C0 00");
    for (int i = 0; i < 150; ++i)
        longFrame += i % 37 == 5 ? hex("DB DC") : i % 41 == 7 ? hex("DB DD") : QByteArray(1, char(i));
    // After the long frame come adjacent FENDs, frames with stray and trailing FESCs, a beacon
    // holding C0, and a last frame ending in FESC with no closing FEND.
    const QByteArray pattern = longFrame + hex("C0 C0 00 DB 41 DB C0 00 41 DB DC DB C0 00 DB") + hex("DB DC C0")
                               + KissBytes::numberedBeacon(0xC0) + hex("C0 00 11 DB");
    // Shifting the start by 0 to 64 filler bytes, all before the first FEND, moves each byte of
    // the pattern through every offset within a 64-byte block.
    for (int shift = 0; shift <= 64; ++shift) {
        const QByteArray log = QByteArray(shift, '\x11') + pattern;
        const FramedLines byByte = FrameAsStream(log, 1);
        // At least six lines are required, so a framing that lost everything cannot match
        // trivially.
        QVERIFY(byByte.lines.size() >= 6);
        QCOMPARE(FrameInPlace(log), byByte);
    }
}

// A big log is framed in parts at once, each from its first FEND on: frames,
// beacons, the stamps they are under and the counts come out as from the
// whole log framed in one go.
void TestKissReader::parts_sortAsWhole()
{
    QFETCH(QByteArray, log);
    QFETCH(QList<qsizetype>, cuts);
    QFETCH(QString, source);
    QFETCH(int, beacons);

    // An empty source column means no filter; otherwise the text is parsed into a BeaconSource.
    const std::optional<BeaconSource> from =
        source.isEmpty() ? std::nullopt : BeaconSource::parse(source);
    const SortedLog whole = SortInParts(log, {}, from);
    // Pinning the beacon count of the whole-log result keeps a fault shared by both calls from
    // passing unnoticed.
    QCOMPARE(whole.beacons.size(), beacons);
    QCOMPARE(SortInParts(log, cuts, from), whole);
}

// A log big enough to be read and framed in parts on this machine's cores
// gives what framing it in one go gives, every time.
void TestKissReader::bigLog_readInParts_framedAsWhole()
{
    QByteArray log;
    // Beacons are added until the log passes 17 << 20 bytes (17 MiB), with a text stamp after
    // every tenth; n % 256 covers every byte value.
    for (int n = 0; log.size() < (17 << 20); ++n) {
        log += KissBytes::numberedBeacon(n % 256);   // 0xC0 and 0xDB escaped
        if (n % 10 == 0)
            log += KissBytes::stamp("2026-12-14 10:00:" + QByteArray::number(n % 60).rightJustified(2, '0'));
    }
    // The log sorted whole in one part is the reference that each session run must match.
    const SortedLog whole = SortInParts(log, {});

    // Three runs, since parts handled on several threads may finish in a different order each
    // time.
    for (int run = 0; run < 3; ++run) {
        DecodeSession session;
        DecodeKissBytes(session, log);
        QCOMPARE(session.frameLog().count(), whole.lines.size());
        for (qsizetype i = 0; i < whole.lines.size(); ++i) {
            if (session.frameLog().line(i) != whole.lines[i])
                QFAIL(qPrintable(QStringLiteral("frame %1 differs").arg(i)));
        }
        QCOMPARE(session.beacons().BeaconCount(), whole.beacons.size());
        for (int slot = 1; slot <= whole.beacons.size(); ++slot) {
            // stampFrame gives the frame whose stamp a beacon is under; every slot must match the
            // reference.
            if (session.beacons().stampFrame(slot) != whole.beacons[slot - 1].second)
                QFAIL(qPrintable(QStringLiteral("beacon %1 under another stamp").arg(slot)));
        }
        QCOMPARE(session.stampCount(), whole.state.stampCount);
    }
}

void TestKissReader::unreadableFile_changesNothing()
{
    QTemporaryDir dir;
    DecodeSession state;
    const QString missing = dir.filePath(QStringLiteral("missing.kss"));
    // A missing file fails with its own path in the failure and a non-empty text.
    const Result<> notThere = state.DecodeKissFile(missing);
    QVERIFY(!notThere);
    QCOMPARE(notThere.failure().path, missing);
    QVERIFY(!FailureText(notThere.failure()).isEmpty());
    const Result<> folder = state.DecodeKissFile(dir.path());
    QVERIFY(!folder);
    // Opening a directory fails with the text "Is a directory", and neither failure adds frames or
    // beacons to the session.
    QCOMPARE(FailureText(folder.failure()), QStringLiteral("Is a directory"));
    QCOMPARE(state.frameLog().count(), 0);
    QCOMPARE(state.beacons().BeaconCount(), 0);
}

QTEST_APPLESS_MAIN(TestKissReader)
#include "tst_kiss_reader.moc"
