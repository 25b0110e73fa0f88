/*
 * Drives the window's log loading through Form1::LoadLogFiles with scripted dialog answers, then
 * checks what each load leaves behind: the beacon store, the status line and its tooltip, the
 * navigator, the highlighted channel and the names that exports get. Each test writes its logs
 * into m_dir, hands a ScriptedDialog to one or more loads, and reads the results through the
 * WindowFixture that init rebuilds before every test. Several tests chain loads on one dialog,
 * because a cancelled choice makes the next load decode the previous work list again. m_dir lives
 * as long as the test object, so files written by earlier tests stay in it.
 */
#include "window_fixture.h"
#include "log_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

// Answers the dialog from a script, one answer per showing.
class ScriptedDialog : public LogFileDialog
{
public:
    // Takes the answers in the order the loads will ask for them.
    explicit ScriptedDialog(QList<LogFileChoice> answers) : m_answers(std::move(answers)) {}
    LogFileChoice choose(QWidget *) override
    {
        // Counted before answering, so a test can tell whether a load showed the dialog at all.
        ++shown;
        // Once the script is used up, each further showing gets a default-constructed
        // LogFileChoice.
        return m_answers.isEmpty() ? LogFileChoice{} : m_answers.takeFirst();
    }
    int shown = 0;

private:
    QList<LogFileChoice> m_answers;
};

class TestLogLoading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void twoLogsInReverse_decodedInSortedOrder_data();
    void twoLogsInReverse_decodedInSortedOrder();
    void cancel_decodesTheLastChoiceAgain();
    void cancelAtFirstUse_decodesNothing();
    void tooManyFiles_reportedOnceAndNothingDecoded();
    void missingLog_stopsAfterTheLogsBeforeIt();
    void openChosenDuringLoad_isIgnored();
    void exitChosenDuringLoad_readsNoFurtherLog();
    void logWithoutBeacons_stillRefreshesTheView();
    void badLog_data();
    void badLog();
    void exportAndKissLog_oneLoad_copiesShownOnce_skippedRowsSaid();
    void brokenEscapes_noBeacon_countedOverTheLoad();
    void fileDialog_offersTheFiltersAndReportsCancel();
    void fileNameRoom_data();
    void fileNameRoom();

private:
    QString writeLog(const QString &name, int beacons, unsigned char busByte);
    // Keeps the paths in the order given, so tests can hand them over out of order and check that
    // the load sorts them.
    static LogFileChoice chosen(const QStringList &paths) { return {LogFileChoice::Chosen, paths}; }
    // The status line shows paths with native separators, so expected texts are converted the same
    // way.
    static QString native(const QString &path) { return QDir::toNativeSeparators(path); }

    std::unique_ptr<WindowFixture> m_window;
    QTemporaryDir m_dir;
};

void TestLogLoading::init()
{
    // Fixes the default locale so that texts the window formats through QLocale read the same on
    // every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fresh window for each test; the assignment destroys the previous fixture.
    m_window = std::make_unique<WindowFixture>();
}

// `beacons` beacons whose 3.3 V bus byte is `busByte`, after one time stamp.
QString TestLogLoading::writeLog(const QString &name, int beacons, unsigned char busByte)
{
    QByteArray log = KissBytes::stamp("2017-06-21 12:00:00");
    for (int i = 0; i < beacons; ++i)
        log += KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 39, busByte));
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(log);
    // Returns the full path, which callers pass on as the chosen file.
    return file.fileName();
}

void TestLogLoading::twoLogsInReverse_decodedInSortedOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addRow("A before b") << "A.kss" << "b.kss";
    // Counting letter case would put "Pass-C" first ('P' < 'p').
    QTest::addRow("pass-b before Pass-C") << "pass-b.kss" << "Pass-C.kss";
}

