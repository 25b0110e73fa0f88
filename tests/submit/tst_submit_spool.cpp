/*
 * Tests the submission spool: how ReadSpool reads spool text line by line, the line writers, and
 * SubmitSpool working on a real folder. Every line carries a checksum. ReadSpool keeps entries
 * whose lines are whole and fit with the lines before them, counts the rest as damaged, and
 * reports the id the next entry gets. The SubmitSpool tests call open() first, then add(),
 * markSent() or markSetAside(), and open the folder again to see what the files kept. The
 * disk-limit tests are skipped where no file size limit or small file system is available.
 */
#include "spool_format.h"
#include "submit_spool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "file_size_limit.h"
#include "small_tmpfs.h"
#include "test_files.h"

// The spool on disk: what a crash leaves is read back whole or not at all,
// what the server took is not sent again, and one program holds it at a time.
class TestSubmitSpool : public QObject
{
    Q_OBJECT

private slots:
    void lines_carryTheirCrc32();
    void readSpool_data();
    void readSpool();
    void cutAnywhere_onlyWholeLinesCount();
    void reopened_waitingFramesInOrder_doneOnesGone();
    void allDone_fileEmptied();
    void setAside_reasonListed_notWaiting();
    void tornTailOfACrash_nextFramesKept();
    void secondProgram_refusedWhileHeld();
    void fullDisk_nothingAdded_spoolStillReadable();
    void openOnFullDisk_refusedSpoolAsItWas_data();
    void openOnFullDisk_refusedSpoolAsItWas();
};

namespace {
// Entry `id` holds the frame bytes with the id appended, so each id has its own frame and
// readSpool() can check frames by id.
SpoolEntry entry(quint64 id, qint64 msecs = 1498046400000)
{
    return SpoolEntry{id, msecs, QByteArray::fromHex("86A240404040E0") + char(id)};
}

QList<quint64> ids(const QList<SpoolEntry> &entries)
{
    QList<quint64> list;
    for (const SpoolEntry &e : entries)
        list << e.id;
    return list;
}

}

// The checksum is the CRC-32 of zlib and gzip over the line's text, so that
// a spool can be checked by hand (python3 -c 'import zlib; ...').
void TestSubmitSpool::lines_carryTheirCrc32()
{
    // An end line is "S id" and an entry line is "E id msecs HEX"; each is followed by '*', the
    // checksum and a line feed, with the frame written in upper-case hex.
    QCOMPARE(SpoolSentLine(1), QByteArray("S 1*55e16d63\n"));
    QCOMPARE(SpoolEntryLine(SpoolEntry{1, 1498046400000, QByteArray::fromHex("86a240")}),
             QByteArray("E 1 1498046400000 86A240*95be9f45\n"));
}

