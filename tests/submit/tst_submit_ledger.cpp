/*
 * Tests the submission ledger and set-aside list through ReadLedger, ReadSetAsideLine,
 * SetAsideLine, ReadLedgerDays and SubmitSpool. The parsing tests feed bytes straight to the
 * readers and count entries and damaged lines. The other tests work in a temporary folder where
 * SubmitSpool keeps spool.txt, ledger.txt and set-aside.txt, and some of them write those files by
 * hand before open(). A frame here is its bytes together with its received time, and
 * alreadySubmitted() and alreadyWaiting() show how add() sorted what it was given. The full-disk
 * test needs a small file system of its own and is skipped without one.
 */
#include "ledger_format.h"
#include "journal/crc_checked_line.h"
#include "set_aside_format.h"
#include "submit_options.h"
#include "submit_spool.h"
#include "small_tmpfs.h"
#include "test_files.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The ledger of what the server took: read back whole lines only, keeps a
// frame from going twice however often its logs are given, lets go of what
// is older than the days kept; and the set-aside list read back for
// --resubmit-set-aside.
class TestSubmitLedger : public QObject
{
    Q_OBJECT

private slots:
    void readLedger_data();
    void readLedger();
    void sameFramesAgain_skippedAsSubmitted_orAsWaiting();
    void sameFrameOtherTime_isAnotherFrame();
    void takenButSpoolMarkLost_notWaitingAfterReopen();
    void olderThanTheDaysKept_letGo_data();
    void olderThanTheDaysKept_letGo();
    void openOnFullDisk_refusedLedgerAsItWas_data();
    void openOnFullDisk_refusedLedgerAsItWas();
    void readSetAsideLine_data();
    void readSetAsideLine();
    void resubmitSetAside_framesBackInOrder_listEmptied();
    void ledgerDays_ofConfIni_data();
    void ledgerDays_ofConfIni();
};

// Lets QTest data columns hold the optional text and optional day count of the ledgerDays rows.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
const qint64 Received = 1498046400000;   // 2017-06-21 12:00:00 UTC

// Ledger entry n holds the frame bytes with n appended, received n ms after Received. So entry(x,
// n) and entry(y, n) name the same frame whatever their sent times, which is why the tests often
// take only .frame.
LedgerEntry entry(qint64 sent, char n)
{
    return LedgerEntry{sent, Received + n, QByteArray::fromHex("86A240404040E0") + n};
}
}

void TestSubmitLedger::readLedger_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("damaged");
    // Two ledger lines that differ in sent time, received time and frame; the rows below splice
    // and damage them.
    const QByteArray one = LedgerLine(entry(Received + 5000, 1));
    const QByteArray two = LedgerLine(entry(Received + 6000, 2));
    QTest::addRow("empty") << QByteArray() << 0 << 0;
    QTest::addRow("two whole lines") << one + two << 2 << 0;
    // The first 20 bytes of line two are a piece of a line: one damaged line, while the whole
    // first line still reads.
    QTest::addRow("the last cut off by a crash") << one + two.left(20) << 1 << 1;
    // Line two's text starts with its sent time, so turning "L 1" into "L 2" leaves its checksum
    // wrong, and the line is damaged rather than read with another time.
    QTest::addRow("a byte changed") << one + QByteArray(two).replace("L 1", "L 2") << 1 << 1;
    // A spool line whose checksum is right is still refused, because only ledger lines become
    // entries.
    QTest::addRow("CRC-checked, but no ledger line") << one + "S 1*55e16d63\n" << 1 << 1;
    // In these two rows the checksum holds but the content is refused: hex must be upper case and
    // a time must not be negative.
    QTest::addRow("lower-case hex, CRC-checked") << CrcCheckedLine("L 1 2 ab") << 0 << 1;
    QTest::addRow("a negative time, CRC-checked") << CrcCheckedLine("L -1 2 AB") << 0 << 1;
    // A blank line is one damaged line and does not stop the line after it from being read.
    QTest::addRow("a blank line") << one + "\n" + two << 2 << 1;
}

void TestSubmitLedger::readLedger()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, entries);
    QFETCH(int, damaged);
    const LedgerContents contents = ReadLedger(bytes);
    QCOMPARE(contents.entries.size(), entries);
    QCOMPARE(contents.damagedLines, damaged);
    // Every row with entries starts with line one, so its first entry carries entry 1's frame,
    // received time Received + 1 and sent time Received + 5000.
    if (entries > 0) {
        QCOMPARE(contents.entries.first().frame, entry(0, 1).frame);
        QCOMPARE(contents.entries.first().receivedMsecs, Received + 1);
        QCOMPARE(contents.entries.first().sentMsecs, Received + 5000);
    }
}

