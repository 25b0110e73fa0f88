/*
 * Tests how the main window reads beacons from the SQLite archive: the path from conf.ini or the
 * data folder, the span dialog's choices and refusals, live reception writing into an archive, and
 * loading that keeps the window responsive and can be cancelled. initTestCase writes seven beacons
 * once into an archive in a temporary folder that all tests share. Each test builds a
 * WindowFixture whose conf.ini names an archive. Dialogs are either replaced by subclasses that
 * return a fixed choice, or shown for real and driven by a zero-delay timer that works them while
 * their modal loop runs. Beacons are told apart by byte 33 of their stored frame, which matches
 * the number given to heard.
 */
#include "archive_fixture.h"
#include "kiss_test_server.h"
#include "window_fixture.h"

#include "archive/beacon_archive.h"
#include "kiss_tcp_source.h"
#include "live_archive.h"
#include "live_source_dialog.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimeZone>

// Answers the span dialog from a script, one answer per showing.
class ScriptedSpan : public ArchiveSpanDialog
{
public:
    // Keeps one answer; a std::nullopt answer acts as a cancelled dialog.
    explicit ScriptedSpan(std::optional<ArchiveSpanChoice> answer) : m_answer(std::move(answer)) {}
    // Returns the same answer at every showing, whatever the parent or archive name.
    std::optional<ArchiveSpanChoice> choose(QWidget *, const QString &) override { return m_answer; }

private:
    std::optional<ArchiveSpanChoice> m_answer;
};

// Open Kissfile's dialog, cancelled.
class CancelledLogs : public LogFileDialog
{
public:
    // Reports a cancel with no files, as a user closing the dialog would.
    LogFileChoice choose(QWidget *) override { return {LogFileChoice::Cancelled, {}}; }
};

class TestArchiveLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void archive_confIniOrTheDataFolder();
    void span_loadsItsBeaconsInTimeOrder_data();
    void span_loadsItsBeaconsInTimeOrder();
    void cancelled_changesNothing();
    void missingArchive_saidBeaconsShownBeforeKept();
    void emptySpan_navigatorEmptyAsTheBoxes();
    void spanDialog_datesTypedWhole_data();
    void spanDialog_datesTypedWhole();
    void spanDialog_namesTheArchive_remembersTheLastSpan();
    void openKissfileCancelled_afterASpan_theSpanAgain();
    void liveReception_beaconsIntoTheArchive();
    void liveDialog_archiveTickKept();
    void liveDialog_namesTheArchive_anotherTyped();
    void load_windowRespondsWhileTheArchiveIsRead();
    void load_cancelled_beaconsShownBeforeStay();

private:
    // Lives for the whole test case, so archives and logs written in one test are still there in
    // the next; bigArchive relies on that to build its file only once.
    QTemporaryDir m_dir;
    QString m_archive;
    // The conf.ini text that points a WindowFixture at the seven-beacon archive.
    QByteArray m_confIni;
};

namespace {
// In the same milliseconds that the fixture and currentMSecsSinceEpoch count in.
constexpr qint64 Hour = 60 * ArchiveFixture::Minute;
}

// Seven beacons: 10 and 3 days back, a pass 5 hours back (three beacons) and
// the last pass an hour back (two).
void TestArchiveLoading::initTestCase()
{
    using namespace ArchiveFixture;
    m_archive = m_dir.filePath("archive.sqlite");
    m_confIni = "ARCHIVE = " + m_archive.toUtf8() + "\n";
    // Times are set relative to the start of the test case, so spans measured later from the
    // current time still fall between beacons: 240 h (10 days) lies inside 30 days but outside 7,
    // and 72 h lies inside 7 days but outside 24 h.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // CreateIfMissing makes the file in the temporary folder.
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(m_archive, BeaconArchive::Access::CreateIfMissing);
    QVERIFY(archive);
    QVERIFY(archive.value()->add({heard(1, now - 240 * Hour), heard(2, now - 72 * Hour), heard(3, now - 5 * Hour),
                                  heard(4, now - 5 * Hour + 2 * Minute), heard(5, now - 5 * Hour + 9 * Minute),
                                  heard(6, now - Hour), heard(7, now - Hour + 3 * Minute)}));
}