void TestSubmitSpool::readSpool_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<quint64>>("waiting");
    QTest::addColumn<qsizetype>("damaged");
    QTest::addColumn<quint64>("nextId");

    const QByteArray e1 = SpoolEntryLine(entry(1));
    const QByteArray e2 = SpoolEntryLine(entry(2));
    const QByteArray e3 = SpoolEntryLine(entry(3));
    QByteArray badCheck = e2;
    // Whichever digit stood there, the ternary always changes it.
    badCheck[5] = badCheck[5] == '0' ? '1' : '0';   // a digit of the time
    QTest::addRow("empty") << QByteArray() << QList<quint64>{} << qsizetype(0) << quint64(1);
    QTest::addRow("entries in order") << e1 + e2 + e3 << QList<quint64>{1, 2, 3} << qsizetype(0) << quint64(4);
    // A sent or set-aside line ends its entry, so ids 1 and 3 end and 2 waits; nextId is one past
    // the highest id, 4.
    QTest::addRow("sent and set aside end entries")
        << e1 + e2 + SpoolSentLine(1) + e3 + SpoolSetAsideLine(3) << QList<quint64>{2} << qsizetype(0) << quint64(4);
    QTest::addRow("a damaged digit") << e1 + badCheck + e3 << QList<quint64>{1, 3} << qsizetype(1) << quint64(4);
    // Cutting three bytes removes checksum digits, so the line is damaged and its id does not
    // count: nextId stays 2.
    QTest::addRow("last line cut off") << e1 + e2.chopped(3) << QList<quint64>{1} << qsizetype(1) << quint64(2);
    QTest::addRow("last line end missing: the line is whole")
        << e1 + e2.chopped(1) << QList<quint64>{1, 2} << qsizetype(0) << quint64(3);
    // A line of NUL bytes is one damaged line, and the entry after it still reads.
    QTest::addRow("zeros a crash left") << e1 + QByteArray(40, '\0') + '\n' + e2 << QList<quint64>{1, 2} << qsizetype(1)
                                        << quint64(3);
    // An end line needs an earlier entry with its id; this row and the next break that rule.
    QTest::addRow("end of an entry never written") << e1 + SpoolSentLine(2) << QList<quint64>{1} << qsizetype(1)
                                                   << quint64(2);
    QTest::addRow("end before its entry") << SpoolSentLine(1) + e1 << QList<quint64>{1} << qsizetype(1) << quint64(2);
    // Ids must rise, so a repeated or lower id is damaged, while nextId still follows the highest
    // id kept.
    QTest::addRow("an id again") << e1 + e2 + e2 << QList<quint64>{1, 2} << qsizetype(1) << quint64(3);
    QTest::addRow("an id going back") << e2 + e1 << QList<quint64>{2} << qsizetype(1) << quint64(3);
    // Id 0 is refused and leaves nextId at 1.
    QTest::addRow("id 0") << SpoolEntryLine(entry(0)) << QList<quint64>{} << qsizetype(1) << quint64(1);
    QTest::addRow("blank line") << e1 + "\n" + e2 << QList<quint64>{1, 2} << qsizetype(1) << quint64(3);
    // A carriage return before the line feed makes the first line damaged.
    QTest::addRow("CR LF from an editor") << e1.chopped(1) + "\r\n" + e2 << QList<quint64>{2} << qsizetype(1)
                                          << quint64(3);
}

void TestSubmitSpool::readSpool()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<quint64>, waiting);
    QFETCH(qsizetype, damaged);
    QFETCH(quint64, nextId);
    const SpoolContents contents = ReadSpool(bytes);
    QCOMPARE(ids(contents.waiting), waiting);
    QCOMPARE(contents.damagedLines, damaged);
    QCOMPARE(contents.nextId, nextId);
    for (const SpoolEntry &e : contents.waiting)
        QCOMPARE(e.frame, entry(e.id).frame);
}

// A write cut off at any byte: the lines before the cut are read, the one
// cut is not, and none reads as another.
void TestSubmitSpool::cutAnywhere_onlyWholeLinesCount()
{
    const QByteArrayList lines = {SpoolEntryLine(entry(1)), SpoolEntryLine(entry(2)), SpoolSentLine(1),
                                  SpoolEntryLine(entry(3))};
    const QByteArray bytes = lines.join();
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        QList<quint64> expected;
        qsizetype whole = 0;
        for (const QByteArray &line : lines) {
            // A line counts once every byte but its line feed is within the cut. For a first line
            // of length L, every cut from L - 1 on includes it.
            if (whole + line.size() - 1 > cut)   // the line end may be missing
                break;
            whole += line.size();
            if (line.startsWith('E'))
                expected << line.mid(2, 1).toULongLong();
            else
                expected.removeOne(line.mid(2, 1).toULongLong());
        }
        // Every cut from 0 to the whole text must give exactly these waiting ids.
        QCOMPARE(ids(ReadSpool(bytes.left(cut)).waiting), expected);
    }
}

