/*
 * Tests the reading of a bar-separated export of received frames. ReadSatnogsExport turns text
 * into time-stamped frames with their observers and counts bad rows, and LooksLikeSatnogsExport
 * tells such text apart from a KISS log. DecodeSession loads either kind of file into a
 * BeaconStore and a frame log, and WriteJsonLines writes that store out. The helpers build rows
 * from a KissBytes beacon with one byte varied, so rows can differ in their frame as well as in
 * their time. The session tests chain file, session, store and JSON, and the order of loading
 * decides slot numbers and carried times.
 */
#include "kiss_bytes.h"

#include "export/json_lines.h"
#include "satnogs/satnogs_export.h"
#include "session/decode_session.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSatnogsExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs every private slot as a test; a slot ending in _data fills the table that its
    // namesake reads with QFETCH, one run per row.
    void rows_data();
    void rows();
    void newestFirst_readOldestFirst_copiesWithinWindowCountOnce();
    void recognisedByContent_data();
    void recognisedByContent();
    void session_beaconsUnderStampsOfTheirTime();
    void session_exportAndKissLogInOneLoad();
    void json_observersOnlyForExportBeacons();
};

namespace {
// The beacon of KissBytes with channel byte `offset` set, as an export
// writes it: hex without the KISS command byte.
QByteArray beaconHex(int offset = 39, unsigned char value = 1)
{
    return KissBytes::withByte(KissBytes::beacon(), offset, value).mid(1).toHex().toUpper();
}

// Builds one export line: time, hex frame, an empty third field and the observer, ended by LF; the
// "a bar in the observer" row shows that the observer field takes the rest of the line.
QByteArray row(const char *time, const QByteArray &hex, const char *observer)
{
    return QByteArray(time) + '|' + hex + "||" + observer + '\n';
}

// Returns a null string when the file cannot be opened; otherwise the QFile closes, and so writes
// its bytes out, when it leaves scope, before the caller reads the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return file.fileName();
}
}

void TestSatnogsExport::rows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("badRows");
    QTest::addColumn<int>("firstBadLine");

    const QByteArray good = row("2024-03-10 09:53:03", beaconHex(), "SONIKS: Station_22-KO04hr");
    QTest::addRow("one row") << good << 1 << 0 << 0;
    // The two frames carry channel values 1 and 2, so they stay two frames although their seconds
    // are neighbours.
    QTest::addRow("lower-case hex, CR LF, no line end at the end")
        << QByteArray("2024-03-10 09:53:03|" + beaconHex().toLower() + "||a\r\n2024-03-10 09:53:04|"
                      + beaconHex(39, 2) + "||b")
        << 2 << 0 << 0;
    QTest::addRow("byte order mark") << QByteArray("\xEF\xBB\xBF" + good) << 1 << 0 << 0;
    QTest::addRow("blank lines are no rows") << QByteArray("\n" + good + "  \r\n\n") << 1 << 0 << 0;
    QTest::addRow("a bar in the observer") << row("2024-03-10 09:53:03", beaconHex(), "a|b") << 1 << 0 << 0;
    QTest::addRow("no such day")
        << QByteArray(good + row("2024-02-30 00:00:00", beaconHex(39, 2), "x")) << 1 << 1 << 2;
    QTest::addRow("hour 24") << row("2024-03-10 24:00:00", beaconHex(), "x") << 0 << 1 << 1;
    QTest::addRow("before 1970") << row("1969-12-31 23:59:59", beaconHex(), "x") << 0 << 1 << 1;
    QTest::addRow("time with milliseconds") << row("2024-03-10 09:53:03.5", beaconHex(), "x") << 0 << 1 << 1;
    QTest::addRow("odd number of hex digits") << row("2024-03-10 09:53:03", beaconHex() + "0", "x") << 0 << 1 << 1;
    QTest::addRow("no hex digit") << row("2024-03-10 09:53:03", "84ZZ", "x") << 0 << 1 << 1;
    QTest::addRow("empty frame") << row("2024-03-10 09:53:03", "", "x") << 0 << 1 << 1;
    QTest::addRow("too few fields")
        << QByteArray(good + good + "2024-03-10 09:53:03|" + beaconHex() + "|x\n" + "garbage\n" + good) << 1 << 2 << 3;
}