// The same log given three times: sent once. A frame still waiting is not
// added a second time either.
void TestSubmitLedger::sameFramesAgain_skippedAsSubmitted_orAsWaiting()
{
    QTemporaryDir dir;
    const QList<SubmitSpool::Frame> frames{{"one", Received}, {"two", Received}, {"three", Received + 1000}};
    {
        SubmitSpool spool(dir.path());
        QVERIFY(spool.open());
        // The two markSent() calls below take the oldest first, "one" and then "two", and each
        // goes into the ledger.
        QVERIFY(spool.add(frames));
        QVERIFY(spool.markSent());
        QVERIFY(spool.markSent());
        // The same three frames again: "one" and "two" are found in the ledger, "three" is found
        // still waiting, and nothing new waits.
        QVERIFY(spool.add(frames));
        QCOMPARE(spool.alreadySubmitted(), 2);
        QCOMPARE(spool.alreadyWaiting(), 1);
        QCOMPARE(spool.waitingCount(), 1);
    }
    // A new spool on the same folder reads the ledger and spool back, so the same add() sorts the
    // frames the same way.
    SubmitSpool again(dir.path());
    QVERIFY(again.open());
    QVERIFY(again.add(frames));
    QCOMPARE(again.alreadySubmitted(), 2);
    QCOMPARE(again.alreadyWaiting(), 1);
    QCOMPARE(again.waitingCount(), 1);
    QCOMPARE(again.oldest()->frame, QByteArray("three"));
    QVERIFY(again.markSent());
    QVERIFY(again.add(frames));
    // The counter adds up over this object's calls: 2 from its earlier add(), then 3 now that
    // "three" is sent too.
    QCOMPARE(again.alreadySubmitted(), 5);
    QCOMPARE(again.waitingCount(), 0);
    // The ledger holds each frame once, however often it was given.
    QCOMPARE(ReadLedger(FileBytes(again.ledgerPath())).entries.size(), 3);
}

// The satellite sends the same bytes on every pass: heard at another time,
// it is another frame.
void TestSubmitLedger::sameFrameOtherTime_isAnotherFrame()
{
    QTemporaryDir dir;
    SubmitSpool spool(dir.path());
    QVERIFY(spool.open());
    QVERIFY(spool.add({{"same", Received}}));
    QVERIFY(spool.markSent());
    // The same bytes received 90 minutes later are not in the ledger, so they wait.
    QVERIFY(spool.add({{"same", Received + 90 * 60 * 1000}}));
    QCOMPARE(spool.alreadySubmitted(), 0);
    QCOMPARE(spool.waitingCount(), 1);
}

// The ledger's line is what marks a frame taken: a spool whose own mark was
// lost does not send it again.
void TestSubmitLedger::takenButSpoolMarkLost_notWaitingAfterReopen()
{
    QTemporaryDir dir;
    // A spool with frames 1 and 2 waiting, their received times Received + 1 and Received + 2
    // matching entry(…, n).
    WriteFile(dir.filePath(QStringLiteral("spool.txt")),
              SpoolEntryLine(SpoolEntry{1, Received + 1, entry(0, 1).frame})
                  + SpoolEntryLine(SpoolEntry{2, Received + 2, entry(0, 2).frame}));
    // Frame 1 is in the ledger, sent now, so it is within the days kept.
    WriteFile(dir.filePath(QStringLiteral("ledger.txt")), LedgerLine(entry(QDateTime::currentMSecsSinceEpoch(), 1)));
    SubmitSpool spool(dir.path());
    QVERIFY(spool.open());
    QCOMPARE(spool.waitingCount(), 1);
    QCOMPARE(spool.oldest()->frame, entry(0, 2).frame);
    // open() wrote the spool file again without frame 1, so the drop is on disk and not only in
    // memory.
    QCOMPARE(ReadSpool(FileBytes(spool.spoolPath())).waiting.size(), 1);
}

void TestSubmitLedger::olderThanTheDaysKept_letGo_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("sentDaysAgo");
    QTest::addColumn<bool>("kept");
    // With 30 days kept, a line sent 29 days ago stays and one sent 31 days ago is dropped as the
    // spool opens.
    QTest::addRow("30 days, sent 29 days ago") << 30 << 29 << true;
    QTest::addRow("30 days, sent 31 days ago") << 30 << 31 << false;
    QTest::addRow("7 days, sent 8 days ago") << 7 << 8 << false;
    QTest::addRow("365 days, sent 200 days ago") << 365 << 200 << true;
}