// Given in reverse, the logs are read alphabetically without regard to
// letter case.
void TestLogLoading::twoLogsInReverse_decodedInSortedOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Written and chosen in reverse, so neither the creation order nor the choice order matches
    // the order the load must use.
    const QString b = writeLog(second, 5, 2);
    const QString a = writeLog(first, 3, 1);
    ScriptedDialog dialog({chosen({b, a})});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);

    // 3 beacons from the first log plus 5 from the second.
    QCOMPARE(m_window->store().BeaconCount(), 8);
    QCOMPARE(m_window->store().value(1, 3), 25.0);
    QCOMPARE(m_window->store().value(3, 3), 25.0);   // slots 1 to 3 from the first log
    // Slot 4 is the second log's first beacon, whose byte 2 gives 50.0.
    QCOMPARE(m_window->store().value(4, 3), 50.0);
    // The status line ends on the log read last, which here is the one chosen first.
    QCOMPARE(StatusLine(form)->text(), native(b));
    // Exports are named after the log read last.
    MenuItem(form, "WriteCSVFile")->trigger();
    // For the second log "Pass-C.kss", the export is "Pass-C.csv" in the same folder.
    QCOMPARE(StatusLine(form)->text(), native(m_dir.filePath(QFileInfo(second).completeBaseName() + QStringLiteral(".csv"))) + QStringLiteral(" has been written"));
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#1 / 8"));
    // A load ends with option 3 checked and channel 3 highlighted, and the tests below expect the
    // same.
    QVERIFY(m_window->option(3)->isChecked());
    QCOMPARE(m_window->highlightedChannel(), 3);
}

void TestLogLoading::cancel_decodesTheLastChoiceAgain()
{
    const QString a = writeLog(QStringLiteral("a.kss"), 3, 1);
    const QString b = writeLog(QStringLiteral("b.kss"), 2, 2);
    ScriptedDialog dialog({chosen({a, b}), LogFileChoice{LogFileChoice::Cancelled, {}}});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);
    // Moves away from channel 3 so that the reload can be seen to put it back.
    m_window->choose(5);
    form.LoadLogFiles(dialog);

    QCOMPARE(dialog.shown, 2);
    // 5, not 10: the repeat replaces what the first load stored instead of adding to it.
    QCOMPARE(m_window->store().BeaconCount(), 5);
    QCOMPARE(StatusLine(form)->text(), native(b));
    QCOMPARE(m_window->highlightedChannel(), 3);
}

void TestLogLoading::cancelAtFirstUse_decodesNothing()
{
    ScriptedDialog dialog({LogFileChoice{LogFileChoice::Cancelled, {}}});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);
    QCOMPARE(m_window->store().BeaconCount(), 0);
    // With nothing ever chosen, the cancel leaves the status line empty, and the export has no
    // file to name.
    QVERIFY(StatusLine(form)->text().isEmpty());
    MenuItem(form, "WriteCSVFile")->trigger();
    QCOMPARE(StatusLine(form)->text(), QStringLiteral("no input file"));
    for (int n = 0; n < ChannelCount; ++n)
        QVERIFY(m_window->valueBox(n)->text().isEmpty());
}

void TestLogLoading::tooManyFiles_reportedOnceAndNothingDecoded()
{
    const QString a = writeLog(QStringLiteral("a.kss"), 3, 1);
    ScriptedDialog dialog({chosen({a}), LogFileChoice{LogFileChoice::TooManyFiles, {}},
                           LogFileChoice{LogFileChoice::Cancelled, {}}});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);

    QStringList messages;
    // The message box is modal and would block LoadLogFiles, so a timer polling every 10 ms reads
    // its text and accepts it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&messages] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->accept();
        }
    });
    closer.start(10);
    form.LoadLogFiles(dialog);
    closer.stop();

    QCOMPARE(messages, QStringList{QStringLiteral("Es wurden zu viele Dateien ausgewählt!")});
    // The refusal empties the store, although the load before it had stored 3 beacons.
    QCOMPARE(m_window->store().BeaconCount(), 0);
    form.LoadLogFiles(dialog);   // the cancel decodes the choice from before
    QCOMPARE(m_window->store().BeaconCount(), 3);
}

