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
#include <QTest>

// Answers the span dialog from a script, one answer per showing.
class ScriptedSpan : public ArchiveSpanDialog
{
public:
    explicit ScriptedSpan(std::optional<ArchiveSpanChoice> answer) : m_answer(std::move(answer)) {}
    std::optional<ArchiveSpanChoice> choose(QWidget *) override { return m_answer; }

private:
    std::optional<ArchiveSpanChoice> m_answer;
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
    void liveReception_beaconsIntoTheArchive();
    void liveDialog_archiveTickKept();

private:
    QTemporaryDir m_dir;
    QString m_archive;
    QByteArray m_confIni;
};

namespace {
constexpr qint64 Hour = 60 * ArchiveFixture::Minute;
}

// Seven beacons: 10 and 3 days back, a pass 5 hours back (three beacons) and
// the last pass an hour back (two).
void TestArchiveLoading::initTestCase()
{
    using namespace ArchiveFixture;
    m_archive = m_dir.filePath("archive.sqlite");
    m_confIni = "ARCHIVE = " + m_archive.toUtf8() + "\n";
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(m_archive, BeaconArchive::Access::CreateIfMissing);
    QVERIFY(archive);
    QVERIFY(archive.value()->add({heard(1, now - 240 * Hour), heard(2, now - 72 * Hour), heard(3, now - 5 * Hour),
                                  heard(4, now - 5 * Hour + 2 * Minute), heard(5, now - 5 * Hour + 9 * Minute),
                                  heard(6, now - Hour), heard(7, now - Hour + 3 * Minute)}));
}

void TestArchiveLoading::archive_confIniOrTheDataFolder()
{
    QCOMPARE(WindowFixture(m_confIni).form->archive(), m_archive);
    QCOMPARE(WindowFixture().form->archive(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/quendar/archive.sqlite");
    QVERIFY(WindowFixture().form->findChild<QAction *>("MenuFileOpenArchive"));
}

void TestArchiveLoading::span_loadsItsBeaconsInTimeOrder_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QList<int>>("beacons");

    QTest::addRow("last pass") << int(ArchiveSpanChoice::LastPass) << QList<int>{6, 7};
    QTest::addRow("24 hours") << int(ArchiveSpanChoice::Day) << QList<int>{3, 4, 5, 6, 7};
    QTest::addRow("7 days") << int(ArchiveSpanChoice::Week) << QList<int>{2, 3, 4, 5, 6, 7};
    QTest::addRow("30 days") << int(ArchiveSpanChoice::Month) << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::addRow("all") << int(ArchiveSpanChoice::All) << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::addRow("dates") << int(ArchiveSpanChoice::Dates) << QList<int>{2};
}

void TestArchiveLoading::span_loadsItsBeaconsInTimeOrder()
{
    QFETCH(int, span);
    QFETCH(QList<int>, beacons);

    WindowFixture window(m_confIni);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ScriptedSpan dialog(ArchiveSpanChoice{ArchiveSpanChoice::Span(span), now.addDays(-4), now.addDays(-2)});
    window.form->LoadArchive(dialog);
    QCOMPARE(window.store().BeaconCount(), beacons.size());
    for (int slot = 1; slot <= beacons.size(); ++slot)
        QCOMPARE(int(window.store().beaconFrame(slot)[33]), beacons[slot - 1]);
    QCOMPARE(StatusLine(*window.form)->toolTip(), QDir::toNativeSeparators(m_archive) + QStringLiteral(": %1 beacons").arg(beacons.size()));
}

void TestArchiveLoading::cancelled_changesNothing()
{
    WindowFixture window(m_confIni);
    ScriptedSpan all(ArchiveSpanChoice{ArchiveSpanChoice::All, {}, {}});
    window.form->LoadArchive(all);
    QCOMPARE(window.store().BeaconCount(), 7);
    ScriptedSpan cancel(std::nullopt);
    window.form->LoadArchive(cancel);
    QCOMPARE(window.store().BeaconCount(), 7);
}

void TestArchiveLoading::missingArchive_saidBeaconsShownBeforeKept()
{
    const QString missing = m_dir.filePath("none/archive.sqlite");
    WindowFixture window("ARCHIVE = " + missing.toUtf8() + "\n");
    const QString log = m_dir.filePath("shown.kss");
    QVERIFY(ArchiveFixture::writeFile(log, ArchiveFixture::textStampedLog(9, ArchiveFixture::Day)));
    PresetLogFileDialog logs({log});
    window.form->LoadLogFiles(logs);
    QCOMPARE(window.store().BeaconCount(), 1);
    ScriptedSpan all(ArchiveSpanChoice{ArchiveSpanChoice::All, {}, {}});
    window.form->LoadArchive(all);
    QCOMPARE(window.store().BeaconCount(), 1);
    QCOMPARE(StatusLine(*window.form)->toolTip(),
             QDir::toNativeSeparators(missing) + " cannot be opened: No such file or directory");
    QVERIFY(!QFile::exists(missing));
}

void TestArchiveLoading::liveReception_beaconsIntoTheArchive()
{
    using namespace ArchiveFixture;
    const QString path = m_dir.filePath("live.sqlite");
    WindowFixture window("ARCHIVE = " + path.toUtf8() + "\n");
    KissTestServer server;
    QVERIFY(server.listen());
    LiveRun::Parts parts;
    parts.archive = std::make_unique<LiveArchive>(window.form->archive(), QStringLiteral("test"));
    QVERIFY(parts.archive->open());
    parts.source = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), server.port()});
    window.form->startLiveReception(std::make_unique<LiveRun>(window.state, std::move(parts)));
    QVERIFY(server.waitForConnections(1));
    QByteArray stream;
    for (int n = 1; n <= 3; ++n)
        stream += KissBytes::binaryStamp(quint64(Day + n * Minute)) + KissBytes::framed(beaconFrame(n));
    QVERIFY(server.send(stream));
    QVERIFY(QTest::qWaitFor([&] { return window.store().BeaconCount() == 3; }, 20000));
    window.form->MenuFileLiveStop_Click();

    Result<std::unique_ptr<BeaconArchive>> written = BeaconArchive::open(path, BeaconArchive::Access::ExistingOnly);
    QVERIFY(written);
    const auto beacons = written.value()->span(std::nullopt, std::nullopt);
    QVERIFY(beacons);
    QCOMPARE(beacons->size(), size_t(3));
    QCOMPARE(beacons->back().rxMsecs.value_or(0), Day + 3 * Minute);
    QCOMPARE(beacons->back().sourceKind, QStringLiteral("live"));
}

void TestArchiveLoading::liveDialog_archiveTickKept()
{
    QSettings settings(m_dir.filePath("dialog.conf"), QSettings::IniFormat);
    LiveChoice choice = LoadLiveChoice(settings, SettingsValues());
    QVERIFY(!choice.archive);
    LiveSourceDialog dialog(choice);
    auto *tick = dialog.findChild<QCheckBox *>(QStringLiteral("archive"));
    QVERIFY(tick);
    tick->setChecked(true);
    SaveLiveChoice(settings, dialog.choice());
    QVERIFY(LoadLiveChoice(settings, SettingsValues()).archive);
}

QTEST_MAIN(TestArchiveLoading)
#include "tst_archive_loading.moc"
