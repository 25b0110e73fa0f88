// The window receiving live from a KISS server inside the test.
#include "kiss_test_server.h"
#include "mosquitto_broker.h"
#include "mqtt_subscriber.h"
#include "sids_test_server.h"
#include "window_fixture.h"
#include "file_size_limit.h"
#include "socat_pty.h"

#include "kiss_tcp_source.h"
#include "live_source_dialog.h"
#include "log_file_dialog.h"
#include "stream_recorder.h"
#include "test_files.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using KissBytes::numberedBeacon;
using KissBytes::heardBeacon;

class TestLiveWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void logsFirst_thenBeaconsAdded_viewFollowsTheNewest();
    void navigatorMovedBack_staysWhereTheUserPutIt();
    void selectedChannel_kept();
    void fastFrames_refreshedAtMostFiveTimesASecond();
    void eachRefresh_drawsTheChartOnce();
    void lostConnection_saidOnTheStatusLine();
    void exports_namedAfterTheDaysRecording();
    void withoutRecordingOrLog_exportsSayNoInputFile();
    void openKissfile_receptionAndRecordingGoOn_data();
    void openKissfile_receptionAndRecordingGoOn();
    void recordingFails_saidOnTheStatusLine();
    void loadFailure_staysBesideTheLiveState_untilTheUserActs();
    void dayFileMovedAway_madeAgain_saidOnTheStatusLine();
    void loadWhileLive_viewAtTheFirst_thenFollowsTheNewest();
    void mixedSenders_saidOnTheStatusLine();
    void satelliteField_fromConfIniUntilSaved_usedLiveAndForLogs();
    void receiveLiveMenu_tcpChosen_startsStopsAndIsRemembered();
    void receiveLiveMenu_serialDeviceTyped_starts();
    void receiveLiveMenu_cancelled_windowAsBefore();
    void submitRow_stationNotComplete_dialogStaysOpenSayingWhat_data();
    void submitRow_stationNotComplete_dialogStaysOpenSayingWhat();
    void submitRow_stationFromConfIniUntilSaved();
    void submitRow_locatorOrDegrees_bothNamedAndTaken();
    void receiveLiveWithSubmit_countsAndFailureOnTheStatusLine_remembered();
    void mqttRow_addressNotValid_dialogStaysOpenSayingWhat_data();
    void mqttRow_addressNotValid_dialogStaysOpenSayingWhat();
    void receiveLiveWithMqtt_linesReachTheBroker_remembered();

private:
    void startLive(bool record);
    bool waitForShown(int count);
    // The whole message, as the tooltip holds it; shown() is what fits the box.
    QString status() const { return m_window->statusLine()->toolTip(); }
    QString shown() const { return m_window->statusLine()->text(); }
    // A click on the chart: the user acts.
    void userActs() const { QTest::mouseClick(m_window->chart<QWidget>(), Qt::LeftButton); }

    std::unique_ptr<WindowFixture> m_window;
    std::unique_ptr<KissTestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {
constexpr int Wait = 30000;

// The dialog as a user leaves it open for a while: the test runs meanwhile.
class ScriptedDialog : public LogFileDialog
{
public:
    ScriptedDialog(LogFileChoice choice, std::function<void()> whileOpen)
        : m_choice(std::move(choice)), m_whileOpen(std::move(whileOpen))
    {
    }
    LogFileChoice choose(QWidget *) override
    {
        m_whileOpen();
        return m_choice;
    }

private:
    LogFileChoice m_choice;
    std::function<void()> m_whileOpen;
};

// As the server gets it: without the KISS command byte, in upper-case hex.
}

void TestLiveWindow::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_window = std::make_unique<WindowFixture>();
    m_server = std::make_unique<KissTestServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_window->form->show();
}

void TestLiveWindow::startLive(bool record)
{
    QVERIFY(m_server->listen());
    std::unique_ptr<StreamRecorder> recorder;
    if (record) {
        recorder = std::make_unique<StreamRecorder>(m_dir->path());
        QVERIFY(recorder->open(QDateTime::currentMSecsSinceEpoch()));
    }
    LiveRun::Parts parts;
    parts.source = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), m_server->port()});
    parts.recorder = std::move(recorder);
    m_window->form->startLiveReception(std::make_unique<LiveRun>(m_window->state, std::move(parts)));
    QVERIFY(m_server->waitForConnections(1));
}

// Until the navigator reads "#... / count": the view has been refreshed.
bool TestLiveWindow::waitForShown(int count)
{
    const QString suffix = QStringLiteral(" / %1").arg(count);
    return QTest::qWaitFor([&] { return m_window->navigatorText()->text().endsWith(suffix); }, Wait);
}

void TestLiveWindow::logsFirst_thenBeaconsAdded_viewFollowsTheNewest()
{
    const QString log = m_dir->filePath(QStringLiteral("pass.kss"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(BeaconLog(3, 1, [](int i) { return quint8(i); }));
    file.close();
    m_window->form->setCommandLineLogs({log});
    m_window->form->loadCommandLineLogs();
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#1 / 3"));

    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1) + numberedBeacon(2)));
    QVERIFY(waitForShown(5));
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#1 / 5"));
    QCOMPARE(m_window->navigator()->value(), 1);   // it stood at slot 1 of 3, not at the end
    QCOMPARE(m_window->navigator()->maximum(), 5);

    m_window->navigator()->setValue(5);
    QVERIFY(m_server->send(numberedBeacon(3)));
    QVERIFY(waitForShown(6));
    QCOMPARE(m_window->navigator()->value(), 6);
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#6 / 6"));
    QVERIFY2(status() == QStringLiteral("Connected to 127.0.0.1:%1, 6 beacons").arg(m_server->port()),
             qPrintable(status()));
}