void TestLogLoading::missingLog_stopsAfterTheLogsBeforeIt()
{
    const QString a = writeLog(QStringLiteral("a.kss"), 3, 1);
    const QString b = writeLog(QStringLiteral("b.kss"), 2, 2);
    const QString c = writeLog(QStringLiteral("c.kss"), 4, 3);
    // Chosen as c, b, a but read in sorted order a, b, c, so the missing b comes up on the second
    // turn.
    ScriptedDialog dialog({chosen({c, b, a})});
    QFile::remove(b);   // gone between the choice and its turn
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);

    // Only a's 3 beacons: c's 4 are never read once b fails.
    QCOMPARE(m_window->store().BeaconCount(), 3);
    QCOMPARE(StatusLine(form)->text(), native(b) + QStringLiteral(" cannot be opened"));
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#1 / 3"));
    // The load ends with the arrow cursor even when it stops early.
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    // The exports are named after the log that could not be opened.
    MenuItem(form, "WriteCSVFile")->trigger();
    QCOMPARE(StatusLine(form)->text(), native(m_dir.filePath(QStringLiteral("b.csv"))) + QStringLiteral(" has been written"));
}

void TestLogLoading::openChosenDuringLoad_isIgnored()
{
    const QString a = writeLog(QStringLiteral("a.kss"), 3, 1);
    const QString b = writeLog(QStringLiteral("b.kss"), 2, 2);
    ScriptedDialog dialog({chosen({a, b})});
    ScriptedDialog second({chosen({b})});
    Form1 &form = *m_window->form;
    // Runs in the pass of pending events before the first log.
    QTimer::singleShot(0, [&] { form.LoadLogFiles(second); });
    form.LoadLogFiles(dialog);

    // The nested load returned without showing its dialog.
    QCOMPARE(second.shown, 0);
    // The 5 beacons of a and b, not the 2 of the ignored choice of b alone.
    QCOMPARE(m_window->store().BeaconCount(), 5);
    // The work list is still the first choice: a cancel decodes it again.
    form.LoadLogFiles(dialog);
    // Still a and b, with the status line on b, the last of them.
    QCOMPARE(m_window->store().BeaconCount(), 5);
    QCOMPARE(StatusLine(form)->text(), native(b));
}

void TestLogLoading::exitChosenDuringLoad_readsNoFurtherLog()
{
    QStringList logs;
    for (int i = 1; i <= 20; ++i)
        logs << writeLog(QStringLiteral("exit%1.kss").arg(i, 2, 10, QLatin1Char('0')), 1, uchar(i));
    ScriptedDialog dialog({chosen(logs)});
    Form1 &form = *m_window->form;
    // Shown and exposed so that the exit action has a visible window to close.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *exit = form.findChild<QAction *>(QStringLiteral("MenuFileExit"));
    QVERIFY(exit);
    // Chosen while the second log is announced, run in the pass of pending events before it.
    connect(StatusLine(form), &QLineEdit::textChanged, exit, [&](const QString &text) {
        if (text == native(logs[1]))
            QTimer::singleShot(0, exit, &QAction::trigger);
    });
    form.LoadLogFiles(dialog);

    QVERIFY(!form.isVisible());
    // Only the first log's beacon is stored; the second log was announced, but its beacon never
    // reached the store.
    QCOMPARE(m_window->store().BeaconCount(), 1);
    QCOMPARE(m_window->state.frameLog().count(), 2);
}

void TestLogLoading::logWithoutBeacons_stillRefreshesTheView()
{
    const QString empty = writeLog(QStringLiteral("quiet.kss"), 0, 0);
    ScriptedDialog dialog({chosen({empty})});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);
    QCOMPARE(m_window->highlightedChannel(), 3);
    QVERIFY(m_window->option(3)->isChecked());
    QCOMPARE(StatusLine(form)->text(), native(empty));
}

