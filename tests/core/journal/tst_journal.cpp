#include "journal/crc_checked_line.h"
#include "journal/journal.h"

#include <QTemporaryDir>
#include <QTest>

#include "small_tmpfs.h"
#include "test_files.h"

// A file that holds the only copy of something: lines appended whole or not
// at all, the file written again whole or left as it was, even when the disk
// fills at that moment, and one program at a time.
class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void readCrcChecked_damagedAndForeignLinesCounted();
    void rewrite_appendsGoToTheNewFile();
    void rewriteOnFullDisk_fileAsItWas_appendsStillKept_data();
    void rewriteOnFullDisk_fileAsItWas_appendsStillKept();
    void appendOnFullDisk_nothingOfItWritten();
    void secondProgram_refusedWhileHeld();
};

namespace {
QByteArray lines(int count, char fill = 'x')
{
    QByteArray bytes;
    for (int n = 0; n < count; ++n)
        bytes += CrcCheckedLine("M " + QByteArray::number(n + 1) + ' ' + QByteArray(400, fill));
    return bytes;
}
}

void TestJournal::readCrcChecked_damagedAndForeignLinesCounted()
{
    const QByteArray good = CrcCheckedLine("A 1");
    const QByteArray foreign = CrcCheckedLine("Z 2");
    QByteArray damaged = CrcCheckedLine("A 3");
    damaged[0] = 'B';
    QByteArrayList read;
    const qsizetype dropped = ForEachCrcCheckedText(good + foreign + damaged + good.left(4), [&](QByteArrayView text) {
        read.append(text.toByteArray());
        return text.startsWith("A");
    });
    QCOMPARE(read, (QByteArrayList{"A 1", "Z 2"}));
    QCOMPARE(dropped, 3);
}

void TestJournal::rewrite_appendsGoToTheNewFile()
{
    QTemporaryDir dir;
    Journal journal(dir.filePath("spool.txt"));
    QVERIFY(journal.read());
    QCOMPARE(journal.read().value(), QByteArray());
    QVERIFY(journal.openToAppend());
    QVERIFY(journal.append("one\n", Journal::Sync::ToSystem));
    QVERIFY(journal.rewrite("two\n"));
    QVERIFY(journal.append("three\n", Journal::Sync::ToDisk));
    QCOMPARE(FileBytes(journal.path()), QByteArray("two\nthree\n"));
    QVERIFY(journal.empty());
    QCOMPARE(FileBytes(journal.path()), QByteArray());
}

// A disk that fills when the file is written again: nothing of the new file
// replaces the old one, the reason is the system's, and what is appended
// after goes to the file as it was.
void TestJournal::rewriteOnFullDisk_fileAsItWas_appendsStillKept_data()
{
    AddRoomLeftRows();
}

void TestJournal::rewriteOnFullDisk_fileAsItWas_appendsStillKept()
{
    QFETCH(qint64, room);
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("no file system of its own can be mounted here (it takes root)");
    Journal journal(disk.filePath("spool.txt"));
    QVERIFY(journal.openToAppend());
    const QByteArray before = lines(17);
    QVERIFY(journal.append(before, Journal::Sync::ToSystem));
    disk.fill(room);
    const Result<> rewritten = journal.rewrite(lines(17, 'y'));
    QVERIFY(!rewritten);
    QCOMPARE(rewritten.failure().reason, QStringLiteral("No space left on device"));
    QCOMPARE(rewritten.failure().path, journal.path());
    QCOMPARE(FileBytes(journal.path()), before);
    disk.makeRoom();
    QVERIFY(journal.append("after\n", Journal::Sync::ToSystem));
    QCOMPARE(FileBytes(journal.path()), before + "after\n");
}

void TestJournal::appendOnFullDisk_nothingOfItWritten()
{
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("no file system of its own can be mounted here (it takes root)");
    Journal journal(disk.filePath("spool.txt"));
    QVERIFY(journal.openToAppend());
    QVERIFY(journal.append("first\n", Journal::Sync::ToDisk));
    disk.fill(4096);
    // More than the page left: a piece of it would fit.
    const Result<> appended = journal.append(lines(20), Journal::Sync::ToDisk);
    QVERIFY(!appended);
    QCOMPARE(appended.failure().reason, QStringLiteral("No space left on device"));
    QCOMPARE(FileBytes(journal.path()), QByteArray("first\n"));
    QVERIFY(journal.append("second\n", Journal::Sync::ToDisk));
    QCOMPARE(FileBytes(journal.path()), QByteArray("first\nsecond\n"));
}

void TestJournal::secondProgram_refusedWhileHeld()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("made/here");
    Result<std::unique_ptr<QLockFile>> first = TakeFolder(folder, "spool.lock", "the spool");
    QVERIFY(first);
    const Result<std::unique_ptr<QLockFile>> second = TakeFolder(folder, "spool.lock", "the spool");
    QVERIFY(!second);
    QCOMPARE(FailureText(second.failure()),
             "the spool is in " + QDir::toNativeSeparators(folder) + ": another program is using it");
    first.value().reset();
    QVERIFY(TakeFolder(folder, "spool.lock", "the spool"));
    const Result<std::unique_ptr<QLockFile>> nowhere = TakeFolder(QString(), "spool.lock", "the spool");
    QVERIFY(!nowhere);
    QCOMPARE(FailureText(nowhere.failure()), QStringLiteral("no folder for the spool: no data folder known"));
}

QTEST_APPLESS_MAIN(TestJournal)
#include "tst_journal.moc"