void TestLiveWindow::navigatorMovedBack_staysWhereTheUserPutIt()
{
    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1) + numberedBeacon(2) + numberedBeacon(3)));
    QVERIFY(waitForShown(3));
    QCOMPARE(m_window->navigator()->value(), 3);   // an empty window stands at its end

    m_window->navigator()->setValue(2);
    QVERIFY(m_server->send(numberedBeacon(4)));
    QVERIFY(waitForShown(4));
    QCOMPARE(m_window->navigator()->value(), 2);
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#2 / 4"));
    QCOMPARE(m_window->navigator()->maximum(), 4);
}

void TestLiveWindow::selectedChannel_kept()
{
    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    QCOMPARE(m_window->highlightedChannel(), 3);   // the first beacons show as after a log

    m_window->option(5)->click();
    QVERIFY(m_server->send(numberedBeacon(2)));
    QVERIFY(waitForShown(2));
    QCOMPARE(m_window->highlightedChannel(), 5);
    QVERIFY(m_window->option(5)->isChecked());
}

// Frames every few milliseconds for over a second: the view is refreshed at
// most once in each fifth of a second, and shows them all at the end.
void TestLiveWindow::fastFrames_refreshedAtMostFiveTimesASecond()
{
    startLive(false);
    QSignalSpy refreshed(&m_window->view(), &BeaconView::refreshed);
    QElapsedTimer elapsed;
    elapsed.start();
    int sent = 0;
    while (elapsed.elapsed() < 1200) {
        QVERIFY(m_server->send(numberedBeacon(sent) + numberedBeacon(sent + 1)));
        sent += 2;
        QTest::qWait(5);
    }
    QVERIFY(waitForShown(sent));
    const qint64 ms = elapsed.elapsed();
    const int refreshes = int(refreshed.size());
    // One at the first frame, then one per interval at most; one more for a
    // timer that fires a little early.
    QVERIFY2(refreshes <= ms / LiveReception::RefreshIntervalMs + 2,
             qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(refreshes).arg(ms)));
    QVERIFY(refreshes >= 2);
}

// The first beacons select channel 3 as after a log, and that refresh too
// draws the chart once.
void TestLiveWindow::eachRefresh_drawsTheChartOnce()
{
    startLive(false);
    QSignalSpy drawn(&m_window->view(), &BeaconView::chartDrawn);
    QList<int> drawnAtRefresh;
    QObject watcher;
    connect(&m_window->view(), &BeaconView::refreshed, &watcher, [&] { drawnAtRefresh << int(drawn.size()); });
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    QVERIFY(m_server->send(numberedBeacon(2)));
    QVERIFY(waitForShown(2));
    QCOMPARE(drawnAtRefresh, (QList<int>{1, 2}));
    QCOMPARE(drawn.first().at(0).toInt(), 3);
    QCOMPARE(drawn.last().at(0).toInt(), 3);
}

void TestLiveWindow::lostConnection_saidOnTheStatusLine()
{
    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    m_server->dropClient();
    QVERIFY(QTest::qWaitFor([&] { return status().contains(QLatin1String("lost")); }, Wait));
    QVERIFY2(status().startsWith(QStringLiteral("Connection to 127.0.0.1:%1 lost").arg(m_server->port())),
             qPrintable(status()));
    QVERIFY2(status().contains(QLatin1String("retrying, 1 beacon")), qPrintable(status()));
    // Back after the first try again.
    QVERIFY(m_server->waitForConnections(2));
    QVERIFY(QTest::qWaitFor([&] { return status().startsWith(QLatin1String("Connected")); }, Wait));
}

void TestLiveWindow::exports_namedAfterTheDaysRecording()
{
    startLive(true);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    const QString recording = m_window->form->liveReception()->recordingPath();
    QVERIFY(recording.startsWith(m_dir->path() + QLatin1String("/quendar-")));

    MenuItem(*m_window->form, "WriteCSVFile")->trigger();
    const QString csv = recording.chopped(4) + QLatin1String(".csv");
    QCOMPARE(status(), QStringLiteral("Connected to 127.0.0.1:%1, 1 beacon; ").arg(m_server->port())
                           + QDir::toNativeSeparators(csv) + QLatin1String(" has been written"));
    QVERIFY(QFile::exists(csv));
}

void TestLiveWindow::withoutRecordingOrLog_exportsSayNoInputFile()
{
    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    MenuItem(*m_window->form, "WriteCSVFile")->trigger();
    QCOMPARE(status(), QStringLiteral("Connected to 127.0.0.1:%1, 1 beacon; no input file").arg(m_server->port()));
    m_window->form->Command1_Click();
    QCOMPARE(status(), QStringLiteral("Connected to 127.0.0.1:%1, 1 beacon; no input file").arg(m_server->port()));
}