void TestLogLoading::badLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");   // null: a directory of that name
    QTest::addColumn<int>("beacons");   // negative: at least that many
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("damaged");   // frames with a broken escape said

    // A fixed seed gives the same 1 MiB of noise on every run.
    QRandomGenerator random(47);
    QByteArray noise(1 << 20, '\0');
    for (char &c : noise)
        c = char(random.bounded(256));
    const QByteArray beacon = KissBytes::framed(KissBytes::beacon());
    QTest::addRow("empty file") << "empty.kss" << QByteArray("") << 0 << true << false;
    QTest::addRow("no FEND") << "plain.kss" << QByteArray("no frames at all") << 0 << true << false;
    // 64 KiB of 0xDB, the KISS escape byte, with no frame delimiter anywhere.
    QTest::addRow("only FESC bytes") << "fesc.kss" << QByteArray(1 << 16, char(0xDB)) << 0 << true << false;
    QTest::addRow("single 50 MB frame without closing FEND")
        << "huge.kss" << KissBytes::hex("C0 00") + QByteArray(50 << 20, 'U') << 0 << true << false;
    // The noise before the closing beacon is expected to yield frames with a broken escape, so the
    // row asks for at least one beacon and for the damage message.
    QTest::addRow("random bytes, then a beacon") << "noise.kss" << noise + beacon << -1 << true << true;
    QTest::addRow("blanks, quotes, semicolon and umlaut")
        << "pass 'one' \"two\"; ü.kss" << beacon + beacon << 2 << true << false;
    // QByteArray() is null, and badLog turns a null value into a directory.
    QTest::addRow("directory") << "folder.kss" << QByteArray() << 0 << false << false;
}

void TestLogLoading::badLog()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, beacons);
    QFETCH(bool, opened);
    QFETCH(bool, damaged);
    const QString path = m_dir.filePath(name);
    // QByteArray("") is empty but not null, so the "empty file" row still writes a file.
    if (bytes.isNull()) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ScriptedDialog dialog({chosen({path})});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);

    // A value of -1 means at least 1 beacon.
    if (beacons < 0)
        QVERIFY(m_window->store().BeaconCount() >= -beacons);
    else
        QCOMPARE(m_window->store().BeaconCount(), beacons);
    if (damaged) {
        // The noise row cannot pin the count, so only the message's start and its naming of this
        // path are checked.
        const QString status = StatusLine(form)->toolTip();
        QVERIFY2(status.startsWith(QStringLiteral("frames with a broken escape dropped: "))
                     && status.endsWith(QStringLiteral(", the first in ") + native(path)),
                 qPrintable(status));
    } else {
        // Paths that could not be opened get " cannot be opened" appended.
        QCOMPARE(StatusLine(form)->text(), native(path) + (opened ? QString() : QStringLiteral(" cannot be opened")));
    }
    // The command is over: the next Open Kissfile shows the dialog again.
    form.LoadLogFiles(dialog);
    // 2 showings: the second load asked again instead of repeating the first.
    QCOMPARE(dialog.shown, 2);
}

// The export is recognised by its content, whatever its name; its rows that
// do not parse are said on the status line after the load, not lost behind
// the next log's path.
void TestLogLoading::exportAndKissLog_oneLoad_copiesShownOnce_skippedRowsSaid()
{
    // The beacon with byte 39 set to 7, without its first byte, in hex; this is the frame column
    // of the export rows.
    const QByteArray hex = KissBytes::withByte(KissBytes::beacon(), 39, 7).mid(1).toHex();
    QFile exported(m_dir.filePath(QStringLiteral("a-frames.kss")));
    QVERIFY(exported.open(QIODevice::WriteOnly));
    // Row 2's time has an "x" in it, so it is no frame row. The other two rows carry the same
    // frame, with 10:05 before 10:00.
    exported.write("2024-03-10 10:05:00|" + hex + "||south\n" + "2024-03-10 10:0x:00|" + hex + "||bad\n"
                   + "2024-03-10 10:00:00|" + hex + "||north\n");
    exported.close();
    const QString log = writeLog(QStringLiteral("b.kss"), 2, 2);
    // Chosen with the log first, but a-frames.kss sorts before b.kss and is read first.
    ScriptedDialog dialog({chosen({log, exported.fileName()})});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);

    // As the test's name says, the two copies show as one beacon; with b.kss's two beacons that
    // makes 1 + 2 = 3.
    QCOMPARE(m_window->store().BeaconCount(), 3);
    QCOMPARE(m_window->store().value(1, 3), 7 * 25.0);
    // The beacon shown carries the earlier time, 10:00:00, although its row came last.
    QCOMPARE(m_window->store().rxTime(1), QStringLiteral("2024-03-10 10:00:00"));
    QCOMPARE(m_window->store().value(2, 3), 2 * 25.0);
    QCOMPARE(StatusLine(form)->toolTip(),
             native(exported.fileName()) + QStringLiteral(": rows skipped that are no frame: 1, the first on line 2"));
}

