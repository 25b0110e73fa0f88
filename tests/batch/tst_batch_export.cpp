/*
 * Runs quendar-decode with --csv or --tlm under a chosen locale and checks the export file it
 * writes, its one-line report on stdout, and the exit codes and messages of failing runs. decode()
 * starts the program with LC_ALL set, and each test builds its logs in a fresh temporary directory
 * from the fixture log of export_fixture.h, using WriteFile and FileBytesOrMissing from
 * test_files.h. Successful runs are compared byte for byte against CsvHeader or TlmHead followed
 * by the expected rows. Failing runs must also leave the directory exactly as the test set it up.
 */
#include "export_fixture.h"
#include "test_files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// quendar-decode --csv / --tlm, run as a user runs it.
class TestBatchExport : public QObject
{
    Q_OBJECT

private slots:
    void export_writtenBesideLastLog_data();
    void export_writtenBesideLastLog();
    void failure_exitsNonZero_data();
    void failure_exitsNonZero();
};

// Exit code, or -1 when the program timed out or crashed, with stdout and stderr.
struct Run
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// LC_ALL decides the decimal mark of the CSV; after a 30-second timeout or a crash the result is
// -1 with "did not finish" in err, which no expected message contains.
static Run decode(const QStringList &arguments, const QString &locale = QStringLiteral("en_US.UTF-8"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUENDAR_DECODE), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, "did not finish"};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Semicolon separated, with a semicolon after the last column too, and CRLF line ends.
static const QByteArray CsvHeader =
    "Mode;Batt Voltage;Batt Current;3V3 Bus Current;5V Bus Current;"
    "COMM Temperature;EPS Temperature;Battery Temperature;\r\n";
// Start of the report shared by both TLM rows; only the beacon block after it differs.
static const QByteArray TlmHead = "QUENDAR FM Telemetry Decoder   by QUENDAR ground station\r\n"
                                  "========================================================\r\n"
                                  "\r\n"
                                  "2017-06-21 12:00:00 | \r\n"
                                  "2017-06-21 12:00:00 | \r\n"
                                  "21.06.2017 12:00:20 | \r\n"
                                  "21.06.2017 12:00:20 | \r\n"
                                  "\r\n";

// Two logs given in reverse order: a.kss holds the fixture's three beacons,
// b.kss one beacon in EOP mode, received under the stamp a.kss ended with.
void TestBatchExport::export_writtenBesideLastLog_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<QByteArray>("bytes");
    // Under de_DE the decimal mark is a comma; the first three rows come from a.kss, the last from
    // b.kss, whose byte 36 set to 4 shows as Mode 4.
    QTest::addRow("CSV, German") << QStringList{"--csv"} << "de_DE.UTF-8" << "b.csv"
                                 << CsvHeader + "3;4,5;0;25;50;21,25;20;19,75;\r\n"
                                                "0;15,75;-968,503937007874;6375;0;0;-15;0,25;\r\n"
                                                "2;4,5;7,8740157480315;25;50;21,25;20;19,75;\r\n"
                                                "4;4,5;0;25;50;21,25;20;19,75;\r\n";
    // Without --beacon the report shows beacon 1, in mode NOMINAL, which is mode 3 in the first
    // CSV row.
    QTest::addRow("TLM, first beacon shown by default") << QStringList{"--tlm"} << "en_US.UTF-8" << "b.tlm"
        << TlmHead + "Mode                NOMINAL              |  Batt Voltage        4.50      V       \r\n"
                     "Batt Current        0.00      mA         |  3V3 Bus Current     25.00     mA      \r\n"
                     "5V Bus Current      50.00     mA         |  COMM Temperature    21.25     C       \r\n"
                     "EPS Temperature     20        C          |  Battery Temperature 19.75     C       \r\n";
    // --beacon counts across all logs in sorted order, so 4 is the only beacon of b.kss, shown as
    // EOP MODE.
    QTest::addRow("TLM, beacon 4 of the second log shown")
        << QStringList{"--tlm", "--beacon", "4"} << "en_US.UTF-8" << "b.tlm"
        << TlmHead + "Mode                EOP MODE             |  Batt Voltage        4.50      V       \r\n"
                     "Batt Current        0.00      mA         |  3V3 Bus Current     25.00     mA      \r\n"
                     "5V Bus Current      50.00     mA         |  COMM Temperature    21.25     C       \r\n"
                     "EPS Temperature     20        C          |  Battery Temperature 19.75     C       \r\n";
}