void TestLiveWindow::openKissfile_receptionAndRecordingGoOn_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("kept");   // live beacons from before the load still in view
    QTest::addRow("logs chosen") << true << 2 << 0;
    // Cancel decodes the previous choice again, and nothing took the live
    // beacons' place.
    QTest::addRow("dialog cancelled") << false << 0 << 1;
}

// Open Kissfile loads the logs as always; what arrives while the dialog is
// open or the logs load is recorded and added after them, and reception goes on.
void TestLiveWindow::openKissfile_receptionAndRecordingGoOn()
{
    QFETCH(bool, chosen);
    QFETCH(int, loaded);
    QFETCH(int, kept);
    startLive(true);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    const QString recording = m_window->form->liveReception()->recordingPath();

    const QString log = m_dir->filePath(QStringLiteral("pass.kss"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(BeaconLog(2, 1, [](int i) { return quint8(i); }));
    file.close();
    const LogFileChoice choice = chosen ? LogFileChoice{LogFileChoice::Chosen, {log}} : LogFileChoice{};
    ScriptedDialog dialog(choice, [&] {
        QVERIFY(m_server->send(numberedBeacon(2)));
        QVERIFY(QTest::qWaitFor([&] { return FileBytes(recording).endsWith(numberedBeacon(2)); }, Wait));
    });
    m_window->form->LoadLogFiles(dialog);
    QVERIFY(m_window->form->liveReception());
    QCOMPARE(m_window->store().BeaconCount(), loaded + kept + 1);
    QVERIFY(waitForShown(loaded + kept + 1));
    // The live beacons in the order they came, after the logs.
    QStringList live;
    for (int slot = loaded + 1; slot <= m_window->store().BeaconCount(); ++slot)
        live << QString::number(m_window->store().beaconFrame(slot)[37]);
    QCOMPARE(live, (kept ? QStringList{"1", "2"} : QStringList{"2"}));
    QCOMPARE(m_window->store().rxTime(loaded + 1).left(2), QStringLiteral("20"));
    if (chosen)
        QCOMPARE(m_window->store().rxTime(1), QStringLiteral("2017-06-21 12:00:01"));

    QVERIFY(m_server->send(numberedBeacon(3)));
    QVERIFY(waitForShown(loaded + kept + 2));
    QVERIFY2(status() == QStringLiteral("Connected to 127.0.0.1:%1, %2 beacons").arg(m_server->port()).arg(loaded + kept + 2),
             qPrintable(status()));
    QVERIFY(FileBytes(recording).endsWith(numberedBeacon(3)));
    QCOMPARE(m_server->connectionCount(), 1);
}

// A full disk: the status line says the recording fails and why, after the
// connection's state, its path shortened in the middle to fit the box, the
// whole of it in the tooltip. Once it works again, the interruption is said
// until the user acts.
void TestLiveWindow::recordingFails_saidOnTheStatusLine()
{
    // A folder deep enough that the message cannot fit.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/a-station-recording-folder-")
                                            + QString(40, QLatin1Char('x')) + QStringLiteral("-XXXXXX"));
    startLive(true);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    const QString recording = m_window->form->liveReception()->recordingPath();
    {
        FileSizeLimit limit(rlim_t(QFileInfo(recording).size() + 10));
        QVERIFY(limit.active());
        QVERIFY(m_server->send(numberedBeacon(2)));
        QVERIFY(waitForShown(2));
    }
    const QString state = QStringLiteral("Connected to 127.0.0.1:%1, 2 beacons; not recorded: ").arg(m_server->port());
    QVERIFY2(status().startsWith(state + QDir::toNativeSeparators(recording)), qPrintable(status()));
    QVERIFY2(status().endsWith(QLatin1String(" cannot be written: File too large")), qPrintable(status()));
    QVERIFY2(shown() != status(), qPrintable(shown()));
    // The state and the cause stay in view; the path gives way.
    QVERIFY2(shown().startsWith(state), qPrintable(shown()));
    QVERIFY2(shown().contains(QStringLiteral("\u2026 cannot be written: File too")), qPrintable(shown()));
    QLineEdit *line = m_window->statusLine();
    QVERIFY(line->fontMetrics().horizontalAdvance(shown()) < line->width());

    QVERIFY(m_server->send(numberedBeacon(3)));
    QVERIFY(waitForShown(3));
    QVERIFY2(!status().contains(QLatin1String("not recorded")), qPrintable(status()));
    QVERIFY2(status().contains(QLatin1String(" was interrupted from ")) && status().endsWith(QLatin1String(" UTC and goes on")),
             qPrintable(status()));
    QVERIFY(FileBytes(recording).endsWith(numberedBeacon(3)));
    // Still said after the next beacon, gone once the user acts.
    QVERIFY(m_server->send(numberedBeacon(4)));
    QVERIFY(waitForShown(4));
    QVERIFY2(status().contains(QLatin1String(" was interrupted from ")), qPrintable(status()));
    userActs();
    QCOMPARE(status(), QStringLiteral("Connected to 127.0.0.1:%1, 4 beacons").arg(m_server->port()));
}

// An operator's script archives the day file while the window records: the
// next beacon goes to the path the recording names, and the status line
// says so until the user acts.
void TestLiveWindow::dayFileMovedAway_madeAgain_saidOnTheStatusLine()
{
    startLive(true);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    const QString recording = m_window->form->liveReception()->recordingPath();
    const QString archived = m_dir->filePath(QStringLiteral("archived.kss"));
    QVERIFY(QFile::rename(recording, archived));

    QVERIFY(m_server->send(numberedBeacon(2)));
    QVERIFY(waitForShown(2));
    QVERIFY(QTest::qWaitFor([&] { return FileBytes(recording).endsWith(numberedBeacon(2)); }, Wait));
    QVERIFY(FileBytes(archived).endsWith(numberedBeacon(1)));
    QVERIFY(!FileBytes(archived).contains(numberedBeacon(2)));
    QVERIFY2(status().startsWith(QStringLiteral("Connected to 127.0.0.1:%1, 2 beacons; ").arg(m_server->port())
                                 + QDir::toNativeSeparators(recording) + QLatin1String(" was moved away")),
             qPrintable(status()));
    userActs();
    QCOMPARE(status(), QStringLiteral("Connected to 127.0.0.1:%1, 2 beacons").arg(m_server->port()));
}

// Open Kissfile with a log that cannot be opened while receiving: said
// beside the live state through later beacons, and on standard error, until
// the user acts.
void TestLiveWindow::loadFailure_staysBesideTheLiveState_untilTheUserActs()
{
    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    const QString missing = m_dir->filePath(QStringLiteral("missing.kss"));
    ScriptedDialog dialog(LogFileChoice{LogFileChoice::Chosen, {missing}}, [] {});
    m_window->form->LoadLogFiles(dialog);
    const QString said = QDir::toNativeSeparators(missing) + QLatin1String(" cannot be opened");
    QVERIFY2(status().startsWith(QLatin1String("Connected to ")) && status().endsWith(QLatin1String("; ") + said),
             qPrintable(status()));
    QVERIFY(m_server->send(numberedBeacon(2)));
    QVERIFY(QTest::qWaitFor([&] { return status().contains(QLatin1String(", 1 beacon; ")); }, Wait));
    QVERIFY2(status().endsWith(QLatin1String("; ") + said), qPrintable(status()));
    userActs();
    QVERIFY2(!status().contains(said), qPrintable(status()));
    QVERIFY(status().startsWith(QLatin1String("Connected to ")));
}

// After a load the view is where a load puts it, at the first beacon, and
// follows the newest live beacon again.
void TestLiveWindow::loadWhileLive_viewAtTheFirst_thenFollowsTheNewest()
{
    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1) + numberedBeacon(2)));
    QVERIFY(waitForShown(2));
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#2 / 2"));

    const QString log = m_dir->filePath(QStringLiteral("pass.kss"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(BeaconLog(5, 1, [](int i) { return quint8(i); }));
    file.close();
    ScriptedDialog dialog(LogFileChoice{LogFileChoice::Chosen, {log}}, [] {});
    m_window->form->LoadLogFiles(dialog);
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#1 / 5"));
    QCOMPARE(m_window->navigator()->value(), 1);

    QVERIFY(m_server->send(numberedBeacon(3)));
    QVERIFY(waitForShown(6));
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#6 / 6"));
    QCOMPARE(m_window->navigator()->value(), 6);
    QVERIFY(m_server->send(numberedBeacon(4)));
    QVERIFY(waitForShown(7));
    QCOMPARE(m_window->navigatorText()->text(), QStringLiteral("#7 / 7"));
}

// No satellite named, and another station's data frames of a beacon's
// length come too: said on the status line, naming both and the remedy.
void TestLiveWindow::mixedSenders_saidOnTheStatusLine()
{
    const QByteArray other = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 8, 'D' << 1));
    startLive(false);
    QVERIFY(m_server->send(numberedBeacon(1) + other));
    QVERIFY(waitForShown(2));
    QVERIFY2(status().contains(QLatin1String("more than one sender (N0CALL, D0CALL)")), qPrintable(status()));
    QVERIFY2(status().contains(QLatin1String("--source CALL or SOURCE = CALL in conf.ini, or in File > Receive live...")),
             qPrintable(status()));
    QVERIFY(status().startsWith(QLatin1String("Connected to ")));
}

