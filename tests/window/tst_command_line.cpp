// Both programs answer --help and --version and refuse a bad option without
// opening a window: run here with no display at all.
#include "quendar_version.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Every test starts one of the two programs as a child process through run() and judges only its
// exit code and what it wrote to standard output and standard error.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
    void helpOptions_offeredByHelp_answered_data();
    void helpOptions_offeredByHelp_answered();
    void usageError_reasonAndOneLineOn_data();
    void usageError_reasonAndOneLineOn();
    void help_readsOnATerminal_data();
    void help_readsOnATerminal();
    void noDisplay_saidWithTheBatchProgramNamed_data();
    void noDisplay_saidWithTheBatchProgramNamed();

private:
    // What one run left behind; the exit code stays -1 when run() gave up on the process, and that
    // matches none of the expected codes.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // The environment is taken by value, so each run strips its own copy.
    static Run run(const QString &program, const QStringList &arguments,
                   QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
};

// Without a display, so that nothing can open a window.
TestCommandLine::Run TestCommandLine::run(const QString &program, const QStringList &arguments,
                                          QProcessEnvironment environment)
{
    // With the display variables removed and no platform forced, the window program can reach no
    // display, and can use offscreen only when asked on its command line, as the toolkit-options
    // row does.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A process that runs past ten seconds or crashes yields the default Run, so the test fails on
    // the exit code instead of hanging.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

void TestCommandLine::answer_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");   // begins standard output
    QTest::addColumn<QString>("err");   // begins standard error

    // QUENDAR_DECODER is run in the "window" rows and QUENDAR_DECODE in the "batch" rows, both as
    // program paths.
    const QString decoder = QStringLiteral(QUENDAR_DECODER);
    const QString decode = QStringLiteral(QUENDAR_DECODE);
    const QString version = QStringLiteral(QUENDAR_VERSION);
    // The version is the whole first line: program name, space, version and newline.
    QTest::addRow("window --version") << decoder << QStringList{"--version"} << 0
                                      << "quendar-decoder " + version + "\n" << QString();
    // Toolkit options such as -platform and -reverse are accepted next to the program's own -v.
    QTest::addRow("window, toolkit options pass") << decoder << QStringList{"-platform", "offscreen", "-reverse", "-v"}
                                                  << 0 << "quendar-decoder " + version << QString();
    QTest::addRow("window -v") << decoder << QStringList{"-v"} << 0 << "quendar-decoder " + version << QString();
    QTest::addRow("window --help") << decoder << QStringList{"--help"} << 0
                                   << "Usage: quendar-decoder [options] [LOG...]" << QString();
    QTest::addRow("window --help-all: the toolkit's options too")
        << decoder << QStringList{"--help-all"} << 0 << "Usage: quendar-decoder [options] [LOG...]" << QString();
    // Usage errors exit with 2, and their empty expected output is accepted by startsWith whatever
    // was printed.
    QTest::addRow("window, bad option") << decoder << QStringList{"--bogus", "a.kss"} << 2 << QString()
                                        << "quendar-decoder: Unknown option 'bogus'.";
    QTest::addRow("window, bad HOST:PORT") << decoder << QStringList{"--kiss-tcp", "localhost:"} << 2 << QString()
                                           << "quendar-decoder: localhost: is no HOST:PORT";
    QTest::addRow("window, --record alone") << decoder << QStringList{"--record", "/tmp"} << 2 << QString()
                                            << "quendar-decoder: --record needs --kiss-tcp";
    // Failures found while acting on valid options exit with 1 instead: nothing can be made under
    // /dev/null, and /dev/null itself exists but is no directory.
    QTest::addRow("window, recording directory that cannot be made")
        << decoder << QStringList{"--kiss-tcp", "8001", "--record", "/dev/null/quendar"} << 1 << QString()
        << "quendar-decoder: /dev/null/quendar cannot be made: Not a directory";
    QTest::addRow("window, recording directory a file")
        << decoder << QStringList{"--kiss-tcp", "8001", "--record", "/dev/null"} << 1 << QString()
        << "quendar-decoder: /dev/null is not a directory";
    QTest::addRow("window, --source no call sign")
        << decoder << QStringList{"--source", "N0CALL-16"} << 2 << QString()
        << "quendar-decoder: N0CALL-16 is no call sign";
    QTest::addRow("window, --submit without live reception")
        << decoder << QStringList{"--submit", "--norad", "1", "--callsign", "N0CALL", "--location", "1,2"} << 2
        << QString() << "quendar-decoder: --submit needs --kiss-tcp or --kiss-serial";
    QTest::addRow("window, --archive without live reception")
        << decoder << QStringList{"--archive", "beacons.sqlite"} << 2 << QString()
        << "quendar-decoder: --archive needs --kiss-tcp or --kiss-serial";
    // Here --norad is given, so the message names only --callsign and --location.
    QTest::addRow("window, --submit without the whole station")
        << decoder << QStringList{"--kiss-tcp", "8001", "--submit", "--norad", "99999"} << 2 << QString()
        << "quendar-decoder: --submit needs the station: --callsign and --location are missing";
    // Station options given without --submit are refused rather than ignored.
    QTest::addRow("window, station without --submit")
        << decoder << QStringList{"--kiss-tcp", "8001", "--callsign", "N0CALL"} << 2 << QString()
        << "quendar-decoder: --norad, --callsign, --location and --submit-url go with --submit";
    QTest::addRow("batch --version") << decode << QStringList{"--version"} << 0
                                     << "quendar-decode " + version + "\n" << QString();
    QTest::addRow("batch --help") << decode << QStringList{"--help"} << 0 << "Usage: " << QString();
    QTest::addRow("batch -h") << decode << QStringList{"-h"} << 0 << "Usage: " << QString();
    // The batch program offers no --help-all, so it is refused like any unknown option.
    QTest::addRow("batch --help-all, not offered")
        << decode << QStringList{"--help-all"} << 2 << QString() << "quendar-decode: Unknown option 'help-all'.";
    QTest::addRow("batch, bad option") << decode << QStringList{"--bogus", "a.kss"} << 2 << QString()
                                       << "quendar-decode: Unknown option 'bogus'.";
    QTest::addRow("batch, missing value") << decode << QStringList{"--beacon"} << 2 << QString()
                                          << "quendar-decode: Missing value after '--beacon'.";
    QTest::addRow("batch, value for a flag") << decode << QStringList{"--csv=yes", "a.kss"} << 2 << QString()
                                             << "quendar-decode: Unexpected value after '--csv'.";
}

