// Both programs answer --help and --version and refuse a bad option without
// opening a window: run here with no display at all.
#include "quendar_version.h"

#include <QProcess>
#include <QTest>

// Each row runs one program with given arguments, then checks its exit code and how its standard
// output and standard error begin.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
};

void TestCommandLine::answer_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");   // begins standard output
    QTest::addColumn<QString>("err");   // begins standard error

    // These macros give the two programs that are run and the version text they are expected to
    // print.
    const QString decoder = QStringLiteral(QUENDAR_DECODER);
    const QString decode = QStringLiteral(QUENDAR_DECODE);
    const QString version = QStringLiteral(QUENDAR_VERSION);
    QTest::addRow("window --version") << decoder << QStringList{"--version"} << 0
                                      << "quendar-decoder " + version + "\n" << QString();
    // Toolkit options such as -platform and -reverse are let through, and -v still prints the
    // version line. Only its beginning is checked.
    QTest::addRow("window, toolkit options pass") << decoder << QStringList{"-platform", "offscreen", "-reverse", "-v"}
                                                  << 0 << "quendar-decoder " + version << QString();
    QTest::addRow("window -v") << decoder << QStringList{"-v"} << 0 << "quendar-decoder " + version << QString();
    QTest::addRow("window --help") << decoder << QStringList{"--help"} << 0
                                   << "Usage: quendar-decoder [options] [LOG...]" << QString();
    // Status 2 marks a wrong command line: an unknown option, a bad HOST:PORT, or --record without
    // --kiss-tcp.
    QTest::addRow("window, bad option") << decoder << QStringList{"--bogus", "a.kss"} << 2 << QString()
                                        << "quendar-decoder: Unknown option 'bogus'.";
    QTest::addRow("window, bad HOST:PORT") << decoder << QStringList{"--kiss-tcp", "localhost:"} << 2 << QString()
                                           << "quendar-decoder: localhost: is no HOST:PORT";
    QTest::addRow("window, --record alone") << decoder << QStringList{"--record", "/tmp"} << 2 << QString()
                                            << "quendar-decoder: --record needs --kiss-tcp";
    // A recording directory that does not exist is refused with status 1, not 2.
    QTest::addRow("window, recording directory missing")
        << decoder << QStringList{"--kiss-tcp", "8001", "--record", "/nonexistent/quendar"} << 1 << QString()
        << "quendar-decoder: /nonexistent/quendar is not a directory";
    QTest::addRow("batch --version") << decode << QStringList{"--version"} << 0
                                     << "quendar-decode " + version + "\n" << QString();
    QTest::addRow("batch --help") << decode << QStringList{"--help"} << 0 << "Usage: " << QString();
}

void TestCommandLine::answer()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // With these three variables removed, no display can be found. Every row still expects a
    // normal exit with its own code.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A program that hangs fails here after ten seconds instead of blocking the run.
    QVERIFY(process.waitForFinished(10000));
    // Checked first, so that exitCode is only compared for a program that ended by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    // An empty err means standard error must stay empty; otherwise it must begin with err. The
    // text is printed on failure.
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