void TestSatnogsExport::rows()
{
    QFETCH(QByteArray, text);
    QFETCH(int, frames);
    QFETCH(int, badRows);
    QFETCH(int, firstBadLine);
    const SatnogsExport read = ReadSatnogsExport(text);
    QCOMPARE(qsizetype(read.frames.size()), frames);
    QCOMPARE(read.badRows, badRows);
    QCOMPARE(read.firstBadLine, firstBadLine);
    // Every kept frame is the 46-byte beacon without its KISS command byte, whatever the hex case
    // or line end of its row.
    for (const HeardFrame &frame : read.frames)
        QCOMPARE(frame.ax25.size(), 46);
}

// The window counts from the first hearing, not from the last copy: a copy
// 15:00 after the first still counts once, one at 15:01 again.
void TestSatnogsExport::newestFirst_readOldestFirst_copiesWithinWindowCountOnce()
{
    const QByteArray a = beaconHex(39, 1);
    const QByteArray b = beaconHex(39, 2);
    // Read from the bottom up: b at 10:00 (east) opens frame 0, a at 10:00 (north, twice) opens
    // frame 1 with north listed once, a at 10:01 adds south, b at 10:05 adds north to frame 0, a
    // at exactly 10:15:00 adds edge, and a at 10:15:01 falls outside the window and opens frame 2.
    const QByteArray text = row("2024-03-10 10:15:01", a, "late") + row("2024-03-10 10:15:00", a, "edge")
                            + row("2024-03-10 10:05:00", b, "north") + row("2024-03-10 10:01:00", a, "south")
                            + row("2024-03-10 10:00:00", a, "north") + row("2024-03-10 10:00:00", a, "north")
                            + row("2024-03-10 10:00:00", b, "east");
    const SatnogsExport read = ReadSatnogsExport(text);
    QCOMPARE(read.frames.size(), size_t(3));
    const qint64 ten = QDateTime(QDate(2024, 3, 10), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    // Rows of one second: the lower line was heard first.
    QCOMPARE(read.frames[0].ax25, QByteArray::fromHex(b));
    QCOMPARE(read.frames[0].msecsSinceEpoch, ten);
    QCOMPARE(read.frames[0].observers, (QStringList{"east", "north"}));
    QCOMPARE(read.frames[1].ax25, QByteArray::fromHex(a));
    QCOMPARE(read.frames[1].msecsSinceEpoch, ten);
    QCOMPARE(read.frames[1].observers, (QStringList{"north", "south", "edge"}));
    QCOMPARE(read.frames[2].ax25, QByteArray::fromHex(a));
    // 15 * 60 + 1 = 901 seconds after ten, the late copy's own time, since a new frame keeps the
    // time of its first hearing.
    QCOMPARE(read.frames[2].msecsSinceEpoch, ten + (15 * 60 + 1) * 1000);
    QCOMPARE(read.frames[2].observers, QStringList{"late"});
}

void TestSatnogsExport::recognisedByContent_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("isExport");
    const QByteArray good = row("2024-03-10 09:53:03", beaconHex(), "SONIKS: Station_22-KO04hr");
    QTest::addRow("export") << good << true;
    // Month 13 makes the first row bad, yet the text still counts as an export, so recognition
    // does not end at the first row.
    QTest::addRow("export whose first row is bad") << QByteArray("2024-13-10 09:53:03|00||x\n" + good) << true;
    QTest::addRow("KISS log") << QByteArray(KissBytes::stamp("2024-03-10 09:53:03") + KissBytes::framed(KissBytes::beacon()))
                              << false;
    // The row sits after a zero command byte inside one FEND-framed KISS frame; its text alone
    // must not make the log pass as an export.
    QTest::addRow("KISS log holding an export row")
        << QByteArray(KissBytes::framed(QByteArray(1, '\0') + good)) << false;
    // A frame's text may hold a whole row on a line of its own: the FEND
    // alone tells the log apart.
    QTest::addRow("KISS log holding an export row on a line of its own")
        << QByteArray(KissBytes::framed(QByteArray(1, '\0') + "note\n" + good)) << false;
    // Columns separated by semicolons, with no bars, must not be taken for export rows.
    QTest::addRow("our own CSV export") << QByteArray("Mode;Batt Voltage;\r\n3;4,5;\r\n") << false;
    QTest::addRow("empty file") << QByteArray() << false;
    QTest::addRow("plain text") << QByteArray("no frames at all\n") << false;
}

