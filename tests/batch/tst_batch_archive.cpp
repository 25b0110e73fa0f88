/*
 * Runs quendar-decode with --archive on SQLite archive files the way a station's scripts would. It
 * imports logs and network exports, reads beacons back with spans and output modes, and checks
 * each result against decoding the logs directly. initTestCase writes three inputs that most tests
 * import: a text-stamped log, a binary-stamped log and an export. Tests that write archives use
 * their own file names or temporary directories. Further tests cover damaged, missing and
 * read-only archives, rejected command lines, a killed import, an import held by a lock and ended
 * by a signal, and a full disk.
 */
#include "archive_fixture.h"
#include "decode_listing.h"
#include "read_only_folder.h"
#include "small_tmpfs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace ArchiveFixture;

// quendar-decode --archive, run as a station's scripts run it.
class TestBatchArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void import_linePerFile_againAddsNothing();
    void span_outputsAsDecodingTheLogs_data();
    void span_outputsAsDecodingTheLogs();
    void exports_besideTheArchive_sameBytesAsBesideTheLog_data();
    void exports_besideTheArchive_sameBytesAsBesideTheLog();
    void badArchive_reasonAndPath_data();
    void badArchive_reasonAndPath();
    void readOnlyArchive_importFailsArchiveKept();
    void usage_data();
    void usage();
    void killedMidImport_againNothingTwiceNothingMissing();
    void importWaitingForALock_signalEndsItWithinTwoSeconds_data();
    void importWaitingForALock_signalEndsItWithinTwoSeconds();
    void importOntoAFullDisk_saysSoExits3();

private:
    // A path in m_dir, where tests that name the same file share it.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QString m_log;       // two text stamps, three beacons, 2026-03-01
    QString m_binary;    // binary stamps, 2026-03-02 and 2026-03-03
    QString m_export;    // the log's second beacon heard by two stations, and one more
};

void TestBatchArchive::initTestCase()
{
    using namespace KissBytes;
    m_log = path("1-station.kss");   // in the order of their times, as a load sorts them
    // Beacon 1 at Day, beacon 2 without a stamp of its own, beacon 3 at Day + 20 minutes.
    QVERIFY(writeFile(m_log, textStampedLog(1, Day) + framed(beaconFrame(2)) + textStampedLog(3, Day + 20 * Minute)));
    m_binary = path("2-binary.kss");
    // Beacons 4 and 5, one and two days after Day, with binary stamps.
    QVERIFY(writeFile(m_binary, binaryStamp(quint64(Day + 24 * 60 * Minute + 5)) + framed(beaconFrame(4))
                                    + binaryStamp(quint64(Day + 48 * 60 * Minute + 7)) + framed(beaconFrame(5))));
    m_export = path("network.csv");
    // Beacon 6 heard by C, and beacon 2 twice, by B and by A.
    QVERIFY(writeFile(m_export, exportRow(6, Day + 30 * Minute, "C") + exportRow(2, Day + 2 * Minute, "B")
                                    + exportRow(2, Day + Minute, "A")));
}

void TestBatchArchive::import_linePerFile_againAddsNothing()
{
    const QString archive = path("import.sqlite");
    const DecodeRun first = RunDecode({"--archive", archive, "--import", m_log, m_export, m_binary});
    QCOMPARE(first.exitCode, 0);
    // Counts are per beacon: the export's two rows for beacon 2 count once, as already there, and
    // beacon 6 is added.
    QCOMPARE(first.out, QDir::toNativeSeparators(m_log).toUtf8() + ": added 3, already there 0, skipped 0\n"
                            + QDir::toNativeSeparators(m_export).toUtf8() + ": added 1, already there 1, skipped 0\n"
                            + QDir::toNativeSeparators(m_binary).toUtf8() + ": added 2, already there 0, skipped 0\n");
    QCOMPARE(first.err, QByteArray());   // no terminal: no progress line
    // With the files in another order, each is still reported with its own counts, all already
    // there.
    const DecodeRun again = RunDecode({"--archive", archive, "--import", m_binary, m_log, m_export});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QDir::toNativeSeparators(m_binary).toUtf8() + ": added 0, already there 2, skipped 0\n"
                            + QDir::toNativeSeparators(m_log).toUtf8() + ": added 0, already there 3, skipped 0\n"
                            + QDir::toNativeSeparators(m_export).toUtf8() + ": added 0, already there 2, skipped 0\n");
    const DecodeRun listed = RunDecode({"--archive", archive});
    QCOMPARE(listed.exitCode, 0);
    // Six beacons, one line each.
    QCOMPARE(listed.out.count('\n'), 6);
    // The second line is beacon 2, with A listed before B although B's row came first.
    QVERIFY(listed.out.split('\n')[1].endsWith(",\"observers\":[\"A\",\"B\"]}"));
}

