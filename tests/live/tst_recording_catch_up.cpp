// What the archive lacks of a recording, taken from the recording's day logs
// after the archive's mark: a real recording made by the live path over two
// days, a real SQLite archive.
#include "archive_fixture.h"
#include "live_decoder.h"
#include "recording_catch_up.h"
#include "stream_recorder.h"

#include "archive/archive_import.h"
#include "archive/beacon_archive.h"
#include "session/decode_session.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace ArchiveFixture;

class TestRecordingCatchUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void takesWhatFollowsTheMark_datedAsTheWholeLog_data();
    void takesWhatFollowsTheMark_datedAsTheWholeLog();
    void archiveFailing_restWaitsForTheNextCall();

private:
    QTemporaryDir m_dir;
    QString m_recording;
    // Where the recording stood after each beacon; [0] before the first.
    QList<StreamRecorder::Position> m_after;
    // Each beacon's time as its whole day log dates it, by beacon number.
    QHash<int, qint64> m_truth;
};

namespace {
constexpr qint64 SecondDay = Day + 24 * 60 * Minute;

int numberOf(const ArchivedBeacon &beacon)
{
    return int(uchar(beacon.frame[33]));
}

std::unique_ptr<BeaconArchive> openArchive(const QString &path)
{
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(path, BeaconArchive::Access::CreateIfMissing);
    return archive ? std::move(archive.value()) : nullptr;
}

// A statement run on the file by another connection, as another program would.
bool RawStatement(const QString &path, const QString &statement)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        done = db.open() && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return done;
}

RecordingMark markOf(const StreamRecorder::Position &position)
{
    return RecordingMark{QFileInfo(position.path).fileName(), position.offset, position.stamp};
}
}

// Beacons 1 to 6 over two days, as live reception records them: 1 and 6
// under binary stamps, the others dated by their arrival, 2 and 3 in one
// second (so that 3 has no stamp of its own in the log).
void TestRecordingCatchUp::initTestCase()
{
    m_recording = m_dir.filePath("recording");
    DecodeSession session;
    StreamRecorder recorder(m_recording);
    LiveDecoder decoder(session, &recorder);
    QVERIFY(recorder.open(Day));
    m_after << StreamRecorder::Position{recorder.currentPath(), 0, QByteArray()};
    connect(&decoder, &LiveDecoder::beaconReceived, this, [&] { m_after << recorder.position(); });
    decoder.receive(KissBytes::binaryStamp(quint64(Day + 1000)) + KissBytes::framed(beaconFrame(1)), Day + 1100);
    decoder.receive(KissBytes::framed(beaconFrame(2)), Day + 5500);
    decoder.receive(KissBytes::framed(beaconFrame(3)), Day + 5900);
    decoder.receive(KissBytes::framed(beaconFrame(4)), Day + 7000);
    decoder.receive(KissBytes::framed(beaconFrame(5)), SecondDay + 1000);
    decoder.receive(KissBytes::binaryStamp(quint64(SecondDay + 2007)) + KissBytes::framed(beaconFrame(6)),
                    SecondDay + 2100);
    QCOMPARE(m_after.size(), 7);
    QCOMPARE(StreamRecorder::dayLogs(m_recording),
             (QStringList{"quendar-2026-03-01.kss", "quendar-2026-03-02.kss"}));

    for (const QString &log : StreamRecorder::dayLogs(m_recording)) {
        DecodeSession whole;
        QVERIFY(whole.DecodeKissFile(QDir(m_recording).filePath(log)));
        for (const ArchivedBeacon &beacon : SessionBeacons(whole, false, QString()))
            m_truth.insert(numberOf(beacon), beacon.rxMsecs.value_or(-1));
    }
    QCOMPARE(m_truth.size(), 6);
    QCOMPARE(m_truth.value(3), Day + 5000);   // its second, from the stamp before 2
    QCOMPARE(m_truth.value(6), SecondDay + 2007);
}

void TestRecordingCatchUp::takesWhatFollowsTheMark_datedAsTheWholeLog_data()
{
    QTest::addColumn<int>("markAfter");   // the beacon the mark follows; -1: no mark
    QTest::addColumn<QString>("markText");   // a mark of the test's own instead
    QTest::addColumn<int>("startAfter");    // the beacon this run's recording begins after
    QTest::addColumn<QList<int>>("taken");

    QTest::addRow("no mark: followed from now on, nothing taken") << -1 << QString() << 6 << QList<int>{};
    QTest::addRow("mark at the start of the first day") << 0 << QString() << 6 << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::addRow("mark after a beacon under a binary stamp") << 1 << QString() << 6 << QList<int>{2, 3, 4, 5, 6};
    QTest::addRow("mark within a second: the next beacon under the mark's stamp")
        << 2 << QString() << 6 << QList<int>{3, 4, 5, 6};
    QTest::addRow("mark at the end of a day's log") << 4 << QString() << 6 << QList<int>{5, 6};
    QTest::addRow("nothing missed") << 6 << QString() << 6 << QList<int>{};
    QTest::addRow("this run's part of the day's log left out") << 2 << QString() << 5 << QList<int>{3, 4, 5};
    QTest::addRow("marked log made again, shorter than the mark: read whole")
        << -1 << QStringLiteral("quendar-2026-03-01.kss 1000000 ") << 6 << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::addRow("marked log removed: the later ones whole")
        << -1 << QStringLiteral("quendar-2026-02-28.kss 500 00") << 6 << QList<int>{1, 2, 3, 4, 5, 6};
}