void TestSubmitLedger::olderThanTheDaysKept_letGo()
{
    QFETCH(int, days);
    QFETCH(int, sentDaysAgo);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    // Frame 1's sent time is moved back by whole days in milliseconds; frame 2, sent a second ago,
    // is kept in every row.
    const qint64 sent = QDateTime::currentMSecsSinceEpoch() - qint64(sentDaysAgo) * 24 * 3600 * 1000;
    const qint64 recent = QDateTime::currentMSecsSinceEpoch() - 1000;
    WriteFile(dir.filePath(QStringLiteral("ledger.txt")), LedgerLine(entry(sent, 1)) + LedgerLine(entry(recent, 2)));
    SubmitSpool spool(dir.path(), days);
    QVERIFY(spool.open());
    // Both frames are given again. Once its ledger line is dropped, frame 1 is unknown, so it
    // counts as new and waits.
    QVERIFY(spool.add({{entry(0, 1).frame, Received + 1}, {entry(0, 2).frame, Received + 2}}));
    QCOMPARE(spool.alreadySubmitted(), kept ? 2 : 1);
    // add() does not write a frame that was let go back into the ledger; it has no line until it
    // is sent again.
    QCOMPARE(ReadLedger(FileBytes(spool.ledgerPath())).entries.size(), kept ? 2 : 1);
}

// The ledger is written again as the spool opens; a disk that fills then
// leaves it as it was and says why, and no frame it holds goes again.
void TestSubmitLedger::openOnFullDisk_refusedLedgerAsItWas_data()
{
    // The folder's lock file takes a page as it opens.
    AddRoomLeftRows(4096);
}

void TestSubmitLedger::openOnFullDisk_refusedLedgerAsItWas()
{
    QFETCH(qint64, room);
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("no file system of its own can be mounted here (it takes root)");
    const QString folder = disk.filePath(QStringLiteral("submit"));
    QList<SubmitSpool::Frame> frames;
    // Fifty frames with 60 extra bytes each make the ledger large enough that rewriting it needs
    // more room than is left.
    for (char n = 0; n < 50; ++n)
        frames.append({entry(0, n).frame + QByteArray(60, n), Received + n});
    QByteArray before;
    {
        SubmitSpool spool(folder);
        QVERIFY(spool.open());
        QVERIFY(spool.add(frames));
        while (spool.waitingCount() > 0)
            QVERIFY(spool.markSent());
        before = FileBytes(spool.ledgerPath());
    }
    // Leaves only `room` bytes free before the reopen that rewrites the ledger.
    disk.fill(room);
    {
        SubmitSpool spool(folder);
        const Result<> opened = spool.open();
        QVERIFY(!opened);
        QCOMPARE(FailureText(opened.failure()), "the submission ledger cannot be written in "
                                                    + QDir::toNativeSeparators(folder) + ": No space left on device");
        // The failed rewrite leaves the old ledger bytes in place.
        QCOMPARE(FileBytes(spool.ledgerPath()), before);
    }
    disk.makeRoom();
    SubmitSpool spool(folder);
    QVERIFY(spool.open());
    QVERIFY(spool.add(frames));
    // All 50 lines survived the refused open, so no frame is sent again.
    QCOMPARE(spool.alreadySubmitted(), 50);
    QCOMPARE(spool.waitingCount(), 0);
}

void TestSubmitLedger::readSetAsideLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QByteArray>("frame");
    // After the stamp comes the frame in upper-case hex, then a free-text reason. The 250 ms past
    // Received shows that the milliseconds are read.
    QTest::addRow("as written") << QByteArray("2017-06-21T12:00:00.250Z 86A2 HTTP 400 Bad Request: {\"frame\": 1}") << true
                                << Received + 250 << QByteArray::fromHex("86A2");
    QTest::addRow("no reason") << QByteArray("2017-06-21T12:00:00.000Z 86A2") << true << Received
                               << QByteArray::fromHex("86A2");
    QTest::addRow("an older list's line") << QByteArray("frame one: HTTP 400 Bad Request") << false << qint64(0) << QByteArray();
    // Each of these rows is refused: the time needs three millisecond digits, a real day and no
    // time before the epoch, and the hex must be upper case and in whole bytes.
    QTest::addRow("no milliseconds") << QByteArray("2017-06-21T12:00:00Z 86A2 x") << false << qint64(0) << QByteArray();
    QTest::addRow("lower-case hex") << QByteArray("2017-06-21T12:00:00.000Z 86a2 x") << false << qint64(0) << QByteArray();
    QTest::addRow("half a byte") << QByteArray("2017-06-21T12:00:00.000Z 86A x") << false << qint64(0) << QByteArray();
    QTest::addRow("no such day") << QByteArray("2017-02-30T12:00:00.000Z 86A2 x") << false << qint64(0) << QByteArray();
    QTest::addRow("before 1970") << QByteArray("1969-12-31T23:59:59.000Z 86A2 x") << false << qint64(0) << QByteArray();
    QTest::addRow("empty") << QByteArray() << false << qint64(0) << QByteArray();
}