void TestSatnogsExport::recognisedByContent()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, isExport);
    QCOMPARE(LooksLikeSatnogsExport(head), isExport);
}

// A frame of an export never sets the time by its text; a stamp comes only
// where the time changes.
void TestSatnogsExport::session_beaconsUnderStampsOfTheirTime()
{
    QTemporaryDir dir;
    // A frame that is no beacon: it goes into the frame log but takes no slot, so three beacons
    // remain.
    const QByteArray note = QByteArray("QUENDAR 2099 note").toHex();
    const QString path = writeFile(dir, QStringLiteral("frames.csv"),
                                   row("2024-03-10 09:53:05", beaconHex(39, 3), "b")
                                       + row("2024-03-10 09:53:03", beaconHex(39, 2), "a")
                                       + row("2024-03-10 09:53:03", note, "a") + "not a row\n"
                                       + row("2024-03-10 09:53:03", beaconHex(39, 1), "a"));
    DecodeSession session;
    QVERIFY(session.decodeLogFile(path));
    QCOMPARE(session.skippedRows().count, 1);
    QCOMPARE(session.skippedRows().firstLine, 4);

    // Slots follow the order of hearing: the three 09:53:03 rows, read from the bottom up, give
    // value 1 in slot 1, then the note, then value 2 in slot 2, and 09:53:05 gives slot 3; byte
    // values 1 and 2 show as 25 and 50 on channel 3.
    const BeaconStore &store = session.beacons();
    QCOMPARE(store.BeaconCount(), 3);
    QCOMPARE(store.value(1, 3), 25.0);
    QCOMPARE(store.rxTime(1), QStringLiteral("2024-03-10 09:53:03"));
    QCOMPARE(store.value(2, 3), 50.0);
    QCOMPARE(store.rxTime(2), QStringLiteral("2024-03-10 09:53:03"));
    QCOMPARE(store.rxTime(3), QStringLiteral("2024-03-10 09:53:05"));
    // Log order: stamp 09:53:03, beacon 1, note, beacon 2, stamp 09:53:05, beacon 3, which makes
    // six lines with two stamps; one stamp covers all three rows of the same second.
    QCOMPARE(session.stampCount(), 2);
    QCOMPARE(session.frameLog().count(), 6);
    QCOMPARE(session.frameLog().line(0), QByteArray("9 | 0000018E27C7B418"));   // 1710064383000 ms
    // The counts in the frame log run one above the export's bytes: 46 for the beacon gives 47,
    // the note's 17 give 18, and the stamp's eight time bytes give 9.
    QVERIFY(session.frameLog().line(1).startsWith("47 | 86A240404040E0"));
    QCOMPARE(session.frameLog().line(2), "18 | " + note.toUpper());
    // After the load the session holds the latest time read, 09:53:05.
    QCOMPARE(session.RxTimeText(), QByteArray("2024-03-10 09:53:05"));

    // A KISS log read next starts a new count of skipped rows.
    const QString log = writeFile(dir, QStringLiteral("next.kss"), KissBytes::framed(KissBytes::beacon()));
    QVERIFY(session.decodeLogFile(log));
    QCOMPARE(session.skippedRows().count, 0);
}