namespace {
template <typename Control>
Control *dialogControl(QDialog *dialog, const char *name)
{
    return dialog ? dialog->findChild<Control *>(QLatin1String(name)) : nullptr;
}

// Runs `use` on the dialog once File > Receive live... has opened it, while
// its own event loop runs; `use` closes it.
void whenDialogOpens(const std::function<void(QDialog *)> &use)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, use] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("LiveSourceDialog"))
            return;
        poll->stop();
        poll->deleteLater();
        use(dialog);
    });
    poll->start(10);
}

void clickStart(QDialog *dialog)
{
    dialogControl<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
}

// The window's own settings, or its submission spool, go to a folder of the
// test.
struct EnvironmentHome
{
    explicit EnvironmentHome(const char *variable) : name(variable), saved(qgetenv(variable))
    {
        qputenv(name, dir.path().toLocal8Bit());
    }
    ~EnvironmentHome() { qputenv(name, saved); }
    const char *name;
    QByteArray saved;
    QTemporaryDir dir;
};
struct ConfigHome : EnvironmentHome
{
    ConfigHome() : EnvironmentHome("XDG_CONFIG_HOME") {}
};

// The submit row as a user fills it in.
void fillSubmitRow(QDialog *dialog, const QString &callsign, const QString &location, const QString &norad,
                   const QString &url)
{
    dialogControl<QCheckBox>(dialog, "submit")->setChecked(true);
    dialogControl<QLineEdit>(dialog, "submitCallsign")->setText(callsign);
    dialogControl<QLineEdit>(dialog, "submitLocation")->setText(location);
    dialogControl<QLineEdit>(dialog, "submitNorad")->setText(norad);
    dialogControl<QLineEdit>(dialog, "submitUrl")->setText(url);
}
}