void TestSubmitSpool::reopened_waitingFramesInOrder_doneOnesGone()
{
    QTemporaryDir dir;
    {
        SubmitSpool spool(dir.path());
        const Result<> opened = spool.open();
        QVERIFY2(opened, opened ? "" : qPrintable(FailureText(opened.failure())));
        QVERIFY(spool.add({{"one", 1}, {"two", 2}}));
        QVERIFY(spool.add({{"three", 3}}));
        // markSent() ends the oldest waiting frame, "one".
        QVERIFY(spool.markSent());
        QCOMPARE(spool.oldest()->frame, QByteArray("two"));
    }
    SubmitSpool again(dir.path());
    QVERIFY(again.open());
    QCOMPARE(again.waitingCount(), 2);
    QCOMPARE(again.oldest()->frame, QByteArray("two"));
    QCOMPARE(again.oldest()->msecs, 2);
    QVERIFY(again.markSent());
    QCOMPARE(again.oldest()->frame, QByteArray("three"));
    // The file was written again with only what waits.
    QCOMPARE(ReadSpool(FileBytes(again.spoolPath())).doneCount, 1);
}

void TestSubmitSpool::allDone_fileEmptied()
{
    QTemporaryDir dir;
    SubmitSpool spool(dir.path());
    QVERIFY(spool.open());
    QVERIFY(spool.add({{"one", 1}, {"two", 2}}));
    QVERIFY(spool.markSent());
    // While a frame still waits, the file keeps its lines.
    QVERIFY(!FileBytes(spool.spoolPath()).isEmpty());
    QVERIFY(spool.markSent());
    QCOMPARE(spool.waitingCount(), 0);
    // Once nothing waits the file is emptied, and the next add() starts it again with one entry.
    QCOMPARE(FileBytes(spool.spoolPath()), QByteArray());
    QVERIFY(spool.add({{"three", 3}}));
    QCOMPARE(ids(ReadSpool(FileBytes(spool.spoolPath())).waiting).size(), 1);
}

void TestSubmitSpool::setAside_reasonListed_notWaiting()
{
    QTemporaryDir dir;
    {
        SubmitSpool spool(dir.path());
        QVERIFY(spool.open());
        QVERIFY(spool.add({{"one", 1}, {"two", 2}}));
        // Sets aside the oldest waiting frame, "one", with this reason.
        QVERIFY(spool.markSetAside("HTTP 400 Bad Request"));
    }
    SubmitSpool again(dir.path());
    QVERIFY(again.open());
    QCOMPARE(again.waitingCount(), 1);
    QCOMPARE(again.oldest()->frame, QByteArray("two"));
    // The list line holds the received time of 1 ms as a UTC stamp with milliseconds, then the
    // frame's upper-case hex and the reason.
    QCOMPARE(FileBytes(again.setAsidePath()), QByteArray("1970-01-01T00:00:00.001Z 6F6E65 HTTP 400 Bad Request\n"));
}

// kill -9 in the middle of a line: the next run drops the piece and adds
// after it, so that the new frames do not run on from it.
void TestSubmitSpool::tornTailOfACrash_nextFramesKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spool.txt"));
    // A whole entry 1, then the first 20 bytes of entry 2, as a killed write leaves them.
    WriteFile(path, SpoolEntryLine(entry(1)) + SpoolEntryLine(entry(2)).left(20));
    {
        SubmitSpool spool(dir.path());
        QVERIFY(spool.open());
        QCOMPARE(spool.damagedLines(), 1);
        QCOMPARE(spool.waitingCount(), 1);
        QVERIFY(spool.add({{"new", 5}}));
    }
    const SpoolContents contents = ReadSpool(FileBytes(path));
    // Read back, the file has no damaged line and the new frame follows entry 1, so the piece did
    // not join with it.
    QCOMPARE(contents.damagedLines, 0);
    QCOMPARE(contents.waiting.size(), 2);
    QCOMPARE(contents.waiting[0].frame, entry(1).frame);
    QCOMPARE(contents.waiting[1].frame, QByteArray("new"));
}

