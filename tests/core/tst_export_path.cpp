/*
 * Table test for ExportPath, which turns a log path and an extension into the export's path. The
 * extension after the last dot of the file name is replaced, or the new one appended when the name
 * has no dot; dots in directory names are ignored; an empty log gives an empty path.
 */
#include "export/export_file.h"

#include <QTest>

class TestExportPath : public QObject
{
    Q_OBJECT

private slots:
    void exportPath_data();
    void exportPath();
};

void TestExportPath::exportPath_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("path");
    QTest::addRow("extension replaced") << "/logs/pass.kss" << ".csv" << "/logs/pass.csv";
    QTest::addRow("report beside it") << "/logs/pass.kss" << ".tlm" << "/logs/pass.tlm";
    QTest::addRow("dot in directory") << "/data/week.25/pass.kss" << ".csv" << "/data/week.25/pass.csv";
    QTest::addRow("last dot of the name") << "/logs/pass.2017.kss" << ".tlm" << "/logs/pass.2017.tlm";
    QTest::addRow("no dot: appended") << "/logs/pass" << ".csv" << "/logs/pass.csv";
    QTest::addRow("no dot, dot in directory") << "/data/week.25/pass" << ".tlm" << "/data/week.25/pass.tlm";
    // The result equals the log path itself here; ExportPath does not treat that case differently.
    QTest::addRow("log named like its export") << "/logs/pass.csv" << ".csv" << "/logs/pass.csv";
    QTest::addRow("relative name") << "pass.kss" << ".csv" << "pass.csv";
    // No log means no export path at all, not just the extension.
    QTest::addRow("no log") << "" << ".csv" << "";
#ifdef Q_OS_WIN
    QTest::addRow("native separators") << "C:\\data\\week.25\\pass" << ".csv" << "C:\\data\\week.25\\pass.csv";
#endif
}

void TestExportPath::exportPath()
{
    QFETCH(QString, log);
    QFETCH(QString, extension);
    QFETCH(QString, path);
    QCOMPARE(ExportPath(log, extension), path);
}

QTEST_APPLESS_MAIN(TestExportPath)
#include "tst_export_path.moc"