void TestRecordingCatchUp::takesWhatFollowsTheMark_datedAsTheWholeLog()
{
    QFETCH(int, markAfter);
    QFETCH(QString, markText);
    QFETCH(int, startAfter);
    QFETCH(QList<int>, taken);

    const auto archive = openArchive(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".sqlite"));
    QVERIFY(archive);
    const QString name = RecordingMarkName(m_recording);
    if (markAfter >= 0)
        markText = markOf(m_after[markAfter]).text();
    if (!markText.isEmpty())
        QVERIFY(archive->setMetaValue(name, markText));
    const RecordingMark start = markOf(m_after[startAfter]);

    RecordingCatchUp catchUp(m_recording, start, std::nullopt);
    const Result<RecordingCatchUp::Outcome> outcome = catchUp.run(*archive);
    QVERIFY2(outcome, outcome ? "" : qPrintable(outcome.failure().reason));
    QVERIFY(catchUp.done());
    QCOMPARE(outcome->added, taken.size());
    QVERIFY(outcome->unreadable.isEmpty());
    const Result<std::vector<ArchivedBeacon>> beacons = archive->span(std::nullopt, std::nullopt);
    QVERIFY(beacons);
    QList<int> numbers;
    for (const ArchivedBeacon &beacon : *beacons) {
        numbers << numberOf(beacon);
        QCOMPARE(beacon.rxMsecs.value_or(-1), m_truth.value(numberOf(beacon)));
    }
    QCOMPARE(numbers, taken);

    // The mark now stands where this run's recording begins: the next run
    // takes nothing again.
    const std::optional<RecordingMark> mark = RecordingMark::fromText(*archive->metaValue(name));
    QVERIFY(mark);
    QCOMPARE(mark->file, start.file);
    QCOMPARE(mark->offset, start.offset);
    RecordingCatchUp again(m_recording, start, std::nullopt);
    const Result<RecordingCatchUp::Outcome> twice = again.run(*archive);
    QVERIFY(twice);
    QCOMPARE(twice->added, 0);
    QCOMPARE(archive->span(std::nullopt, std::nullopt)->size(), size_t(taken.size()));
}

// The archive refuses the second day's beacons (a rule of the database's
// own): the first day's log is in with the mark after it, the rest waits,
// and the next call takes it.
void TestRecordingCatchUp::archiveFailing_restWaitsForTheNextCall()
{
    const QString path = m_dir.filePath("refusing.sqlite");
    const auto archive = openArchive(path);
    QVERIFY(archive);
    const QString name = RecordingMarkName(m_recording);
    QVERIFY(archive->setMetaValue(name, markOf(m_after[1]).text()));
    const QString refuse = QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON beacons WHEN NEW.source_name LIKE "
                                          "'%03-02.kss' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    QVERIFY(RawStatement(path, refuse));

    RecordingCatchUp catchUp(m_recording, markOf(m_after[6]), std::nullopt);
    const Result<RecordingCatchUp::Outcome> refused = catchUp.run(*archive);
    QVERIFY(!refused);
    QVERIFY2(refused.failure().reason.contains("refused by the test"), qPrintable(refused.failure().reason));
    QCOMPARE(refused.failure().path, archive->displayName());
    QVERIFY(!catchUp.done());
    QCOMPARE(archive->span(std::nullopt, std::nullopt)->size(), size_t(3));
    QCOMPARE(RecordingMark::fromText(*archive->metaValue(name)),
             std::optional(RecordingMark{"quendar-2026-03-01.kss", m_after[4].offset, QByteArray()}));

    QVERIFY(RawStatement(path, QStringLiteral("DROP TRIGGER refuse")));
    const Result<RecordingCatchUp::Outcome> taken = catchUp.run(*archive);
    QVERIFY(taken);
    QVERIFY(catchUp.done());
    QCOMPARE(taken->added, 5);
    QCOMPARE(archive->span(std::nullopt, std::nullopt)->size(), size_t(5));
    QCOMPARE(RecordingMark::fromText(*archive->metaValue(name))->offset, m_after[6].offset);
}

QTEST_GUILESS_MAIN(TestRecordingCatchUp)
#include "tst_recording_catch_up.moc"