void TestCommandLine::answer()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Run result = run(program, arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.out.startsWith(out), qPrintable(result.out));
    // An empty expected error means standard error must be empty; otherwise it must begin with the
    // expected text, and the actual text is printed on failure.
    QVERIFY2(err.isEmpty() ? result.err.isEmpty() : result.err.startsWith(err), qPrintable(result.err));
}

void TestCommandLine::helpOptions_offeredByHelp_answered_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("extra");   // what the longest help adds beyond --help
    // The window program's --help-all must add the toolkit's own options, while the batch row has
    // none to check.
    QTest::addRow("window") << QStringLiteral(QUENDAR_DECODER) << QStringList{"-platform <value>", "-reverse"};
    QTest::addRow("batch") << QStringLiteral(QUENDAR_DECODE) << QStringList();
}

// Every --help... and --version option that --help lists is answered with
// exit status 0 and no complaint.
void TestCommandLine::helpOptions_offeredByHelp_answered()
{
    QFETCH(QString, program);
    QFETCH(QStringList, extra);
    const Run help = run(program, {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Matches --help, any --help-… option and --version with no word character or hyphen right
    // before the dashes, so text such as ---help or a--help is not taken.
    static const QRegularExpression offered(QStringLiteral("(?<![\\w-])--(help[\\w-]*|version)\\b"));
    QStringList options;
    for (auto match = offered.globalMatch(help.out); match.hasNext();)
        options.append(match.next().captured(0));
    // Each option is run once even when the help text names it more than once.
    options.removeDuplicates();
    QVERIFY2(options.contains(QLatin1String("--help")) && options.contains(QLatin1String("--version")),
             qPrintable(help.out));
    for (const QString &option : options) {
        const Run answer = run(program, {option});
        QVERIFY2(answer.exitCode == 0 && answer.err.isEmpty(), qPrintable(option + QLatin1String(": ") + answer.err));
        QVERIFY2(!answer.out.isEmpty(), qPrintable(option));
        // Every --help variant must begin with the whole --help text, so longer helps only add to
        // it.
        if (option.startsWith(QLatin1String("--help")))
            QVERIFY2(answer.out.startsWith(help.out), qPrintable(option));
    }
    if (!extra.isEmpty()) {
        QVERIFY(options.contains(QLatin1String("--help-all")));
        const Run all = run(program, {QStringLiteral("--help-all")});
        for (const QString &text : extra)
            QVERIFY2(all.out.contains(text), qPrintable(all.out));
    }
}

void TestCommandLine::usageError_reasonAndOneLineOn_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");   // all of standard error

    const QString decoder = QStringLiteral(QUENDAR_DECODER);
    const QString decode = QStringLiteral(QUENDAR_DECODE);
    QTest::addRow("window, unknown option") << decoder << QStringList{"--bogus"}
                                            << "quendar-decoder: Unknown option 'bogus'.\n"
                                               "Try 'quendar-decoder --help'.\n";
    QTest::addRow("batch, unknown option") << decode << QStringList{"--bogus", "a.kss"}
                                           << "quendar-decode: Unknown option 'bogus'.\n"
                                              "Try 'quendar-decode --help'.\n";
    // A batch run with no log at all is a usage error, with the same single line pointing to
    // --help.
    QTest::addRow("batch, no log") << decode << QStringList{}
                                   << "quendar-decode: no log given\nTry 'quendar-decode --help'.\n";
    // Both station rows expect the missing keys in command-line and conf.ini spelling, and the
    // conf.ini path under ~/.config, as the test runs with HOME set and XDG_CONFIG_HOME unset.
    QTest::addRow("window, no station: conf.ini named with its keys")
        << decoder << QStringList{"--kiss-tcp", "8001", "--submit"}
        << "quendar-decoder: --submit needs the station: --norad, --callsign and --location are missing "
           "(on the command line or in conf.ini)\n"
           "Try 'quendar-decoder --help', or set NORAD, CALLSIGN and LOCATION in ~/.config/quendar/conf.ini.\n";
    // With --callsign given, only --norad and --location remain, in both lines.
    QTest::addRow("batch, part of the station: the keys still missing")
        << decode << QStringList{"--submit", "--callsign", "N0CALL", "a.kss"}
        << "quendar-decode: --submit needs the station: --norad and --location are missing "
           "(on the command line or in conf.ini)\n"
           "Try 'quendar-decode --help', or set NORAD and LOCATION in ~/.config/quendar/conf.ini.\n";
}

// A usage error is its reason and one line on where to read on, never the
// whole help, which would scroll the reason off a terminal.
void TestCommandLine::usageError_reasonAndOneLineOn()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    QTemporaryDir home;   // a fresh account: no conf.ini anywhere
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME points at the empty directory and XDG_CONFIG_HOME is dropped, so no conf.ini of the
    // user running the tests can fill in station keys and change the messages.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    const Run result = run(program, arguments, environment);
    QCOMPARE(result.exitCode, 2);
    // The whole of standard error is compared, so any extra line, such as the full help, fails the
    // test.
    QCOMPARE(result.err, err);
    QVERIFY(result.out.isEmpty());
}