void TestBatchExport::export_writtenBesideLastLog()
{
    QFETCH(QStringList, options);
    QFETCH(QString, locale);
    QFETCH(QString, outputName);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    WriteFile(dir.filePath("a.kss"), ExportFixtureLog());
    WriteFile(dir.filePath("b.kss"), KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 36, 4)));

    // Logs passed b before a; the export takes its name from b.kss, last in sorted order, and is
    // written beside it.
    const Run run = decode(options + QStringList{dir.filePath("b.kss"), dir.filePath("a.kss")}, locale);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QString output = dir.filePath(outputName);
    // Stdout is one line naming the file with native separators, in the local 8-bit encoding.
    QCOMPARE(run.out, (QDir::toNativeSeparators(output) + " has been written\n").toLocal8Bit());
    QCOMPARE(FileBytesOrMissing(output), bytes);
}

void TestBatchExport::failure_exitsNonZero_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit code 3 when the export cannot be written: pass.csv as the only log would be its own
    // export.
    QTest::addRow("log named like its export") << QStringList{"--csv", "pass.csv"} << 3
                                               << "pass.csv could not be written: it is one of the logs read";
    // pass.csv sorts before pass.kss ('c' < 'k'), so pass.kss is last and its export, pass.csv, is
    // one of the logs.
    QTest::addRow("another log named like the export") << QStringList{"--csv", "pass.kss", "pass.csv"} << 3
                                                       << "pass.csv could not be written: it is one of the logs read";
    // dir.filePath("./pass.csv") names the same file by another path, so the check must compare
    // files rather than text.
    QTest::addRow("that log spelt another way") << QStringList{"--csv", "pass.kss", "./pass.csv"} << 3
                                                << "pass.csv could not be written: it is one of the logs read";
    // pass.tlm exists as a directory, set up by the test.
    QTest::addRow("directory in the report's place") << QStringList{"--tlm", "pass.kss"} << 3
                                                     << "pass.tlm could not be written: ";
    // zz.kss is never created: status 1, and no export is written even though pass.kss sorts first
    // and reads fine.
    QTest::addRow("unreadable log: nothing written") << QStringList{"--csv", "pass.kss", "zz.kss"} << 1
                                                     << "zz.kss: ";
    // Status 2 for bad use; the fixture log holds 3 beacons.
    QTest::addRow("beacon beyond the logs") << QStringList{"--tlm", "--beacon", "4", "pass.kss"} << 2
                                            << "no beacon 4: the logs hold 3";
    QTest::addRow("beacon without report") << QStringList{"--csv", "--beacon", "2", "pass.kss"} << 2
                                           << "--beacon goes with --tlm";
}

void TestBatchExport::failure_exitsNonZero()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // pass.csv also holds the fixture log, so it decodes when passed as a log; its bytes are
    // checked unchanged at the end.
    WriteFile(dir.filePath("pass.kss"), ExportFixtureLog());
    WriteFile(dir.filePath("pass.csv"), ExportFixtureLog());
    QVERIFY(QDir(dir.path()).mkdir("pass.tlm"));
    // Names ending in .kss or .csv become paths in the temporary directory while options stay as
    // they are; "./pass.csv" keeps its dot segment.
    for (QString &argument : arguments) {
        if (argument.endsWith(".kss") || argument.endsWith(".csv"))
            argument = dir.filePath(argument);
    }

    const Run run = decode(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toLocal8Bit()), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(FileBytesOrMissing(dir.filePath("pass.csv")), ExportFixtureLog());
    // The three entries the test created, hidden ones counted, are all that may remain, so no
    // partial or temporary export is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"pass.csv", "pass.kss", "pass.tlm"}));
}

QTEST_APPLESS_MAIN(TestBatchExport)
#include "tst_batch_export.moc"