void TestArchiveLoading::archive_confIniOrTheDataFolder()
{
    // An ARCHIVE line in conf.ini wins; without one, the archive sits under the generic data
    // location.
    QCOMPARE(WindowFixture(m_confIni).form->archive(), m_archive);
    QCOMPARE(WindowFixture().form->archive(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/quendar/archive.sqlite");
    // Open archive is reached through this named action.
    QVERIFY(WindowFixture().form->findChild<QAction *>("MenuFileOpenArchive"));
}

void TestArchiveLoading::span_loadsItsBeaconsInTimeOrder_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QList<int>>("beacons");

    // Beacons 6 and 7, an hour back, are the last pass; 3 to 5, five hours back, form an earlier
    // one.
    QTest::addRow("last pass") << int(ArchiveSpanChoice::LastPass) << QList<int>{6, 7};
    QTest::addRow("24 hours") << int(ArchiveSpanChoice::Day) << QList<int>{3, 4, 5, 6, 7};
    QTest::addRow("7 days") << int(ArchiveSpanChoice::Week) << QList<int>{2, 3, 4, 5, 6, 7};
    QTest::addRow("30 days") << int(ArchiveSpanChoice::Month) << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::addRow("all") << int(ArchiveSpanChoice::All) << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // Dates uses the from and to passed below, 4 to 2 days back, which holds only beacon 2 (3 days
    // back).
    QTest::addRow("dates") << int(ArchiveSpanChoice::Dates) << QList<int>{2};
}

void TestArchiveLoading::span_loadsItsBeaconsInTimeOrder()
{
    QFETCH(int, span);
    QFETCH(QList<int>, beacons);

    WindowFixture window(m_confIni);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The dates go with every row, but only the Dates span reads them: the Week row still gets
    // beacons 2 to 7.
    ScriptedSpan dialog(ArchiveSpanChoice{ArchiveSpanChoice::Span(span), now.addDays(-4), now.addDays(-2), {}});
    window.form->LoadArchive(dialog);
    QCOMPARE(window.store().BeaconCount(), beacons.size());
    for (int slot = 1; slot <= beacons.size(); ++slot)
        QCOMPARE(int(window.store().beaconFrame(slot)[33]), beacons[slot - 1]);
    // The singular is used only for exactly one beacon, as in the Dates row.
    const QString count = beacons.size() == 1 ? QStringLiteral("1 beacon") : QStringLiteral("%1 beacons").arg(beacons.size());
    QCOMPARE(StatusLine(*window.form)->toolTip(), QDir::toNativeSeparators(m_archive) + QStringLiteral(": ") + count);
}

void TestArchiveLoading::cancelled_changesNothing()
{
    WindowFixture window(m_confIni);
    ScriptedSpan all(ArchiveSpanChoice{ArchiveSpanChoice::All, {}, {}, {}});
    window.form->LoadArchive(all);
    QCOMPARE(window.store().BeaconCount(), 7);
    ScriptedSpan cancel(std::nullopt);
    // A cancelled span dialog leaves the beacons already loaded in place.
    window.form->LoadArchive(cancel);
    QCOMPARE(window.store().BeaconCount(), 7);
}

void TestArchiveLoading::missingArchive_saidBeaconsShownBeforeKept()
{
    // The folder "none" does not exist, so this archive cannot be opened.
    const QString missing = m_dir.filePath("none/archive.sqlite");
    WindowFixture window("ARCHIVE = " + missing.toUtf8() + "\n");
    const QString log = m_dir.filePath("shown.kss");
    QVERIFY(ArchiveFixture::writeFile(log, ArchiveFixture::textStampedLog(9, ArchiveFixture::Day)));
    PresetLogFileDialog logs({log});
    // A log is loaded first so that there is something that must survive the failed open.
    window.form->LoadLogFiles(logs);
    QCOMPARE(window.store().BeaconCount(), 1);
    ScriptedSpan all(ArchiveSpanChoice{ArchiveSpanChoice::All, {}, {}, {}});
    window.form->LoadArchive(all);
    QCOMPARE(window.store().BeaconCount(), 1);
    // The failure is reported in the status line's tooltip, with the path in native separators.
    QCOMPARE(StatusLine(*window.form)->toolTip(),
             QDir::toNativeSeparators(missing) + " cannot be opened: No such file or directory");
    // Opening for reading did not create the file.
    QVERIFY(!QFile::exists(missing));
}

namespace {
// What the span dialog did when driven as a user would: the span list set to
// `span` with the keys, the dates typed over what the fields held, Open clicked.
struct SpanDialogRun
{
    std::optional<ArchiveSpanChoice> choice;
    bool refused = false;     // Open left the dialog open
    QString problem;          // what it said then
    QString archiveShown;     // the archive it named
    int spanOffered = -1;     // the span it offered on opening
    QString fromOffered;      // and the first date
};

SpanDialogRun runSpanDialog(QtArchiveSpanDialog &dialog, const QString &archive, int span, const QString &from,
                            const QString &to)
{
    SpanDialogRun run;
    // The timer fires once the event loop runs, which happens inside choose() while the dialog is
    // shown modally. The lambda fills run, which lives until after choose() returns.
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // With no modal dialog showing, nothing is typed or clicked.
        if (!shown)
            return;
        auto *spans = shown->findChild<QComboBox *>(QStringLiteral("ArchiveSpan"));
        auto *fromField = shown->findChild<QLineEdit *>(QStringLiteral("ArchiveFrom"));
        auto *toField = shown->findChild<QLineEdit *>(QStringLiteral("ArchiveTo"));
        // What the dialog offers is read before anything is changed, so remembered values can be
        // checked.
        run.archiveShown = shown->findChild<QLabel *>(QStringLiteral("ArchiveName"))->text();
        run.spanOffered = spans->currentIndex();
        run.fromOffered = fromField->text();
        // Home selects the first entry; then span presses of Down reach the entry whose index
        // equals the span's value, the list following the enum's order.
        QTest::keyClick(spans, Qt::Key_Home);
        for (int i = 0; i < span; ++i)
            QTest::keyClick(spans, Qt::Key_Down);
        for (const auto &[field, text] : {std::pair{fromField, from}, std::pair{toField, to}}) {
            // A null text leaves the field as it was, so a remembered date is not overwritten.
            if (text.isNull())
                continue;
            // Ctrl+A selects the whole field so the typed text replaces it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, text);
        }
        auto *buttons = shown->findChild<QDialogButtonBox *>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        // If the dialog is still visible after Open, it refused the input: its problem label is
        // read and the dialog is rejected, so choose() returns no choice.
        if (shown->isVisible()) {
            run.refused = true;
            run.problem = shown->findChild<QLabel *>(QStringLiteral("ArchiveSpanProblem"))->text();
            shown->reject();
        }
    });
    run.choice = dialog.choose(nullptr, archive);
    return run;
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Expected times are in UTC, so the comparison does not depend on the machine's zone.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}
}