void TestCommandLine::help_readsOnATerminal_data()
{
    QTest::addColumn<QString>("program");
    QTest::addRow("window") << QStringLiteral(QUENDAR_DECODER);
    QTest::addRow("batch") << QStringLiteral(QUENDAR_DECODE);
}

// Descriptions have the room of half a terminal, the default server's
// address is whole on its line, and --frames says what its columns are.
void TestCommandLine::help_readsOnATerminal()
{
    QFETCH(QString, program);
    const Run help = run(program, {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // In multiline mode this takes each line that begins with two spaces and a dash, up to the
    // first run of two or more spaces before text: the option column with its padding. For a line
    // such as "  -h, --help      Displays" that is 18 characters, against the limit of 40.
    static const QRegularExpression described(QStringLiteral("^  -.*?  +(?=\\S)"), QRegularExpression::MultilineOption);
    for (auto match = described.globalMatch(help.out); match.hasNext();) {
        const QString option = match.next().captured(0);
        QVERIFY2(option.size() <= 40, qPrintable(option));
    }
    // Only the batch help is checked for the server address and the --frames description.
    if (program == QLatin1String(QUENDAR_DECODE)) {
        QVERIFY(help.out.contains(QLatin1String("https://db.satnogs.org/api/telemetry/")));
        // Takes the text after the first --frames up to the next line that starts an option;
        // simplified() joins words wrapped onto further lines so the phrases still match.
        const QString frames = help.out.section(QLatin1String("--frames"), 1).section(QLatin1String("\n  -"), 0, 0).simplified();
        QVERIFY2(frames.contains(QLatin1String("n | HEX")) && frames.contains(QLatin1String("command byte")),
                 qPrintable(frames));
    }
}

void TestCommandLine::noDisplay_saidWithTheBatchProgramNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Even with nothing asked, the window program must fail for want of a display instead of
    // starting.
    QTest::addRow("nothing asked") << QStringList{};
    QTest::addRow("a log to load") << QStringList{"a.kss"};
    QTest::addRow("live reception") << QStringList{"--kiss-tcp", "8001"};
}

// Installed and started where no display is (a terminal over ssh, a service):
// the reason and the program that works there, not the toolkit's abort.
void TestCommandLine::noDisplay_saidWithTheBatchProgramNamed()
{
    QFETCH(QStringList, arguments);
    const Run result = run(QStringLiteral(QUENDAR_DECODER), arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    // The batch program's name must appear followed by a space, as it would in a command to run.
    QVERIFY2(result.err.startsWith(QLatin1String("quendar-decoder: the window needs a display")), qPrintable(result.err));
    QVERIFY2(result.err.contains(QLatin1String("quendar-decode ")), qPrintable(result.err));
    // Exactly one newline, so the message is a single line.
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
}

// No application object is made in the test process; only the child programs are under test, and
// they run without a display.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