// The last time of the export carries into the head of the KISS log after it,
// as a time stamp does from one log to the next.
void TestSatnogsExport::session_exportAndKissLogInOneLoad()
{
    QTemporaryDir dir;
    const QString exported = writeFile(dir, QStringLiteral("a.csv"), row("2024-03-10 09:53:03", beaconHex(), "a"));
    const QString log = writeFile(dir, QStringLiteral("b.kss"),
                                  KissBytes::framed(KissBytes::beacon()) + KissBytes::stamp("2024-03-11 00:00:00")
                                      + KissBytes::framed(KissBytes::beacon()));
    DecodeSession session;
    // The export's path is listed second, yet its beacon takes slot 1; the log's first frame has
    // no stamp ahead of it and takes the export's last time, 09:53:03, and only the frame after
    // the stamp gets the stamp's time.
    QVERIFY(session.decodeLogs({log, exported}));
    const BeaconStore &store = session.beacons();
    QCOMPARE(store.BeaconCount(), 3);
    QCOMPARE(store.rxTime(1), QStringLiteral("2024-03-10 09:53:03"));
    QCOMPARE(store.rxTime(2), QStringLiteral("2024-03-10 09:53:03"));
    QCOMPARE(store.rxTime(3), QStringLiteral("2024-03-11 00:00:00"));
    // Only the export's beacon lists observers; the KISS beacon in slot 2 has none.
    QVERIFY(store.observers(1));
    QVERIFY(!store.observers(2));
}

// A slot filled again by a KISS log after a load of an export lists no
// stations: the names belong to the frame, not to the slot.
void TestSatnogsExport::json_observersOnlyForExportBeacons()
{
    QTemporaryDir dir;
    const QString exported = writeFile(dir, QStringLiteral("a.csv"),
                                       row("2024-03-10 09:53:04", beaconHex(), "Zoë \"Q\" \\ \x01")
                                           + row("2024-03-10 09:53:03", beaconHex(), "SONIKS: Station_22-KO04hr"));
    const QString log = writeFile(dir, QStringLiteral("b.kss"), KissBytes::framed(KissBytes::beacon()));
    DecodeSession session;
    QVERIFY(session.decodeLogs({exported, log}));
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(WriteJsonLines(out, session.beacons()));
    const QByteArrayList lines = out.data().split('\n');
    // Both JSON lines end in LF, so the split gives a third, empty part.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("{\"slot\":1,\"address\":\"CQ     -> N0CALL\",\"rx_time\":\"2024-03-10 09:53:03\","));
    QVERIFY2(lines[0].endsWith(
                 ",\"values\":[3,4.5,0,25,50,21.25,20,19.75],\"port\":0,\"observers\":[\"SONIKS: Station_22-KO04hr\","
                 "\"Zo\xC3\xAB \\\"Q\\\" \\\\ \\u0001\"]}"),
             lines[0].constData());
    // Slot 2 comes from the KISS log, so its line ends at "port" with no observers key.
    QVERIFY(lines[1].endsWith(",\"values\":[3,4.5,0,25,50,21.25,20,19.75],\"port\":0}"));

    // After resetCount the same log fills slot 1 again; the names stayed with the export's frame,
    // so slot 1 now has none and AppendBeaconJson leaves the key out.
    session.resetCount();
    QVERIFY(session.decodeLogFile(log));
    QVERIFY(!session.beacons().observers(1));
    QByteArray line;
    AppendBeaconJson(line, session.beacons(), 1);
    QVERIFY(!line.contains("observers"));
}

// Makes a main that runs every private slot without an application object; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_APPLESS_MAIN(TestSatnogsExport)
#include "tst_satnogs_export.moc"