void TestArchiveLoading::spanDialog_datesTypedWhole_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QDateTime>("chosenFrom");   // invalid: refused
    QTest::addColumn<QDateTime>("chosenTo");
    QTest::addColumn<QString>("problem");
    QTest::addRow("ISO text over the selection") << "2024-01-01 00:00" << "2024-01-02 06:30" << utc(2024, 1, 1)
                                                 << utc(2024, 1, 2, 6, 30) << QString();
    // A date alone is taken as midnight; a 'T' separator and seconds are accepted too.
    QTest::addRow("with T and seconds") << "2024-01-01T12:00:00" << "2024-01-03" << utc(2024, 1, 1, 12) << utc(2024, 1, 3)
                                        << QString();
    // February 30 fits the pattern but is no date.
    QTest::addRow("impossible date") << "2026-02-30 00:00" << "2026-03-02 00:00" << QDateTime() << QDateTime()
                                     << "2026-02-30 00:00 is no such date or time";
    QTest::addRow("not a date") << "yesterday" << "2026-03-02 00:00" << QDateTime() << QDateTime()
                                << "yesterday is not a date and time: write it as yyyy-MM-dd HH:mm";
    QTest::addRow("from after to") << "2026-03-02 00:00" << "2026-03-01 00:00" << QDateTime() << QDateTime()
                                   << "the span ends before it begins: 2026-03-02 00:00 is not before 2026-03-01 00:00";
}

// Dates typed whole are taken as typed; an impossible one, or a span that
// ends before it begins, is refused in the dialog, which stays open.
void TestArchiveLoading::spanDialog_datesTypedWhole()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QDateTime, chosenFrom);
    QFETCH(QDateTime, chosenTo);
    QFETCH(QString, problem);
    QtArchiveSpanDialog dialog;
    const SpanDialogRun run = runSpanDialog(dialog, m_archive, ArchiveSpanChoice::Dates, from, to);
    // Refused exactly in the rows that expect no choice.
    QCOMPARE(run.refused, !chosenFrom.isValid());
    QCOMPARE(run.problem, problem);
    if (chosenFrom.isValid()) {
        QVERIFY(run.choice);
        QCOMPARE(run.choice->span, ArchiveSpanChoice::Dates);
        QCOMPARE(run.choice->from, chosenFrom);
        QCOMPARE(run.choice->to, chosenTo);
    } else {
        QVERIFY(!run.choice);
    }
}