void TestBatchArchive::span_outputsAsDecodingTheLogs_data()
{
    QTest::addColumn<QStringList>("span");
    QTest::addColumn<QStringList>("output");

    // Each span runs with the JSON listing and with --summary.
    for (const QStringList &output : {QStringList{}, QStringList{"--summary"}}) {
        const QString name = output.isEmpty() ? QStringLiteral("JSON lines") : output.first();
        QTest::addRow("%s, everything", qPrintable(name)) << QStringList{} << output;
        QTest::addRow("%s, one day", qPrintable(name)) << QStringList{"--from", "2026-03-02", "--to", "2026-03-03"} << output;
        QTest::addRow("%s, from a minute on", qPrintable(name)) << QStringList{"--from", "2026-03-01T00:20"} << output;
        QTest::addRow("%s, before a minute", qPrintable(name)) << QStringList{"--to", "2026-03-01 00:20"} << output;
        // Relative to now, so both sides may list nothing; they must still agree.
        QTest::addRow("%s, the last week", qPrintable(name)) << QStringList{"--from", "-7d"} << output;
    }
}

// The same beacons decoded from the logs with the same span, and read back
// from the archive, give the same bytes.
void TestBatchArchive::span_outputsAsDecodingTheLogs()
{
    QFETCH(QStringList, span);
    QFETCH(QStringList, output);

    const QString archive = path("span.sqlite");
    // The first row makes the archive; the rows after it read the same file.
    if (!QFile::exists(archive))
        QCOMPARE(RunDecode({"--archive", archive, "--import", m_log, m_binary}).exitCode, 0);
    // The same beacons decoded from the logs directly.
    const DecodeRun logs = RunDecode(QStringList{m_log, m_binary} + span + output);
    const DecodeRun read = RunDecode(QStringList{"--archive", archive} + span + output);
    QCOMPARE(logs.exitCode, 0);
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(read.out, logs.out);
    QCOMPARE(read.err, QByteArray());
}

void TestBatchArchive::exports_besideTheArchive_sameBytesAsBesideTheLog_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("extension");
    QTest::addRow("CSV") << "--csv" << ".csv";
    QTest::addRow("TLM") << "--tlm" << ".tlm";
}

void TestBatchArchive::exports_besideTheArchive_sameBytesAsBesideTheLog()
{
    QFETCH(QString, option);
    QFETCH(QString, extension);

    // A directory of its own, because the export is written beside its input under the input's
    // base name: day.csv beside day.kss, archive.csv beside archive.sqlite.
    QTemporaryDir dir;
    const QString log = dir.filePath("day.kss");
    QVERIFY(QFile::copy(m_log, log));
    const QString archive = dir.filePath("archive.sqlite");
    QCOMPARE(RunDecode({"--archive", archive, "--import", log}).exitCode, 0);
    const DecodeRun fromLog = RunDecode({log, option});
    const DecodeRun fromArchive = RunDecode({"--archive", archive, option});
    QCOMPARE(fromLog.exitCode, 0);
    QCOMPARE(fromArchive.exitCode, 0);
    // From an archive the program reports where it wrote the file.
    QCOMPARE(fromArchive.out, QDir::toNativeSeparators(dir.filePath("archive" + extension)).toUtf8() + " has been written\n");
    const QByteArray written = fileBytes(dir.filePath("archive" + extension));
    QVERIFY(!written.isEmpty());
    // The two exports must match byte for byte.
    QCOMPARE(written, fileBytes(dir.filePath("day" + extension)));
}

void TestBatchArchive::badArchive_reasonAndPath_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");

    QTest::addRow("not a database, read") << QByteArray("just text\n") << QStringList{} << "it is no SQLite database; it is left as it is";
    QTest::addRow("not a database, import") << QByteArray("just text\n") << QStringList{"--import"} << "it is no SQLite database; it is left as it is";
    QTest::addRow("no archive there") << QByteArray() << QStringList{} << "No such file or directory";
}

void TestBatchArchive::badArchive_reasonAndPath()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, options);
    QFETCH(QString, reason);

    // Each row names its archive after its data tag, with dashes for spaces.
    const QString archive = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".sqlite");
    // The missing-archive row writes no file.
    if (!bytes.isEmpty())
        QVERIFY(writeFile(archive, bytes));
    QStringList arguments = QStringList{"--archive", archive} + options;
    // Import rows need a log to import.
    if (!options.isEmpty())
        arguments << m_log;
    const DecodeRun run = RunDecode(arguments);
    QCOMPARE(run.exitCode, 6);
    QCOMPARE(run.out, QByteArray());
    // Exactly one line: program name, archive path and reason.
    QCOMPARE(run.err, "quendar-decode: " + QDir::toNativeSeparators(archive).toUtf8() + ": " + reason.toUtf8() + "\n");
    // The file's bytes are as written: nothing was changed.
    QCOMPARE(fileBytes(archive), bytes);
}