void TestSubmitLedger::readSetAsideLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, read);
    QFETCH(qint64, msecs);
    QFETCH(QByteArray, frame);
    const std::optional<SetAsideFrame> found = ReadSetAsideLine(line);
    QCOMPARE(found.has_value(), read);
    if (found) {
        QCOMPARE(found->receivedMsecs, msecs);
        QCOMPARE(found->frame, frame);
        // The stamp is 24 characters and a space, so the search for the space ending the hex
        // starts at index 25. For "as written" it stops after "86A2"; with no reason there is no
        // such space, and the whole line is kept.
        const qsizetype hexEnd = line.indexOf(' ', 25);
        // Writing the frame back with reason "r" gives the line up to its hex, then " r" and a
        // line feed.
        QCOMPARE(SetAsideLine(*found, QStringLiteral("r")), line.left(hexEnd < 0 ? line.size() : hexEnd) + " r\n");
    }
}

void TestSubmitLedger::resubmitSetAside_framesBackInOrder_listEmptied()
{
    QTemporaryDir dir;
    {
        SubmitSpool spool(dir.path());
        QVERIFY(spool.open());
        // markSetAside() and markSent() act on the oldest waiting frame: "one" is set aside, "two"
        // sent and "three" set aside.
        QVERIFY(spool.add({{"one", Received}, {"two", Received + 1}, {"three", Received + 2}}));
        QVERIFY(spool.markSetAside(QStringLiteral("HTTP 400 Bad Request")));
        QVERIFY(spool.markSent());
        QVERIFY(spool.markSetAside(QStringLiteral("HTTP 422 Unprocessable Entity")));
    }
    // A line the user wrote stays.
    QFile list(dir.filePath(QStringLiteral("set-aside.txt")));
    QVERIFY(list.open(QIODevice::Append));
    list.write("# checked these on Monday\n");
    list.close();
    SubmitSpool spool(dir.path());
    QVERIFY(spool.open());
    // A frame that already waits before the set-aside ones come back.
    QVERIFY(spool.add({{"four", Received + 3}}));
    const Result<qsizetype> back = spool.resubmitSetAside();
    QVERIFY(back);
    // The two set-aside frames come back after "four", in the order of the list, and "two" stays
    // sent.
    QCOMPARE(*back, 2);
    QCOMPARE(spool.waitingCount(), 3);
    QList<QByteArray> order;
    for (const SpoolEntry &e : ReadSpool(FileBytes(spool.spoolPath())).waiting)
        order << e.frame;
    QCOMPARE(order, (QList<QByteArray>{"four", "one", "three"}));
    // Only the user's line is left in the list, so a second call finds nothing.
    QCOMPARE(FileBytes(spool.setAsidePath()), QByteArray("# checked these on Monday\n"));
    const Result<qsizetype> none = spool.resubmitSetAside();
    QVERIFY(none);
    QCOMPARE(*none, 0);
}

void TestSubmitLedger::ledgerDays_ofConfIni_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<int>>("days");
    // No value gives 30 days; values from 1 to 3650 are taken as they stand.
    QTest::addRow("not set") << std::optional<QString>() << std::optional<int>(30);
    QTest::addRow("90") << std::optional<QString>("90") << std::optional<int>(90);
    QTest::addRow("a day") << std::optional<QString>("1") << std::optional<int>(1);
    QTest::addRow("ten years") << std::optional<QString>("3650") << std::optional<int>(3650);
    // Zero, more than 3650, a word or an empty text give no value, so the setting is refused.
    QTest::addRow("none") << std::optional<QString>("0") << std::optional<int>();
    QTest::addRow("beyond ten years") << std::optional<QString>("3651") << std::optional<int>();
    QTest::addRow("a word") << std::optional<QString>("forever") << std::optional<int>();
    QTest::addRow("empty") << std::optional<QString>("") << std::optional<int>();
}

void TestSubmitLedger::ledgerDays_ofConfIni()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<int>, days);
    QCOMPARE(ReadLedgerDays(text), days);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestSubmitLedger)
#include "tst_submit_ledger.moc"