void TestArchiveLoading::spanDialog_namesTheArchive_remembersTheLastSpan()
{
    QtArchiveSpanDialog dialog;
    // The same dialog object serves all three runs, so what it remembers lives in that object.
    const SpanDialogRun first = runSpanDialog(dialog, m_archive, ArchiveSpanChoice::Dates, "2024-01-01 00:00", "2024-01-02 00:00");
    QCOMPARE(first.archiveShown, QDir::toNativeSeparators(m_archive));
    // The first showing offers the last pass.
    QCOMPARE(first.spanOffered, int(ArchiveSpanChoice::LastPass));
    QVERIFY(first.choice);
    QCOMPARE(first.choice->archive, m_archive);
    const SpanDialogRun second = runSpanDialog(dialog, m_archive, ArchiveSpanChoice::Week, QString(), QString());
    // The second showing offers Dates and the from date typed in the first run, read before this
    // run types anything.
    QCOMPARE(second.spanOffered, int(ArchiveSpanChoice::Dates));
    QCOMPARE(second.fromOffered, QStringLiteral("2024-01-01 00:00"));
    const SpanDialogRun third = runSpanDialog(dialog, m_archive, ArchiveSpanChoice::Week, QString(), QString());
    // The Week chosen in the second run is offered in the third.
    QCOMPARE(third.spanOffered, int(ArchiveSpanChoice::Week));
}

// A log's beacon shown, then a span that holds none: the navigator reads as
// empty as the boxes and the chart, not the log's position.
void TestArchiveLoading::emptySpan_navigatorEmptyAsTheBoxes()
{
    WindowFixture window(m_confIni);
    const QString log = m_dir.filePath("before.kss");
    QVERIFY(ArchiveFixture::writeFile(log, ArchiveFixture::textStampedLog(9, ArchiveFixture::Day)));
    PresetLogFileDialog logs({log});
    window.form->LoadLogFiles(logs);
    QCOMPARE(window.navigatorText()->text(), QStringLiteral("#1 / 1"));
    // 2001 lies years before any beacon in the archive, so this span is empty.
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    ScriptedSpan nothing(ArchiveSpanChoice{ArchiveSpanChoice::Dates, longAgo, longAgo.addDays(1), {}});
    window.form->LoadArchive(nothing);
    QCOMPARE(window.store().BeaconCount(), 0);
    // The navigator is cleared instead of keeping "#1 / 1" from the log.
    QCOMPARE(window.navigatorText()->text(), QString());
    QCOMPARE(window.valueBox(3)->text(), QString());
    // Zero takes the plural: "0 beacons".
    QCOMPARE(StatusLine(*window.form)->toolTip(), QDir::toNativeSeparators(m_archive) + QStringLiteral(": 0 beacons"));
}

// Cancel in Open Kissfile shows the previous choice again: after a span of
// the archive, that span, not the logs before it.
void TestArchiveLoading::openKissfileCancelled_afterASpan_theSpanAgain()
{
    WindowFixture window(m_confIni);
    const QString log = m_dir.filePath("earlier.kss");
    QVERIFY(ArchiveFixture::writeFile(log, ArchiveFixture::textStampedLog(9, ArchiveFixture::Day)));
    PresetLogFileDialog logs({log});
    window.form->LoadLogFiles(logs);
    QCOMPARE(window.store().BeaconCount(), 1);
    ScriptedSpan all(ArchiveSpanChoice{ArchiveSpanChoice::All, {}, {}, {}});
    window.form->LoadArchive(all);
    QCOMPARE(window.store().BeaconCount(), 7);
    CancelledLogs cancel;
    // Cancel reloads the archive span just chosen: all seven beacons in order, with the first one
    // shown.
    window.form->LoadLogFiles(cancel);
    QCOMPARE(window.store().BeaconCount(), 7);
    for (int slot = 1; slot <= 7; ++slot)
        QCOMPARE(int(window.store().beaconFrame(slot)[33]), slot);
    QCOMPARE(window.navigatorText()->text(), QStringLiteral("#1 / 7"));
    // Logs chosen since take the span's place for the next cancel.
    window.form->LoadLogFiles(logs);
    window.form->LoadLogFiles(cancel);
    QCOMPARE(window.store().BeaconCount(), 1);
}