// The dialog's choice starts reception and recording, the menu stops it,
// and the next start of the window offers the same choice again.
void TestLiveWindow::receiveLiveMenu_tcpChosen_startsStopsAndIsRemembered()
{
    ConfigHome config;
    QVERIFY(m_server->listen());
    Form1 &form = *m_window->form;
    QVERIFY(MenuItem(form, "MenuFileLive")->isEnabled());
    QVERIFY(!MenuItem(form, "MenuFileLiveStop")->isEnabled());
    const QString folder = m_dir->filePath(QStringLiteral("recordings"));
    whenDialogOpens([&](QDialog *dialog) {
        dialogControl<QRadioButton>(dialog, "tcpSource")->click();
        dialogControl<QLineEdit>(dialog, "tcpHost")->setText(QStringLiteral("127.0.0.1"));
        dialogControl<QSpinBox>(dialog, "tcpPort")->setValue(m_server->port());
        dialogControl<QCheckBox>(dialog, "record")->setChecked(true);
        dialogControl<QLineEdit>(dialog, "recordDirectory")->setText(folder);
        clickStart(dialog);
    });
    MenuItem(form, "MenuFileLive")->trigger();
    QVERIFY(form.liveReception());
    QVERIFY(m_server->waitForConnections(1));
    QVERIFY(m_server->send(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    QCOMPARE(status(), QStringLiteral("Connected to 127.0.0.1:%1, 1 beacon").arg(m_server->port()));
    QVERIFY(form.liveReception()->recordingPath().startsWith(folder + QLatin1String("/quendar-")));
    QVERIFY(FileBytes(form.liveReception()->recordingPath()).endsWith(numberedBeacon(1)));
    QVERIFY(!MenuItem(form, "MenuFileLive")->isEnabled());
    QVERIFY(MenuItem(form, "MenuFileLiveStop")->isEnabled());

    QPointer<QTcpSocket> client = m_server->current();
    MenuItem(form, "MenuFileLiveStop")->trigger();
    QCOMPARE(status(), QStringLiteral("Live reception from 127.0.0.1:%1 ended, 1 beacon").arg(m_server->port()));
    QVERIFY(!form.liveReception());
    QVERIFY(QTest::qWaitFor([&] { return !client || client->state() != QAbstractSocket::ConnectedState; }, Wait));
    QVERIFY(MenuItem(form, "MenuFileLive")->isEnabled());
    QCOMPARE(m_window->store().BeaconCount(), 1);

    // A new window, as after a new start of the program.
    WindowFixture again;
    LiveChoice offered;
    whenDialogOpens([&](QDialog *dialog) {
        offered = qobject_cast<LiveSourceDialog *>(dialog)->choice();
        QVERIFY(dialogControl<QRadioButton>(dialog, "tcpSource")->isChecked());
        dialog->reject();
    });
    MenuItem(*again.form, "MenuFileLive")->trigger();
    QCOMPARE(offered.field(QStringLiteral("host")), QStringLiteral("127.0.0.1"));
    QCOMPARE(offered.field(QStringLiteral("port")), QString::number(m_server->port()));
    QCOMPARE(offered.recordDirectory, folder);
    QVERIFY(QFile::exists(config.dir.filePath(QStringLiteral("quendar/quendar-decoder.conf"))));
}

void TestLiveWindow::receiveLiveMenu_serialDeviceTyped_starts()
{
    ConfigHome config;
    SocatPty pty;
    if (!pty.isAvailable())
        QSKIP(qPrintable(SocatPty::unavailableText()));
    QVERIFY(pty.start());
    whenDialogOpens([&](QDialog *dialog) {
        dialogControl<QRadioButton>(dialog, "serialSource")->click();
        dialogControl<QComboBox>(dialog, "serialDevice")->setCurrentText(pty.device());
        QComboBox *speed = dialogControl<QComboBox>(dialog, "serialSpeed");
        speed->setCurrentIndex(speed->findData(19200));
        dialogControl<QCheckBox>(dialog, "record")->setChecked(false);
        clickStart(dialog);
    });
    MenuItem(*m_window->form, "MenuFileLive")->trigger();
    QVERIFY(m_window->form->liveReception());
    QVERIFY(QTest::qWaitFor([&] { return status().startsWith(QLatin1String("Connected")); }, Wait));
    QVERIFY(pty.write(numberedBeacon(1)));
    QVERIFY(waitForShown(1));
    QCOMPARE(status(), "Connected to " + pty.device() + " at 19200 baud, 1 beacon");
    QVERIFY(m_window->form->liveReception()->recordingPath().isEmpty());
}

// Without the dialog used, nothing changes: no reception, no settings file.
void TestLiveWindow::receiveLiveMenu_cancelled_windowAsBefore()
{
    ConfigHome config;
    whenDialogOpens([](QDialog *dialog) {
        QCOMPARE(dialogControl<QLineEdit>(dialog, "recordDirectory")->text(), DefaultRecordingDirectory());
        QVERIFY(DefaultRecordingDirectory().endsWith(QLatin1String("/quendar/recordings")));
        dialog->reject();
    });
    MenuItem(*m_window->form, "MenuFileLive")->trigger();
    QVERIFY(!m_window->form->liveReception());
    QVERIFY(status().isEmpty());
    QVERIFY(!QFile::exists(config.dir.filePath(QStringLiteral("quendar/quendar-decoder.conf"))));
}

void TestLiveWindow::submitRow_stationNotComplete_dialogStaysOpenSayingWhat_data()
{
    QTest::addColumn<QStringList>("fields");   // call sign, location, NORAD ID, URL
    QTest::addColumn<QString>("said");
    QTest::addRow("no call sign") << QStringList{"", "48.1,-11.5", "99999", DefaultSubmitUrl}
                                  << "Submitting needs the station: the call sign is missing";
    QTest::addRow("nothing") << QStringList{"", "", "", ""}
                             << "Submitting needs the station: the NORAD ID, the call sign and the location are missing";
    QTest::addRow("latitude beyond 90") << QStringList{"N0CALL", "91,0", "99999", DefaultSubmitUrl}
                                        << "The location takes LAT,LON in decimal degrees, north and east positive, "
                                           "or a Maidenhead locator, not \"91,0\"";
    QTest::addRow("not a locator") << QStringList{"N0CALL", "JO62q", "99999", DefaultSubmitUrl}
                                   << "or a Maidenhead locator, not \"JO62q\"";
    QTest::addRow("blank in the call sign") << QStringList{"N0 CALL", "48.1,-11.5", "99999", DefaultSubmitUrl}
                                            << "The call sign takes a call sign without blanks";
    QTest::addRow("ftp server") << QStringList{"N0CALL", "48.1,-11.5", "99999", "ftp://example.org/"}
                                << "The server URL takes an https:// or http:// address";
}

// Start does nothing but say what is missing, under the row; nothing starts
// and nothing is remembered.
void TestLiveWindow::submitRow_stationNotComplete_dialogStaysOpenSayingWhat()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, said);
    ConfigHome config;
    bool stayedOpen = false;
    QString shown;
    whenDialogOpens([&](QDialog *dialog) {
        fillSubmitRow(dialog, fields[0], fields[1], fields[2], fields[3]);
        clickStart(dialog);
        stayedOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
        QLabel *error = dialogControl<QLabel>(dialog, "submitError");
        shown = error->isVisible() ? error->text() : QString();
        dialog->reject();
    });
    MenuItem(*m_window->form, "MenuFileLive")->trigger();
    QVERIFY(stayedOpen);
    QVERIFY2(shown.contains(said), qPrintable(shown));
    QVERIFY(!m_window->form->liveReception());
    QVERIFY(!QFile::exists(config.dir.filePath(QStringLiteral("quendar/quendar-decoder.conf"))));
}