// A beacon with a stray FESC would show values never sent: it is dropped, and
// the load says how many such frames its logs held, naming the first log.
void TestLogLoading::brokenEscapes_noBeacon_countedOverTheLoad()
{
    const QByteArray b = KissBytes::beacon();
    // The beacon with the byte at index 20 replaced by 0xDB, the escape byte, between two C0
    // delimiters.
    const QByteArray damaged = char(0xC0) + b.left(20) + char(0xDB) + b.mid(21) + char(0xC0);
    QFile a(m_dir.filePath(QStringLiteral("a.kss")));
    QFile c(m_dir.filePath(QStringLiteral("c.kss")));
    QVERIFY(a.open(QIODevice::WriteOnly) && c.open(QIODevice::WriteOnly));
    a.write(KissBytes::framed(b) + damaged);
    c.write(damaged + damaged + KissBytes::framed(b));
    a.close();
    c.close();
    const QString clean = writeLog(QStringLiteral("b.kss"), 2, 2);
    // Read in sorted order a, b, c: good beacons 1 + 2 + 1 = 4 and damaged frames 1 + 2 = 3. a.kss
    // is named because it is read first, although c.kss holds more damaged frames.
    ScriptedDialog dialog({chosen({c.fileName(), clean, a.fileName()})});
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);

    QCOMPARE(m_window->store().BeaconCount(), 4);
    QCOMPARE(StatusLine(form)->text(),
             QStringLiteral("frames with a broken escape dropped: 3, the first in ") + native(a.fileName()));
}

void TestLogLoading::fileDialog_offersTheFiltersAndReportsCancel()
{
    QStringList filters;
    QStringList allFilesPatterns;
    // Runs once the modal file dialog is up. It reads the dialog's filters, switches to the fourth
    // one, "All Files", and rejects the dialog so that choose returns.
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        dialog->selectNameFilter(filters.value(3));
        // Emitted by hand, as a user's pick would emit it, so that handlers connected to the
        // signal run.
        emit dialog->filterSelected(filters.value(3));
        if (auto *model = dialog->findChild<QFileSystemModel *>())
            allFilesPatterns = model->nameFilters();
        dialog->reject();
    });
    QtLogFileDialog dialog;
    const LogFileChoice choice = dialog.choose(m_window->form.get());
    QCOMPARE(choice.result, LogFileChoice::Cancelled);
    QCOMPARE(filters, (QStringList{"Log Files (*.kss)", "Text Files (*.txt)", "SatNOGS DB Exports (*.csv)",
                                   "All Files (*.*)"}));
    QCOMPARE(allFilesPatterns, QStringList{"*"});   // names without a dot too
}

void TestLogLoading::fileNameRoom_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("fits");
    const QString dir = QStringLiteral("/logs/");   // 5 characters before the names
    // The rows pin a limit of 2048 characters: the folder is counted once, then one character plus
    // the name for each file, so 5 + 1 + 2042 = 2048.
    QTest::addRow("one path of 2048") << QStringList{dir + QString(2042, 'a')} << true;
    QTest::addRow("one path of 2049") << QStringList{dir + QString(2043, 'a')} << false;
    // 5 + 2 x (1 + 1021) = 2049
    QTest::addRow("two names, one too many") << QStringList{dir + QString(1021, 'a'), dir + QString(1021, 'b')} << false;
    // 5 + (1 + 1020) + (1 + 1021) = 2048, exactly the limit.
    QTest::addRow("two names that fit") << QStringList{dir + QString(1020, 'a'), dir + QString(1021, 'b')} << true;
}

void TestLogLoading::fileNameRoom()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, fits);
    QCOMPARE(FitsFileNameRoom(paths), fits);
}

QTEST_MAIN(TestLogLoading)
#include "tst_log_loading.moc"