void TestBatchArchive::readOnlyArchive_importFailsArchiveKept()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    // An archive with m_log's three beacons.
    QCOMPARE(RunDecode({"--archive", archive, "--import", m_log}).exitCode, 0);
    const QByteArray before = RunDecode({"--archive", archive}).out;
    {
        ReadOnlyFolder readOnly(dir.path());
        // The archive file itself loses write permission too.
        QFile::setPermissions(archive, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (!readOnly.active())
            QSKIP("the folder cannot be made read-only here");
        const DecodeRun run = RunDecode({"--archive", archive, "--import", m_binary});
        // Either status is accepted, as long as the reason is the read-only one.
        QVERIFY(run.exitCode == 3 || run.exitCode == 6);
        QVERIFY2(run.err.startsWith("quendar-decode: " + QDir::toNativeSeparators(archive).toUtf8() + ": "), run.err);
        QVERIFY2(run.err.contains(": it can be read but not written: the file is read-only\n"), run.err);
        // What only reads reads it as it stands.
        const DecodeRun read = RunDecode({"--archive", archive});
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(read.out, before);
        QCOMPARE(read.err, QByteArray());
        const DecodeRun summary = RunDecode({"--archive", archive, "--summary", "--from", "2026-03-01T00:10"});
        QCOMPARE(summary.exitCode, 0);
        // From 00:10 on only beacon 3 and its stamp remain.
        QCOMPARE(summary.out, QByteArray("frames=2 beacons=1 stamps=1\n"));
        // Reading left no write-ahead log beside the archive.
        QVERIFY(!QFileInfo::exists(archive + "-wal"));
    }
    QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
    // With write permission back, the contents are still as before.
    QCOMPARE(RunDecode({"--archive", archive}).out, before);
}

void TestBatchArchive::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reason");

    QTest::addRow("--import without --archive") << QStringList{"--import", "x.kss"}
                                                << QByteArray("--import, --archive-sync and --archive-redecode go with --archive");
    QTest::addRow("--import without a log") << QStringList{"--archive", "a.sqlite", "--import"}
                                            << QByteArray("--import needs a log");
    QTest::addRow("--archive with a log") << QStringList{"--archive", "a.sqlite", "x.kss"}
                                          << QByteArray("--archive reads no log; --import adds logs to it");
    QTest::addRow("--import with --csv") << QStringList{"--archive", "a.sqlite", "--import", "--csv", "x.kss"}
                                         << QByteArray("--import takes no --csv");
    QTest::addRow("--from no time") << QStringList{"--archive", "a.sqlite", "--from", "March"}
                                    << QByteArray("--from: March is no time");
    QTest::addRow("--frames with --to") << QStringList{"x.kss", "--frames", "--to", "-1d"}
                                        << QByteArray("--frames lists every frame; --from and --to choose beacons");
}

void TestBatchArchive::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reason);

    const DecodeRun run = RunDecode(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("quendar-decode: " + reason), run.err);
    // A rejected command line must not create the archive it names.
    QVERIFY(!QFile::exists("a.sqlite"));
}