// conf.ini's station and server are offered until the dialog saved its own.
void TestLiveWindow::submitRow_stationFromConfIniUntilSaved()
{
    ConfigHome config;
    WindowFixture window("NORAD = 12345\nCALLSIGN = DL0XYZ\nLOCATION = -33.9,18.4\n");
    LiveChoice offered;
    whenDialogOpens([&](QDialog *dialog) {
        offered = qobject_cast<LiveSourceDialog *>(dialog)->choice();
        QVERIFY(!dialogControl<QLineEdit>(dialog, "submitCallsign")->isEnabled());
        dialog->reject();
    });
    MenuItem(*window.form, "MenuFileLive")->trigger();
    QVERIFY(!offered.submit);
    QCOMPARE(offered.callsign, QStringLiteral("DL0XYZ"));
    QCOMPARE(offered.location, QStringLiteral("-33.9,18.4"));
    QCOMPARE(offered.norad, QStringLiteral("12345"));
    QCOMPARE(offered.submitUrl, QString::fromLatin1(DefaultSubmitUrl));
}

// The satellite's call sign: from conf.ini's SOURCE until the dialog saved
// one; once started, only its data frames are beacons, live and in the logs
// loaded after, and the next window start takes it too.
void TestLiveWindow::satelliteField_fromConfIniUntilSaved_usedLiveAndForLogs()
{
    ConfigHome config;
    QVERIFY(m_server->listen());
    const QByteArray ssid3 = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 14, 0x67));
    WindowFixture window("SOURCE = D0CALL\n");
    QString offered;
    whenDialogOpens([&](QDialog *dialog) {
        offered = dialogControl<QLineEdit>(dialog, "satelliteSource")->text();
        dialogControl<QLineEdit>(dialog, "satelliteSource")->setText(QStringLiteral("no call"));
        clickStart(dialog);
        // Refused where it can be mended: the dialog stays open.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialogControl<QLabel>(dialog, "satelliteError")->text().contains(QLatin1String("no call sign")));
        dialogControl<QRadioButton>(dialog, "tcpSource")->click();
        dialogControl<QLineEdit>(dialog, "tcpHost")->setText(QStringLiteral("127.0.0.1"));
        dialogControl<QSpinBox>(dialog, "tcpPort")->setValue(m_server->port());
        dialogControl<QCheckBox>(dialog, "record")->setChecked(false);
        dialogControl<QLineEdit>(dialog, "satelliteSource")->setText(QStringLiteral("n0call-3"));
        clickStart(dialog);
    });
    MenuItem(*window.form, "MenuFileLive")->trigger();
    QCOMPARE(offered, QStringLiteral("D0CALL"));
    QVERIFY(m_server->waitForConnections(1));
    QVERIFY(m_server->send(numberedBeacon(1) + ssid3 + numberedBeacon(2) + ssid3));
    QVERIFY(QTest::qWaitFor([&] { return window.store().BeaconCount() == 2; }, Wait));
    QTest::qWait(100);
    QCOMPARE(window.store().BeaconCount(), 2);
    QVERIFY2(!window.statusLine()->toolTip().contains(QLatin1String("more than one sender")),
             qPrintable(window.statusLine()->toolTip()));
    MenuItem(*window.form, "MenuFileLiveStop")->trigger();

    // The next start: the logs count N0CALL-3's frames only.
    WindowFixture next;
    next.form->setSourceGiven(false);
    const QString log = m_dir->filePath(QStringLiteral("mixed.kss"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(1) + ssid3 + numberedBeacon(2));
    file.close();
    ScriptedDialog dialog(LogFileChoice{LogFileChoice::Chosen, {log}}, [] {});
    next.form->LoadLogFiles(dialog);
    QCOMPARE(next.store().BeaconCount(), 1);
}