void TestArchiveLoading::liveReception_beaconsIntoTheArchive()
{
    using namespace ArchiveFixture;
    // A separate archive file, so the seven beacons of m_archive neither change nor get counted.
    const QString path = m_dir.filePath("live.sqlite");
    WindowFixture window("ARCHIVE = " + path.toUtf8() + "\n");
    KissTestServer server;
    // The test server listens on a local port; the source is given that port.
    QVERIFY(server.listen());
    LiveRun::Parts parts;
    // LiveArchive writes into the path the window reads for Open archive, here taken from
    // conf.ini.
    parts.archive = std::make_unique<LiveArchive>(window.form->archive(), QStringLiteral("test"));
    QVERIFY(parts.archive->open());
    parts.source = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), server.port()});
    window.form->startLiveReception(std::make_unique<LiveRun>(window.state, std::move(parts)));
    // Data is sent only once the source has connected.
    QVERIFY(server.waitForConnections(1));
    QByteArray stream;
    for (int n = 1; n <= 3; ++n)
        stream += KissBytes::binaryStamp(quint64(Day + n * Minute)) + KissBytes::framed(beaconFrame(n));
    QVERIFY(server.send(stream));
    // Waits up to 20 s for the window's store to hold all three beacons.
    QVERIFY(QTest::qWaitFor([&] { return window.store().BeaconCount() == 3; }, 20000));
    // Reception is stopped before the archive is reopened to read what was written.
    window.form->MenuFileLiveStop_Click();

    // ExistingOnly fails on a missing file, so this also shows that the live run created it.
    Result<std::unique_ptr<BeaconArchive>> written = BeaconArchive::open(path, BeaconArchive::Access::ExistingOnly);
    QVERIFY(written);
    // With neither bound set, every beacon in the archive is read.
    const auto beacons = written.value()->span(std::nullopt, std::nullopt);
    QVERIFY(beacons);
    QCOMPARE(beacons->size(), size_t(3));
    // The last beacon's receive time is its stamp, Day + 3 minutes, and beacons from live
    // reception are marked "live".
    QCOMPARE(beacons->back().rxMsecs.value_or(0), Day + 3 * Minute);
    QCOMPARE(beacons->back().sourceKind, QStringLiteral("live"));
}

void TestArchiveLoading::liveDialog_archiveTickKept()
{
    QSettings settings(m_dir.filePath("dialog.conf"), QSettings::IniFormat);
    // A fresh settings file holds no tick, so archiving starts off.
    LiveChoice choice = LoadLiveChoice(settings, SettingsValues());
    QVERIFY(!choice.archive);
    LiveSourceDialog dialog(choice);
    auto *tick = dialog.findChild<QCheckBox *>(QStringLiteral("archive"));
    QVERIFY(tick);
    tick->setChecked(true);
    // The ticked choice is saved and read back from the same INI file.
    SaveLiveChoice(settings, dialog.choice());
    QVERIFY(LoadLiveChoice(settings, SettingsValues()).archive);
}

// The tick names the archive it writes into, the one Open archive... reads;
// another typed there is written into and kept for the next time.
void TestArchiveLoading::liveDialog_namesTheArchive_anotherTyped()
{
    QSettings settings(m_dir.filePath("named.conf"), QSettings::IniFormat);
    SettingsValues confIni;
    confIni.archive = m_archive;
    LiveSourceDialog dialog(LoadLiveChoice(settings, confIni));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("archivePath"));
    QVERIFY(path);
    // The field names the conf.ini archive in native separators and stays disabled until the tick
    // is set.
    QCOMPARE(path->text(), QDir::toNativeSeparators(m_archive));
    QVERIFY(!path->isEnabled());
    // A real mouse click, so the tick toggles as it would for a user and enables the field.
    QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("archive")), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(path->isEnabled());
    QCOMPARE(dialog.choice().archivePath, QString());   // the station's
    const QString other = m_dir.filePath("other.sqlite");
    // Selecting all first makes the typed path replace the one shown.
    path->selectAll();
    QTest::keyClicks(path, QDir::toNativeSeparators(other));
    // Typed in native separators, the path comes back as QTemporaryDir gave it.
    QCOMPARE(dialog.choice().archivePath, other);
    SaveLiveChoice(settings, dialog.choice());
    const LiveChoice again = LoadLiveChoice(settings, confIni);
    QVERIFY(again.archive);
    // The other path is saved with the tick and comes back on the next load.
    QCOMPARE(again.archivePath, other);
}

