/*
 * Checks SaveExport, which writes a decoded store to the file named after a log with an export
 * format's extension, and ExportStatusText, the message for the result. init decodes the fixture
 * log into a new DecodeSession before each test. save and expectedBytes build the same shown
 * channel rows and pass them, with the store, either to SaveExport or straight to the format's
 * write into a buffer, so the file on disk can be compared with what the format alone makes. Most
 * tests run once per entry of ExportFormats, picked by extension through formatOf.
 */
#include "export/export_file.h"
#include "decode_bytes.h"

#include "session/decode_session.h"
#include "export_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "file_size_limit.h"
#include "test_files.h"

class TestExportFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noInputFile_writesNothing_data() { kinds(); }
    void noInputFile_writesNothing();
    void written_replacesOlderFileWhole_data();
    void written_replacesOlderFileWhole();
    void logOfLoadInExportsPlace_isKept_data();
    void logOfLoadInExportsPlace_isKept();
    void directoryIsRegularFile_reportsNotWritten_data() { kinds(); }
    void directoryIsRegularFile_reportsNotWritten();
    void fileSizeLimit_keepsOlderFile_data() { kinds(); }
    void fileSizeLimit_keepsOlderFile();

private:
    // Adds one data row per export format, named after it and holding its extension; used by the
    // tests whose _data functions call it.
    void kinds();
    // Both read the extension column of the current data row with QFETCH, so they work only inside
    // a test function whose data has that column.
    Result<QString> save(const QString &logPath, const QStringList &logsOfLoad = {}) const;
    QByteArray expectedBytes() const;

    // Recreated by init before each test function, so every test starts from the fixture log
    // freshly decoded.
    std::unique_ptr<DecodeSession> m_state;
};

void TestExportFile::init()
{
    m_state = std::make_unique<DecodeSession>();
    const QByteArray log = ExportFixtureLog();
    DecodeKissBytes(*m_state, log);
}

void TestExportFile::kinds()
{
    QTest::addColumn<QString>("extension");
    for (const ExportFormat *format : ExportFormats)
        QTest::addRow("%s", format->name) << QString::fromLatin1(format->extension);
}

// The row of the format table that writes files ending in `extension`.
static const ExportFormat &formatOf(const QString &extension)
{
    for (const ExportFormat *format : ExportFormats) {
        if (extension == QLatin1String(format->extension))
            return *format;
    }
    // qFatal ends the whole run, so an extension that no format writes cannot go on to return a
    // reference to nothing.
    qFatal("no export format writes %s files", qPrintable(extension));
}

Result<QString> TestExportFile::save(const QString &logPath, const QStringList &logsOfLoad) const
{
    QFETCH(QString, extension);
    // The same store and the same ShownChannelRows argument 1 are used in expectedBytes, so the
    // saved file and the buffer come from identical input.
    const ChannelRowTexts rows = ShownChannelRows(m_state->beacons(), 1);
    return SaveExport(formatOf(extension), logPath, logsOfLoad, {m_state->beacons(), rows});
}

QByteArray TestExportFile::expectedBytes() const
{
    QFETCH(QString, extension);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ChannelRowTexts rows = ShownChannelRows(m_state->beacons(), 1);
    formatOf(extension).write(buffer, {m_state->beacons(), rows});
    return buffer.data();
}