// The location field says both forms it takes, and takes a locator as the
// centre of its square.
void TestLiveWindow::submitRow_locatorOrDegrees_bothNamedAndTaken()
{
    ConfigHome config;
    QString placeholder;
    std::optional<SubmitSetup> setup;
    whenDialogOpens([&](QDialog *dialog) {
        fillSubmitRow(dialog, QStringLiteral("N0CALL"), QStringLiteral("JO62qm"), QStringLiteral("99999"),
                      QString::fromLatin1(DefaultSubmitUrl));
        placeholder = dialogControl<QLineEdit>(dialog, "submitLocation")->placeholderText();
        const Result<SubmitSetup> taken = qobject_cast<LiveSourceDialog *>(dialog)->choice().submitSetup();
        if (taken)
            setup = *taken;
        dialog->reject();
    });
    MenuItem(*m_window->form, "MenuFileLive")->trigger();
    QVERIFY2(placeholder.contains(QLatin1String("locator")) && placeholder.contains(QLatin1String("LAT,LON")),
             qPrintable(placeholder));
    QVERIFY(setup);
    QCOMPARE(qRound(setup->station.latitude * 10000), 525208);
    QCOMPARE(qRound(setup->station.longitude * 10000), 133750);
}

// Beacons received are submitted; the status line counts them and says a
// failure until sending works again; stopping keeps the counts in view, and
// the next start offers the same station.
void TestLiveWindow::receiveLiveWithSubmit_countsAndFailureOnTheStatusLine_remembered()
{
    ConfigHome config;
    EnvironmentHome data("XDG_DATA_HOME");
    QVERIFY(m_server->listen());
    SidsTestServer sids;
    QVERIFY(sids.listen());
    sids.answerWith({SidsTestServer::Answer::ServerError});
    Form1 &form = *m_window->form;
    whenDialogOpens([&](QDialog *dialog) {
        dialogControl<QRadioButton>(dialog, "tcpSource")->click();
        dialogControl<QLineEdit>(dialog, "tcpHost")->setText(QStringLiteral("127.0.0.1"));
        dialogControl<QSpinBox>(dialog, "tcpPort")->setValue(m_server->port());
        dialogControl<QCheckBox>(dialog, "record")->setChecked(false);
        fillSubmitRow(dialog, QStringLiteral("N0CALL"), QStringLiteral("48.1,-11.5"), QStringLiteral("99999"),
                      sids.url());
        clickStart(dialog);
    });
    MenuItem(form, "MenuFileLive")->trigger();
    QVERIFY(form.liveReception());
    QVERIFY(m_server->waitForConnections(1));
    QVERIFY(m_server->send(numberedBeacon(1) + numberedBeacon(2)));
    QVERIFY(QTest::qWaitFor([&] {
        return status().contains(QLatin1String("; submitted 0, 2 waiting, 0 set aside, submitting to "))
               && status().contains(QLatin1String("failed (HTTP 500"));
    }, Wait));
    QVERIFY(QTest::qWaitFor([&] { return status().endsWith(QLatin1String("; submitted 2, 0 waiting, 0 set aside")); },
                            Wait));
    QCOMPARE(status(), QStringLiteral("Connected to 127.0.0.1:%1, 2 beacons; submitted 2, 0 waiting, 0 set aside")
                           .arg(m_server->port()));
    QCOMPARE(sids.frames(), (QByteArrayList{heardBeacon(1), heardBeacon(1), heardBeacon(2)}));

    // Stopped while the server hangs: the third beacon stays in the spool.
    sids.answerAlways(SidsTestServer::Answer::Hang);
    QVERIFY(m_server->send(numberedBeacon(3)));
    QVERIFY(sids.waitForRequests(4));
    MenuItem(form, "MenuFileLiveStop")->trigger();
    QCOMPARE(status(), QStringLiteral("Live reception from 127.0.0.1:%1 ended, 3 beacons; submitted 2, 1 waiting, "
                                      "0 set aside")
                           .arg(m_server->port()));
    QVERIFY(!form.liveReception());
    QVERIFY(FileBytes(data.dir.filePath(QStringLiteral("quendar/submit/spool.txt")))
                .contains(heardBeacon(3)));

    WindowFixture again;
    LiveChoice offered;
    whenDialogOpens([&](QDialog *dialog) {
        offered = qobject_cast<LiveSourceDialog *>(dialog)->choice();
        dialog->reject();
    });
    MenuItem(*again.form, "MenuFileLive")->trigger();
    QVERIFY(offered.submit);
    QCOMPARE(offered.callsign, QStringLiteral("N0CALL"));
    QCOMPARE(offered.location, QStringLiteral("48.1,-11.5"));
    QCOMPARE(offered.norad, QStringLiteral("99999"));
    QCOMPARE(offered.submitUrl, sids.url());
}