void TestSubmitSpool::secondProgram_refusedWhileHeld()
{
    QTemporaryDir dir;
    // Held in a unique_ptr so that the first spool can be destroyed halfway through the test.
    auto first = std::make_unique<SubmitSpool>(dir.path());
    QVERIFY(first->open());
    SubmitSpool second(dir.path());
    const Result<> refused = second.open();
    QVERIFY(!refused);
    QVERIFY2(FailureText(refused.failure()).contains("another program is using it"), qPrintable(FailureText(refused.failure())));
    // Destroying the holder lets the folder be opened again.
    first.reset();
    SubmitSpool third(dir.path());
    QVERIFY(third.open());
}

void TestSubmitSpool::fullDisk_nothingAdded_spoolStillReadable()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    SubmitSpool spool(dir.path());
    QVERIFY(spool.open());
    QVERIFY(spool.add({{"one", 1}}));
    const qint64 before = FileBytes(spool.spoolPath()).size();
    {
        // Caps file size at the spool's present size plus 10 bytes while this object lives.
        const FileSizeLimit fullDisk(before + 10);
        QVERIFY(fullDisk.active());
        // The line of a 100-byte frame is far longer than 10 bytes, so add() must fail and give a
        // reason.
        const Result<> added = spool.add({{QByteArray(100, 'x'), 2}});
        QVERIFY(!added);
        QVERIFY2(!FailureText(added.failure()).isEmpty(), "no reason given");
    }
    // The refused frame does not wait, and the next add() reads back with no damaged line, so
    // nothing of the failed write stays in the way.
    QCOMPARE(spool.waitingCount(), 1);
    QVERIFY(spool.add({{"three", 3}}));
    const SpoolContents contents = ReadSpool(FileBytes(spool.spoolPath()));
    QCOMPARE(contents.damagedLines, 0);
    QCOMPARE(contents.waiting.size(), 2);
    QCOMPARE(contents.waiting[1].frame, QByteArray("three"));
#else
    QSKIP("no file size limit here");
#endif
}

// The spool is written again as it opens; a disk that fills then leaves it
// as it was and says why, and every frame waits once there is room.
void TestSubmitSpool::openOnFullDisk_refusedSpoolAsItWas_data()
{
    // The folder's lock file takes a page as it opens.
    AddRoomLeftRows(4096);
}

void TestSubmitSpool::openOnFullDisk_refusedSpoolAsItWas()
{
    QFETCH(qint64, room);
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("no file system of its own can be mounted here (it takes root)");
    const QString folder = disk.filePath(QStringLiteral("submit"));
    QByteArray before;
    {
        SubmitSpool spool(folder);
        QVERIFY(spool.open());
        QList<SubmitSpool::Frame> frames;
        for (int n = 0; n < 50; ++n)
            frames.append({entry(quint64(n)).frame + QByteArray(60, char(n)), 1498046400000 + n});
        QVERIFY(spool.add(frames));
        before = FileBytes(spool.spoolPath());
    }
    disk.fill(room);
    {
        SubmitSpool spool(folder);
        const Result<> opened = spool.open();
        QVERIFY(!opened);
        QCOMPARE(FailureText(opened.failure()), "the submission spool cannot be written in "
                                                    + QDir::toNativeSeparators(folder) + ": No space left on device");
        // The refused open keeps the old spool bytes.
        QCOMPARE(FileBytes(spool.spoolPath()), before);
    }
    disk.makeRoom();
    SubmitSpool spool(folder);
    QVERIFY(spool.open());
    QCOMPARE(spool.waitingCount(), 50);
    // Once there is room, all 50 frames wait again, the oldest first.
    QCOMPARE(spool.oldest()->msecs, 1498046400000);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestSubmitSpool)
#include "tst_submit_spool.moc"