// One transaction a file: a file is in the archive whole or not at all,
// and the next import brings what the killed one did not.
void TestBatchArchive::killedMidImport_againNothingTwiceNothingMissing()
{
    QTemporaryDir dir;
    constexpr int Files = 24;
    // 24 files of 2500 beacons, 60000 in all, each beacon with its own binary stamp 20 minutes
    // after the last.
    constexpr int PerFile = 2500;
    QStringList logs;
    for (int f = 0; f < Files; ++f) {
        QByteArray bytes;
        for (int i = 0; i < PerFile; ++i) {
            const int n = f * PerFile + i;
            bytes += KissBytes::binaryStamp(quint64(Day + qint64(n) * 20 * Minute)) + KissBytes::framed(manyFrame(n));
        }
        logs << dir.filePath(QStringLiteral("log-%1.kss").arg(f, 2, 10, QLatin1Char('0')));
        QVERIFY(writeFile(logs.last(), bytes));
    }
    const QString archive = dir.filePath("archive.sqlite");
    QProcess killed;
    killed.start(QStringLiteral(QUENDAR_DECODE), QStringList{"--archive", archive, "--import"} + logs);
    QByteArray firstLines;
    // Waits until three files have been reported imported.
    while (firstLines.count('\n') < 3 && killed.waitForReadyRead(60000))
        firstLines += killed.readAllStandardOutput();
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    // kill() sends SIGKILL, so the process ends without handling it.
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    firstLines += killed.readAllStandardOutput();
    const qsizetype done = firstLines.count('\n');
    // The kill must have come after three files and before the last.
    QVERIFY2(done >= 3 && done < Files, firstLines);

    const DecodeRun again = RunDecode(QStringList{"--archive", archive, "--import"} + logs);
    QCOMPARE(again.exitCode, 0);
    const QList<QByteArray> lines = again.out.split('\n');
    static const QRegularExpression counts(QStringLiteral(": added (\\d+), already there (\\d+), skipped 0$"));
    qsizetype added = 0;
    for (int f = 0; f < Files; ++f) {
        // The rerun prints one line per file, in the order given.
        const QRegularExpressionMatch match = counts.match(QString::fromUtf8(lines[f]));
        QVERIFY2(match.hasMatch(), lines[f]);
        const int fileAdded = match.captured(1).toInt();
        QVERIFY2(fileAdded == 0 || fileAdded == PerFile, lines[f]);   // whole or nothing
        QCOMPARE(fileAdded + match.captured(2).toInt(), PerFile);
        added += fileAdded;
    }
    // Files reported done before the kill add nothing now.
    QVERIFY(added <= Files * PerFile - done * PerFile);
    // Each beacon appears once: 120000 frames, since every stamp is a frame too, with 60000
    // beacons and 60000 stamps.
    QCOMPARE(RunDecode({"--archive", archive, "--summary"}).out,
             QByteArray("frames=%1 beacons=%2 stamps=%2\n").replace("%1", QByteArray::number(2 * Files * PerFile))
                 .replace("%2", QByteArray::number(Files * PerFile)));
    // The archive lists what decoding all the logs gives.
    QCOMPARE(RunDecode({"--archive", archive}).out, RunDecode(logs).out);
}

void TestBatchArchive::importWaitingForALock_signalEndsItWithinTwoSeconds_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGINT") << int(SIGINT);
    QTest::addRow("SIGTERM") << int(SIGTERM);
}

// Another writer holds the archive: the import waits for it, and a signal
// ends that wait at once, the files not written said, with status 0.
void TestBatchArchive::importWaitingForALock_signalEndsItWithinTwoSeconds()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString archive = dir.filePath("held.sqlite");
    QCOMPARE(RunDecode({"--archive", archive, "--import", m_log}).exitCode, 0);
    QProcess import;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "lock");
        db.setDatabaseName(archive);
        QVERIFY(db.open());
        QSqlQuery lock(db);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so the import's own writes must wait
        // until the ROLLBACK.
        QVERIFY(lock.exec("BEGIN IMMEDIATE"));
        import.start(QStringLiteral(QUENDAR_DECODE), {"--archive", archive, "--import", m_binary, m_export});
        QVERIFY(import.waitForStarted());
        QTest::qWait(700);   // the import waits for the lock by now
        QElapsedTimer stopping;
        stopping.start();
        ::kill(pid_t(import.processId()), signal);
        QVERIFY(import.waitForFinished(10000));
        QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
        // Released only after the import has exited.
        QVERIFY(lock.exec("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase("lock");
    QCOMPARE(import.exitStatus(), QProcess::NormalExit);
    QCOMPARE(import.exitCode(), 0);
    QCOMPARE(import.readAllStandardOutput(), QByteArray());
    // Neither file was written, and the first one not imported is named.
    QCOMPARE(import.readAllStandardError(), "quendar-decode: stopped: 0 of 2 files imported; "
                                                + QDir::toNativeSeparators(m_binary).toUtf8()
                                                + " and those after it are not in the archive\n");
    // Importing the two files again and comparing with an archive made in one run shows that the
    // stopped run left nothing half done.
    QCOMPARE(RunDecode({"--archive", archive, "--import", m_binary, m_export}).exitCode, 0);
    const QString whole = dir.filePath("whole.sqlite");
    QCOMPARE(RunDecode({"--archive", whole, "--import", m_log, m_binary, m_export}).exitCode, 0);
    QCOMPARE(RunDecode({"--archive", archive}).out, RunDecode({"--archive", whole}).out);
}

void TestBatchArchive::importOntoAFullDisk_saysSoExits3()
{
    // A small file system that fill() fills up.
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("a small file system cannot be mounted here (it takes root)");
    disk.fill();
    const QString archive = disk.filePath("archive.sqlite");
    const DecodeRun run = RunDecode({"--archive", archive, "--import", m_log});
    QCOMPARE(run.exitCode, 3);
    // The error is the system's own reason after the archive path.
    QCOMPARE(run.err, "quendar-decode: " + QDir::toNativeSeparators(archive).toUtf8() + ": No space left on device\n");
}

QTEST_APPLESS_MAIN(TestBatchArchive)
#include "tst_batch_archive.moc"