namespace {
// An archive of `count` beacons a minute apart.
QString bigArchive(const QTemporaryDir &dir, int count)
{
    using namespace ArchiveFixture;
    // Named by count and reused if present, so the two loading tests build the file only once.
    const QString path = dir.filePath(QStringLiteral("big-%1.sqlite").arg(count));
    if (QFile::exists(path))
        return path;
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(path, BeaconArchive::Access::CreateIfMissing);
    // qFatal, since QVERIFY returns without a value and cannot be used in a function that returns
    // QString.
    if (!archive)
        qFatal("no archive");
    std::vector<ArchivedBeacon> beacons;
    for (int n = 0; n < count; ++n)
        beacons.push_back(heard(n % 250, Day + n * Minute));
    if (!archive.value()->add(std::move(beacons)))
        qFatal("archive not written");
    return path;
}
}

// While the archive is read the window's events go on (its timers, its
// painting) and a progress dialog with Cancel stands over it.
void TestArchiveLoading::load_windowRespondsWhileTheArchiveIsRead()
{
    const QString path = bigArchive(m_dir, 20000);
    WindowFixture window("ARCHIVE = " + path.toUtf8() + "\n");
    // Shown so the window paints and the progress dialog has a window to be modal to.
    window.form->show();
    int ticks = 0;
    bool progressReady = false;   // shown once the reading lasts
    QTimer tick;
    // A zero-interval timer ticks only while the event loop runs, so ticks counted during
    // LoadArchive show that it kept processing events.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // The progress dialog counts only when it is window-modal and carries a button, its
        // Cancel.
        if (auto *progress = window.form->findChild<QProgressDialog *>(QStringLiteral("ArchiveProgress")))
            progressReady = progressReady
                            || (progress->windowModality() == Qt::WindowModal && progress->findChild<QPushButton *>());
    });
    tick.start(0);
    ScriptedSpan all(ArchiveSpanChoice{ArchiveSpanChoice::All, {}, {}, {}});
    window.form->LoadArchive(all);
    // Read as soon as LoadArchive returns, before the timer is stopped.
    const int ticksDuringLoad = ticks;
    tick.stop();
    QVERIFY(ticksDuringLoad > 0);
    QVERIFY(progressReady);
    QCOMPARE(window.store().BeaconCount(), 20000);
    QCOMPARE(window.navigatorText()->text(), QStringLiteral("#1 / 20000"));
    // After loading, no progress dialog is left among the window's children.
    QVERIFY(!window.form->findChild<QProgressDialog *>());
}

// Cancel while the archive is read: the window goes on at once with what it
// showed before, and says so.
void TestArchiveLoading::load_cancelled_beaconsShownBeforeStay()
{
    const QString path = bigArchive(m_dir, 20000);
    WindowFixture window("ARCHIVE = " + path.toUtf8() + "\n");
    const QString log = m_dir.filePath("kept.kss");
    QVERIFY(ArchiveFixture::writeFile(log, ArchiveFixture::textStampedLog(9, ArchiveFixture::Day)));
    PresetLogFileDialog logs({log});
    window.form->LoadLogFiles(logs);
    QCOMPARE(window.store().BeaconCount(), 1);
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        // Clicks the progress dialog's button as soon as one exists, cancelling the read early.
        if (auto *progress = window.form->findChild<QProgressDialog *>(QStringLiteral("ArchiveProgress"))) {
            if (auto *button = progress->findChild<QPushButton *>())
                button->click();
        }
    });
    cancel.start(0);
    ScriptedSpan all(ArchiveSpanChoice{ArchiveSpanChoice::All, {}, {}, {}});
    window.form->LoadArchive(all);
    cancel.stop();
    // The log's single beacon is still shown, and the tooltip says that the read was cancelled.
    QCOMPARE(window.store().BeaconCount(), 1);
    QCOMPARE(window.navigatorText()->text(), QStringLiteral("#1 / 1"));
    QCOMPARE(StatusLine(*window.form)->toolTip(),
             QStringLiteral("reading %1 cancelled; the beacons shown before stay").arg(QDir::toNativeSeparators(path)));
}

// A full QApplication, since these tests show widgets and run dialogs.
QTEST_MAIN(TestArchiveLoading)
#include "tst_archive_loading.moc"
