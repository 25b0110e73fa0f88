/*
 * Checks the window's two export commands, WriteCSVFile and WriteTLMFile, by triggering their menu
 * items on a WindowFixture and reading the status line and the written files. Logs are written by
 * writeLog and loaded through a PresetLogFileDialog. Before any log is loaded, each command only
 * reports that there is no input file. After a load, the window's files must match byte for byte
 * what the quendar-decode program writes in the same locale. An export whose name is one of the
 * logs read is refused, and the log is left unchanged.
 */
#include "window_fixture.h"
#include "log_file_dialog.h"
#include "test_files.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

class TestWindowExports : public QObject
{
    Q_OBJECT

private slots:
    void beforeAnyLog_noInputFile();
    void afterLoad_sameBytesAsBatchProgram_data();
    void afterLoad_sameBytesAsBatchProgram();
    void logOfWorkListNamedLikeExport_isKept();
};

// Writes one time stamp and three beacons that differ only at byte 37, which is set to 11, 22 and
// 33. At (b + 60) / 20 these read 3.55, 4.10 and 4.65 V. The path is returned so that callers can
// write and name a log in one step.
static QString writeLog(const QString &path)
{
    QByteArray log = KissBytes::stamp("2017-06-21 12:00:00");
    for (const unsigned char bus : {uchar(1), uchar(2), uchar(3)})
        log += KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 37, bus * 11));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(log);
    return path;
}

void TestWindowExports::beforeAnyLog_noInputFile()
{
    WindowFixture window;
    Form1 &form = *window.form;
    for (const char *command : {"WriteCSVFile", "WriteTLMFile"}) {
        // Cleared each time, so the comparison sees this command's message and not the one left by
        // the previous command.
        StatusLine(form)->clear();
        MenuItem(form, command)->trigger();
        QCOMPARE(StatusLine(form)->text(), QStringLiteral("no input file"));
    }
    // Neither command may leave a file behind in the program folder.
    QVERIFY(QDir(window.programDir.path()).entryList({QStringLiteral("*.csv"), QStringLiteral("*.tlm")}).isEmpty());
}

void TestWindowExports::afterLoad_sameBytesAsBatchProgram_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addRow("German") << "de_DE";
    QTest::addRow("English") << "en_US";
}

// The menu commands and quendar-decode write the same files: the report's
// channel table from the beacon the navigator shows.
void TestWindowExports::afterLoad_sameBytesAsBatchProgram()
{
    QFETCH(QString, localeName);
    // The window formats numbers by the default locale, and LC_ALL below gives the batch program
    // the same one, so both use the same decimal separator.
    QLocale::setDefault(QLocale(localeName));
    QTemporaryDir dir;
    // Each export is written next to its log with the same base name, so the window's run and the
    // batch run need separate folders to avoid overwriting each other.
    QDir().mkpath(dir.filePath(QStringLiteral("window")));
    QDir().mkpath(dir.filePath(QStringLiteral("batch")));
    const QString windowLog = writeLog(dir.filePath(QStringLiteral("window/pass.kss")));
    const QString batchLog = writeLog(dir.filePath(QStringLiteral("batch/pass.kss")));

    WindowFixture window;
    Form1 &form = *window.form;
    PresetLogFileDialog dialog({windowLog});
    form.LoadLogFiles(dialog);
    // Beacon 2 is the one with byte 22, which matches the batch program's --beacon 2 and the 4.10
    // V checked in the report.
    window.navigator()->setValue(2);
    MenuItem(form, "WriteCSVFile")->trigger();
    QCOMPARE(StatusLine(form)->text(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("window/pass.csv")))
                                        + QStringLiteral(" has been written"));
    MenuItem(form, "WriteTLMFile")->trigger();

    QProcess batch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), localeName + QStringLiteral(".UTF-8"));
    batch.setProcessEnvironment(environment);
    batch.start(QStringLiteral(QUENDAR_DECODE), {QStringLiteral("--csv"), batchLog});
    QVERIFY(batch.waitForFinished() && batch.exitCode() == 0);
    batch.start(QStringLiteral(QUENDAR_DECODE), {QStringLiteral("--tlm"), QStringLiteral("--beacon"), QStringLiteral("2"), batchLog});
    QVERIFY(batch.waitForFinished() && batch.exitCode() == 0);

    const QByteArray csv = FileBytes(dir.filePath(QStringLiteral("window/pass.csv")));
    // The third beacon's byte 33 gives 4.65; the separators around it depend on the locale.
    QVERIFY(csv.contains(localeName == QLatin1String("de_DE") ? ";4,65;" : ";4.65;"));
    QCOMPARE(csv, FileBytes(dir.filePath(QStringLiteral("batch/pass.csv"))));
    const QByteArray report = FileBytes(dir.filePath(QStringLiteral("window/pass.tlm")));
    QVERIFY(report.contains(localeName == QLatin1String("de_DE") ? "4,10" : "4.10"));   // slot 2's voltage
    QCOMPARE(report, FileBytes(dir.filePath(QStringLiteral("batch/pass.tlm"))));
}

// pass.csv and pass.kss chosen together: pass.kss is read last, and its CSV
// file would take the place of the first log.
void TestWindowExports::logOfWorkListNamedLikeExport_isKept()
{
    QTemporaryDir dir;
    const QString csvLog = writeLog(dir.filePath(QStringLiteral("pass.csv")));
    const QByteArray logBytes = FileBytes(csvLog);
    WindowFixture window;
    Form1 &form = *window.form;
    PresetLogFileDialog dialog({writeLog(dir.filePath(QStringLiteral("pass.kss"))), csvLog});
    form.LoadLogFiles(dialog);
    // Three beacons from each of the two logs.
    QCOMPARE(window.store().BeaconCount(), 6);

    // The CSV file is named after the first log, pass.kss, so its path is pass.csv, which is the
    // second log read.
    MenuItem(form, "WriteCSVFile")->trigger();
    QCOMPARE(StatusLine(form)->text(),
             QDir::toNativeSeparators(csvLog) + QStringLiteral(" could not be written: it is one of the logs read"));
    // The refused export must not have touched the log's bytes.
    QCOMPARE(FileBytes(csvLog), logBytes);
    MenuItem(form, "WriteTLMFile")->trigger();
    QCOMPARE(StatusLine(form)->text(),
             QDir::toNativeSeparators(dir.filePath(QStringLiteral("pass.tlm"))) + QStringLiteral(" has been written"));
}

QTEST_MAIN(TestWindowExports)
#include "tst_window_exports.moc"