QTEST_MAIN(TestLiveWindow)
void TestLiveWindow::mqttRow_addressNotValid_dialogStaysOpenSayingWhat_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("said");
    QTest::addRow("a password") << "mqtt://station:secret@broker/q" << "the MQTT address takes no password: put it in conf.ini";
    QTest::addRow("no topic") << "mqtt://broker/" << "the MQTT address takes mqtt[s]://[user@]host[:port]/topic";
    QTest::addRow("empty") << "" << "the MQTT address takes mqtt[s]://";
}

void TestLiveWindow::mqttRow_addressNotValid_dialogStaysOpenSayingWhat()
{
    QFETCH(QString, address);
    QFETCH(QString, said);
    ConfigHome config;
    bool stayedOpen = false;
    QString shown;
    whenDialogOpens([&](QDialog *dialog) {
        dialogControl<QCheckBox>(dialog, "mqtt")->setChecked(true);
        dialogControl<QLineEdit>(dialog, "mqttUrl")->setText(address);
        clickStart(dialog);
        stayedOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
        QLabel *error = dialogControl<QLabel>(dialog, "mqttError");
        shown = error->isVisible() ? error->text() : QString();
        dialog->reject();
    });
    MenuItem(*m_window->form, "MenuFileLive")->trigger();
    QVERIFY(stayedOpen);
    QVERIFY2(shown.startsWith(said), qPrintable(shown));
    QVERIFY(!shown.contains(QLatin1String("secret")));
    QVERIFY(!m_window->form->liveReception());
}

// The dialog's MQTT row publishes each beacon's line; the next start offers it again.
void TestLiveWindow::receiveLiveWithMqtt_linesReachTheBroker_remembered()
{
    MosquittoBroker broker;
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    MqttSubscriber subscriber(broker, QStringLiteral("station/beacons"));
    QVERIFY(subscriber.start(Wait));
    ConfigHome config;
    EnvironmentHome data("XDG_DATA_HOME");
    QVERIFY(m_server->listen());
    const QString address = QStringLiteral("mqtt://127.0.0.1:%1/station/beacons").arg(broker.port());
    Form1 &form = *m_window->form;
    whenDialogOpens([&](QDialog *dialog) {
        dialogControl<QRadioButton>(dialog, "tcpSource")->click();
        dialogControl<QLineEdit>(dialog, "tcpHost")->setText(QStringLiteral("127.0.0.1"));
        dialogControl<QSpinBox>(dialog, "tcpPort")->setValue(m_server->port());
        dialogControl<QCheckBox>(dialog, "record")->setChecked(false);
        dialogControl<QCheckBox>(dialog, "mqtt")->setChecked(true);
        dialogControl<QLineEdit>(dialog, "mqttUrl")->setText(address);
        clickStart(dialog);
    });
    MenuItem(form, "MenuFileLive")->trigger();
    QVERIFY(form.liveReception());
    QVERIFY(m_server->waitForConnections(1));
    QVERIFY(m_server->send(numberedBeacon(1) + numberedBeacon(2)));
    QVERIFY(QTest::qWaitFor([&] { return subscriber.messages().size() == 2; }, Wait));
    MenuItem(form, "MenuFileLiveStop")->trigger();

    WindowFixture again;
    LiveChoice offered;
    whenDialogOpens([&](QDialog *dialog) {
        offered = qobject_cast<LiveSourceDialog *>(dialog)->choice();
        dialog->reject();
    });
    MenuItem(*again.form, "MenuFileLive")->trigger();
    QVERIFY(offered.mqtt);
    QCOMPARE(offered.mqttUrl, address);
}

#include "tst_live_window.moc"