void TestExportFile::noInputFile_writesNothing()
{
    QTemporaryDir dir;
    // An empty log path must not produce a file anywhere. The current directory is moved into an
    // empty temporary one to catch a file made under a relative name, and restored before any
    // check can return early.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const Result<QString> outcome = save(QString());
    QDir::setCurrent(before);
    QVERIFY(!outcome.ok());
    QCOMPARE(ExportStatusText(outcome), QStringLiteral("no input file"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The log itself may be gone: the window names exports after the log it
// tried last, also one that could not be opened.
void TestExportFile::written_replacesOlderFileWhole_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("logExists");
    QTest::addColumn<bool>("olderFile");
    // Only the first two rows replace an earlier file. The other two have neither the log nor an
    // earlier export on disk, so the path alone decides where the export goes.
    QTest::addRow("CSV file over an older one") << ".csv" << true << true;
    QTest::addRow("TLM report over an older one") << ".tlm" << true << true;
    QTest::addRow("CSV file, log missing, none before") << ".csv" << false << false;
    QTest::addRow("TLM report, log missing, none before") << ".tlm" << false << false;
}

void TestExportFile::written_replacesOlderFileWhole()
{
    QFETCH(QString, extension);
    QFETCH(bool, logExists);
    QFETCH(bool, olderFile);
    QTemporaryDir dir;
    // The directory name holds a dot, so the export path must come from the file name's extension
    // rather than the first dot in the path.
    const QString output = dir.filePath("week.25/pass" + extension);
    QVERIFY(QDir(dir.path()).mkdir("week.25"));
    if (logExists)
        WriteFile(dir.filePath("week.25/pass.kss"), ExportFixtureLog());
    if (olderFile)
        WriteFile(output, QByteArray(5000, 'x'));   // longer than the export: no tail may remain

    const Result<QString> outcome = save(dir.filePath("week.25/pass.kss"));
    QVERIFY(outcome.ok());
    // The success text uses native separators, so the expected text converts the path the same
    // way.
    QCOMPARE(ExportStatusText(outcome), QDir::toNativeSeparators(output) + " has been written");
    // With logExists false, this also shows the export is written even though the log it is named
    // after does not exist.
    QCOMPARE(FileBytesOrMissing(output), expectedBytes());
}

// Real station logs are sometimes named pass.csv. Files hold their own
// names; "a>b" is a symbolic link a to b; the last log is the one exported.
void TestExportFile::logOfLoadInExportsPlace_isKept_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("logs");
    // Every case is built for both extensions. In each case some log of the load sits at the
    // export's path pass.csv or pass.tlm, either directly or through a symbolic link.
    for (const QString extension : {".csv", ".tlm"}) {
        const QString pass = "pass" + extension;
        const char *kind = extension == ".csv" ? "CSV" : "TLM";
        QTest::addRow("%s: the log exported is named like its export", kind)
            << extension << QStringList{pass} << QStringList{} << QStringList{pass};
        QTest::addRow("%s: another log of the load is named like the export", kind)
            << extension << QStringList{pass, "pass.kss"} << QStringList{} << QStringList{pass, "pass.kss"};
        // The path "./pass.csv" names the same file as pass.csv, so comparing the raw strings
        // would not catch that the log is the export's place.
        QTest::addRow("%s: that log spelt another way", kind)
            << extension << QStringList{pass, "pass.kss"} << QStringList{} << QStringList{"./" + pass, "pass.kss"};
        QTest::addRow("%s: the log exported is a link to the export's place", kind)
            << extension << QStringList{pass} << QStringList{"pass.kss>" + pass} << QStringList{"pass.kss"};
        QTest::addRow("%s: the export's place is a link to the log", kind)
            << extension << QStringList{"pass.kss"} << QStringList{pass + ">pass.kss"} << QStringList{"pass.kss"};
    }
}

void TestExportFile::logOfLoadInExportsPlace_isKept()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QStringList, logs);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    for (const QString &name : files)
        WriteFile(dir.filePath(name), name.toLatin1());
    for (const QString &link : links)
        QVERIFY(QFile::link(link.section('>', 1), dir.filePath(link.section('>', 0, 0))));
    // Listing taken before saving, hidden entries included, so any temporary or extra file left by
    // the refused save shows up in the comparison at the end.
    const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList logPaths;
    for (const QString &log : logs)
        logPaths << dir.filePath(log);

    const Result<QString> outcome = save(logPaths.last(), logPaths);
    // The refusal is reported as a failure naming the export's path, with the reason that it is
    // one of the logs read.
    QVERIFY(!outcome.ok());
    QCOMPARE(ExportStatusText(outcome), QDir::toNativeSeparators(dir.filePath("pass" + extension))
                                 + " could not be written: it is one of the logs read");
    for (const QString &name : files)
        QCOMPARE(FileBytesOrMissing(dir.filePath(name)), name.toLatin1());
    // Each link must still be a symbolic link after the refused save, not a regular file put in
    // its place.
    for (const QString &link : links)
        QVERIFY(QFileInfo(dir.filePath(link.section('>', 0, 0))).isSymLink());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entries);
}

// Fails for root too, unlike a directory without write permission.
void TestExportFile::directoryIsRegularFile_reportsNotWritten()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    // A regular file named plain stands where the export's directory would be, so opening
    // plain/pass with the extension cannot succeed.
    WriteFile(dir.filePath("plain"), "not a directory");
    const QString output = dir.filePath("plain/pass" + extension);

    const Result<QString> outcome = save(dir.filePath("plain/pass.kss"));
    QVERIFY(!outcome.ok());
    QVERIFY2(ExportStatusText(outcome).startsWith(QDir::toNativeSeparators(output) + " could not be written: "),
             qPrintable(ExportStatusText(outcome)));
    // The message must go on past the prefix, so a reason follows the colon.
    QVERIFY(ExportStatusText(outcome).size() > (QDir::toNativeSeparators(output) + " could not be written: ").size());
}

void TestExportFile::fileSizeLimit_keepsOlderFile()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, extension);
    QTemporaryDir dir;
    const QString output = dir.filePath("pass" + extension);
    const QByteArray older = "older export\r\n";
    WriteFile(output, older);
    // The export must be longer than the 100-byte limit set below; otherwise the save could
    // succeed within it.
    QVERIFY(expectedBytes().size() > 100);

    // Held in an optional so the result outlives the inner block. The size limit ends when
    // fullDisk is destroyed, before any check runs.
    std::optional<Result<QString>> saved;
    {
        const FileSizeLimit fullDisk(100);
        // Fails the test if no limit could be set, rather than passing on a save that never hit
        // one.
        QVERIFY(fullDisk.active());
        saved = save(dir.filePath("pass.kss"));
    }
    const Result<QString> &outcome = *saved;

    QVERIFY(!outcome.ok());
    QVERIFY2(ExportStatusText(outcome).startsWith(QDir::toNativeSeparators(output) + " could not be written: "),
             qPrintable(ExportStatusText(outcome)));
    // The older file must be untouched and still be the only file in the directory, so a write
    // that failed part way left neither a cut-off export nor a leftover file.
    QCOMPARE(FileBytesOrMissing(output), older);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pass" + extension});
#else
    // On platforms without Q_OS_UNIX the test is skipped rather than failed.
    QSKIP("needs a file size limit");
#endif
}

QTEST_APPLESS_MAIN(TestExportFile)
#include "tst_export_file.moc"
