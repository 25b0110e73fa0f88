/*
 * Exercises BeaconArchive on real SQLite files in one temporary folder. Adding beacons merges
 * copies of the same bytes heard within fifteen minutes. ImportLogFile brings in logs and exports,
 * and reads come back in time order, whole or in parts. Older, foreign, damaged, empty, read-only
 * and full files are brought forward, refused or reported with their path. Helpers open archives,
 * read everything, run raw SQL as an outside program would, and render beacons as JSON lines or
 * CSV, so that an archive read back can be compared with decoding its sources. The last slots copy
 * one archive into another with SyncArchive and check that only changes since the last copy
 * travel.
 */
#include "archive_fixture.h"
#include "read_only_folder.h"
#include "small_tmpfs.h"

#include "archive/archive_import.h"
#include "archive/archive_schema.h"
#include "archive/archive_sync.h"
#include "archive/beacon_archive.h"
#include "export/export_formats.h"
#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace ArchiveFixture;

// Lets ArchivedBeacon be stored inside the QList data columns of the data-driven slots; QTest
// needs the metatype to fetch them.
Q_DECLARE_METATYPE(ArchivedBeacon)

class TestBeaconArchive : public QObject
{
    Q_OBJECT

private slots:
    void oneBeaconOnce_data();
    void oneBeaconOnce();
    void importAgain_addsNothing();
    void logAndExportOfOneBeacon_oneBeaconWithTheExportsStations();
    void span_timeOrderWithinBounds();
    void readSpan_partsEndWithTheirTimeBeaconsOfOneTimeAsAdded();
    void readBack_outputsAsDecodingTheLogs_data();
    void readBack_outputsAsDecodingTheLogs();
    void newArchive_walModeAndCurrentVersion();
    void previousVersion_broughtForwardRowsKept_data();
    void previousVersion_broughtForwardRowsKept();
    void refused_fileLeftAsItWas_data();
    void refused_fileLeftAsItWas();
    void damagedFile_failsWithReason();
    void emptyFile_madeIntoAnArchive();
    void readOnlyFolder_addFailsArchiveKept();
    void fullDisk_addFailsEarlierBeaconsKept();
    void redecode_valuesOfOlderDecodingMadeAgain();
    void sync_changedSinceSentAgain_targetAsTheArchive_data();
    void sync_changedSinceSentAgain_targetAsTheArchive();
    void sync_cutOff_goesOnFromWhereItGot();

private:
    // One folder for every slot of the run. Slots stay apart by file name, and data-driven ones
    // name their files after the current data tag.
    QTemporaryDir m_dir;
};

namespace {
// Creates the file when it is missing. On failure it prints path and reason and returns null, so
// the caller's QVERIFY on the pointer fails with the cause already logged.
std::unique_ptr<BeaconArchive> openArchive(const QString &path)
{
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(path, BeaconArchive::Access::CreateIfMissing);
    if (!archive)
        qWarning("%s: %s", qPrintable(archive.failure().path), qPrintable(archive.failure().reason));
    return archive ? std::move(archive.value()) : nullptr;
}

std::vector<ArchivedBeacon> all(BeaconArchive &archive)
{
    // Both bounds are open, so beacons without a time are included. A failed read yields an empty
    // vector, which the size checks then catch.
    Result<std::vector<ArchivedBeacon>> beacons = archive.span(std::nullopt, std::nullopt);
    return beacons ? std::move(beacons.value()) : std::vector<ArchivedBeacon>{};
}

// A SQL statement run on the file itself, as another program would.
QVariant rawQuery(const QString &path, const QString &statement)
{
    QVariant value;
    {
        // A named connection of its own, scoped by the braces so its handle is gone before
        // removeDatabase, which Qt warns about otherwise. Opening a path that does not exist makes
        // an empty SQLite file, which is how the slots below build archives of other shapes from
        // statements alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // Only the first column of the first row is returned. Statements with no rows give an
            // invalid QVariant, whose toInt is 0.
            if (query.exec(statement) && query.next())
                value = query.value(0);
            else if (query.lastError().isValid())
                qWarning("%s", qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

QByteArray jsonOf(const DecodeSession &session)
{
    // Output goes to memory so that two sessions' exports can be compared byte for byte.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteJsonLines(out, session.beacons());
    return out.data();
}

QByteArray csvOf(const DecodeSession &session)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteCsv(out, session.beacons());
    return out.data();
}
}

void TestBeaconArchive::oneBeaconOnce_data()
{
    QTest::addColumn<QList<ArchivedBeacon>>("first");
    QTest::addColumn<QList<ArchivedBeacon>>("then");
    QTest::addColumn<int>("kept");
    QTest::addColumn<qint64>("firstTime");
    QTest::addColumn<QStringList>("firstStations");

    // A reception time ten hours into the day; each row places copies of beacon 1 around it.
    const qint64 t = Day + 600 * Minute;
    const QStringList none;
    // The export's copy two minutes later merges into the log's beacon: one beacon kept at time t,
    // carrying the export's station A.
    QTest::addRow("same bytes from a log and an export")
        << QList{heard(1, t, none, TimeOrigin::TextStamp)}
        << QList{heard(1, t + 2 * Minute, {"A"}, TimeOrigin::ExportRow)} << 1 << t << QStringList{"A"};
    QTest::addRow("14 minutes apart: one beacon")
        << QList{heard(1, t)} << QList{heard(1, t + 14 * Minute)} << 1 << t << none;
    QTest::addRow("16 minutes apart: two beacons")
        << QList{heard(1, t)} << QList{heard(1, t + 16 * Minute)} << 2 << t << none;
    QTest::addRow("exactly 15 minutes apart: one beacon")
        << QList{heard(1, t)} << QList{heard(1, t + 15 * Minute)} << 1 << t << none;
    // Order does not matter: a copy heard 15 minutes before the kept one still merges, and the
    // kept time moves back to t.
    QTest::addRow("heard 15 minutes before the kept one: one beacon at the earlier time")
        << QList{heard(1, t + 15 * Minute)} << QList{heard(1, t)} << 1 << t << none;
    QTest::addRow("a millisecond past 15 minutes: two beacons")
        << QList{heard(1, t)} << QList{heard(1, t + 15 * Minute + 1)} << 2 << t << none;
    // The same window applies between beacons of one add call, whatever their order in it.
    QTest::addRow("exactly 15 minutes apart within one batch: one beacon")
        << QList{heard(1, t + 15 * Minute), heard(1, t)} << QList<ArchivedBeacon>{} << 1 << t << none;
    QTest::addRow("two stations, merged in the order they heard it")
        << QList{heard(1, t, {"A"})} << QList{heard(1, t + Minute, {"B", "A"})} << 1 << t << QStringList{"A", "B"};
    QTest::addRow("heard earlier by the second source: the earlier time")
        << QList{heard(1, t + 5 * Minute, {"A"})} << QList{heard(1, t, {"B"})} << 1 << t << QStringList{"A", "B"};
    // The window is measured from the kept beacon, not the latest copy. t+14 merges into t; then
    // t+16 is 16 minutes from t and stays apart, though it is only 2 minutes from t+14.
    QTest::addRow("within one batch")
        << QList{heard(1, t), heard(1, t + 14 * Minute), heard(1, t + 16 * Minute)} << QList<ArchivedBeacon>{} << 2
        << t << none;
    QTest::addRow("other bytes at the same time: two beacons")
        << QList{heard(1, t)} << QList{heard(2, t)} << 2 << t << none;
    // Untimed copies of the same bytes merge; the firstTime column holds -1 for a beacon without a
    // time.
    QTest::addRow("without a time, the same bytes twice: one beacon")
        << QList{heard(1, std::nullopt)} << QList{heard(1, std::nullopt)} << 1 << qint64(-1) << none;
    // A timed and an untimed copy of the same bytes stay two beacons, and the timed one is read
    // first.
    QTest::addRow("without a time and with one: two beacons")
        << QList{heard(1, t)} << QList{heard(1, std::nullopt)} << 2 << t << none;
}

void TestBeaconArchive::oneBeaconOnce()
{
    QFETCH(QList<ArchivedBeacon>, first);
    QFETCH(QList<ArchivedBeacon>, then);
    QFETCH(int, kept);
    QFETCH(qint64, firstTime);
    QFETCH(QStringList, firstStations);

    // One file per data row, named by its tag, so rows cannot see each other's beacons.
    const auto archive = openArchive(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".sqlite"));
    QVERIFY(archive);
    // Two separate add calls, so merging is checked both within a batch and against what is
    // already stored.
    const auto added = archive->add({first.cbegin(), first.cend()});
    QVERIFY2(added, added ? "" : qPrintable(added.failure().reason));
    const auto more = archive->add({then.cbegin(), then.cend()});
    QVERIFY(more);
    QCOMPARE(added->added + more->added, qsizetype(kept));
    // Every input is counted once, either as added or as already there. In "within one batch", 3
    // inputs and 2 kept give 1 already there.
    QCOMPARE(added->alreadyThere + more->alreadyThere, qsizetype(first.size() + then.size() - kept));

    const std::vector<ArchivedBeacon> beacons = all(*archive);
    QCOMPARE(beacons.size(), size_t(kept));
    // The earliest beacon is read first; value_or(-1) lets an untimed beacon match the -1 of its
    // row.
    QCOMPARE(beacons.front().rxMsecs.value_or(-1), firstTime);
    QCOMPARE(beacons.front().stations, firstStations);
}

void TestBeaconArchive::importAgain_addsNothing()
{
    const QString log = m_dir.filePath("again.kss");
    const QString satnogs = m_dir.filePath("again.csv");
    QVERIFY(writeFile(log, textStampedLog(1, Day) + textStampedLog(2, Day + Minute)));
    // The export's rows are written newest first; reads still return them in time order, after the
    // two log beacons.
    QVERIFY(writeFile(satnogs, exportRow(4, Day + 40 * Minute, "B") + exportRow(3, Day + 30 * Minute, "A")));
    const auto archive = openArchive(m_dir.filePath("again.sqlite"));
    QVERIFY(archive);
    // Each file adds its own two beacons on the first import.
    for (const QString &path : {log, satnogs}) {
        const Result<FileImport> first = ImportLogFile(*archive, path, std::nullopt);
        QVERIFY(first);
        QCOMPARE(first->counts.added, 2);
    }
    // Importing the same files again finds every beacon already there and adds none.
    for (const QString &path : {log, satnogs}) {
        const Result<FileImport> again = ImportLogFile(*archive, path, std::nullopt);
        QVERIFY(again);
        QCOMPARE(again->counts.added, 0);
        QCOMPARE(again->counts.alreadyThere, 2);
    }
    const std::vector<ArchivedBeacon> beacons = all(*archive);
    QCOMPARE(beacons.size(), size_t(4));
    // Indices follow time order: the log's beacons at Day and one minute later, then the export's
    // at 30 and 40 minutes. Origin and source kind follow the file each beacon came from.
    QCOMPARE(beacons[2].timeOrigin, TimeOrigin::ExportRow);
    QCOMPARE(beacons[0].timeOrigin, TimeOrigin::TextStamp);
    QCOMPARE(beacons[0].sourceKind, QStringLiteral("log"));
    QCOMPARE(beacons[3].sourceKind, QStringLiteral("export"));
}

void TestBeaconArchive::logAndExportOfOneBeacon_oneBeaconWithTheExportsStations()
{
    const QString log = m_dir.filePath("station.kss");
    const QString satnogs = m_dir.filePath("network.csv");
    // The log holds beacon 1 under a text stamp plus an unstamped beacon 9, so it adds two.
    QVERIFY(writeFile(log, textStampedLog(1, Day + 3 * Minute) + KissBytes::framed(beaconFrame(9))));
    // The export lists beacon 1 twice: from B a minute after the log's time, and from A at it.
    QVERIFY(writeFile(satnogs, exportRow(1, Day + 4 * Minute, "B") + exportRow(1, Day + 3 * Minute, "A")));
    const auto archive = openArchive(m_dir.filePath("station.sqlite"));
    QVERIFY(archive);
    const Result<FileImport> fromLog = ImportLogFile(*archive, log, std::nullopt);
    QVERIFY(fromLog);
    QCOMPARE(fromLog->counts.added, 2);
    const Result<FileImport> fromExport = ImportLogFile(*archive, satnogs, std::nullopt);
    QVERIFY(fromExport);
    // Both export rows fall within the window of the log's beacon: nothing is added, and the pair
    // counts once as already there.
    QCOMPARE(fromExport->counts.added, 0);
    QCOMPARE(fromExport->counts.alreadyThere, 1);
    const std::vector<ArchivedBeacon> beacons = all(*archive);
    QCOMPARE(beacons.size(), size_t(2));
    // The log's beacon keeps its text-stamp origin and gains the export's stations, A before B.
    QCOMPARE(beacons[0].stations, (QStringList{"A", "B"}));
    QCOMPARE(beacons[0].timeOrigin, TimeOrigin::TextStamp);
}

void TestBeaconArchive::span_timeOrderWithinBounds()
{
    const auto archive = openArchive(m_dir.filePath("span.sqlite"));
    QVERIFY(archive);
    // Added out of order, with one untimed beacon and one beacon a millisecond before the next
    // day.
    QVERIFY(archive->add({heard(3, Day + 48 * 60 * Minute), heard(1, Day), heard(9, std::nullopt),
                          heard(2, Day + 24 * 60 * Minute - 1)}));
    // The expected lists tie byte 33 of each frame to the number passed to heard; the lambda lists
    // those bytes in read order.
    auto ns = [](const std::vector<ArchivedBeacon> &beacons) {
        QList<int> n;
        for (const ArchivedBeacon &beacon : beacons)
            n << int(uchar(beacon.frame[33]));
        return n;
    };
    // Unbounded, the read runs in time order and ends with the untimed beacon.
    QCOMPARE(ns(all(*archive)), (QList<int>{1, 2, 3, 9}));
    const qint64 nextDay = Day + 24 * 60 * Minute;
    // A day's span takes the beacon at its start and the one a millisecond before its end, not the
    // one two days on. Bounded spans leave out the untimed beacon.
    const auto day = archive->span(Day, nextDay);
    QVERIFY(day);
    QCOMPARE(ns(*day), (QList<int>{1, 2}));
    const auto from = archive->span(nextDay, std::nullopt);
    QVERIFY(from);
    QCOMPARE(ns(*from), (QList<int>{3}));
    // An upper bound one millisecond past Day still takes the beacon at Day.
    const auto to = archive->span(std::nullopt, Day + 1);
    QVERIFY(to);
    QCOMPARE(ns(*to), (QList<int>{1}));
}

// Beacons of one text stamp share a time: they come in the order they were
// added, not in that of their bytes, and a part never splits them.
void TestBeaconArchive::readSpan_partsEndWithTheirTimeBeaconsOfOneTimeAsAdded()
{
    const QString path = m_dir.filePath("parts.sqlite");
    constexpr int Groups = 60;
    constexpr int PerTime = 10;
    // 600 beacons against this part size force at least three parts, so part boundaries fall
    // inside the data.
    static_assert(Groups * PerTime > 2 * BeaconArchive::SpanPartSize, "more than two parts");
    // Groups sit 20 minutes apart, and ten distinct frames share each group's time.
    const auto timeOf = [](int group) { return Day + group * 20 * Minute; };
    {
        const auto archive = openArchive(path);
        QVERIFY(archive);
        // The beacon with the greatest bytes of each time first.
        for (int k = PerTime - 1; k >= 0; --k) {
            std::vector<ArchivedBeacon> batch;
            for (int g = 0; g < Groups; ++g) {
                ArchivedBeacon beacon = heard(0, timeOf(g), {}, TimeOrigin::TextStamp);
                beacon.frame = manyFrame(g * PerTime + k);
                batch.push_back(beacon);
            }
            QVERIFY(archive->add(std::move(batch)));
        }
        // An untimed beacon that no bounded read should return.
        QVERIFY(archive->add({heard(1, std::nullopt)}));
    }
    // A snapshot of the file's bytes, to show that reading alone changes nothing.
    const QByteArray before = fileBytes(path);
    // A read-only open of a file that does not exist fails and does not create it.
    QVERIFY(!BeaconArchive::open(m_dir.filePath("absent.sqlite"), BeaconArchive::Access::ReadOnly));
    QVERIFY(!QFile::exists(m_dir.filePath("absent.sqlite")));
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(path, BeaconArchive::Access::ReadOnly);
    QVERIFY(archive);

    const qint64 to = timeOf(Groups);
    std::vector<ArchivedBeacon> read;
    QList<qsizetype> partSizes;
    // The callback gets each part in turn. Requiring a part's first time to be strictly after the
    // previous part's last shows that no time's beacons are split across parts.
    const Result<> done = archive.value()->readSpan(Day, to, [&](std::vector<ArchivedBeacon> &part) {
        QVERIFY(read.empty() || *part.front().rxMsecs > *read.back().rxMsecs);
        partSizes << qsizetype(part.size());
        read.insert(read.end(), part.begin(), part.end());
    });
    QVERIFY(done);
    QVERIFY(partSizes.size() > 2);
    QCOMPARE(read.size(), size_t(Groups * PerTime));
    for (int g = 0; g < Groups; ++g) {
        for (int k = 0; k < PerTime; ++k) {
            const ArchivedBeacon &beacon = read[size_t(g * PerTime + k)];
            QCOMPARE(beacon.rxMsecs.value_or(0), timeOf(g));
            // For group g, position k holds frame g*10+9-k: for g=2, k=0 is frame 29, the first
            // one added, and k=9 is frame 20.
            QCOMPARE(beacon.frame, manyFrame(g * PerTime + PerTime - 1 - k));
        }
    }
    // A plain span over the same bounds gives the same frames in the same order as the parts
    // joined.
    const auto whole = archive.value()->span(Day, to);
    QVERIFY(whole);
    QCOMPARE(whole->size(), read.size());
    QVERIFY(std::equal(whole->begin(), whole->end(), read.begin(),
                       [](const ArchivedBeacon &a, const ArchivedBeacon &b) { return a.frame == b.frame; }));
    const auto everything = archive.value()->span(std::nullopt, std::nullopt);
    QVERIFY(everything);
    // Only the unbounded read adds the untimed beacon, at the end.
    QCOMPARE(everything->size(), read.size() + 1);
    QVERIFY(!everything->back().rxMsecs);
    // The archive is closed before the bytes are compared, so the comparison also covers anything
    // done on close.
    archive.value().reset();
    QCOMPARE(fileBytes(path), before);
}

void TestBeaconArchive::readBack_outputsAsDecodingTheLogs_data()
{
    QTest::addColumn<QByteArrayList>("files");

    using namespace KissBytes;
    // Two text stamp layouts in one log; beacon 3 follows the second stamp.
    QTest::addRow("text stamps of two forms") << QByteArrayList{
        stamp("2017-06-21 12:00:00") + framed(beaconFrame(1)) + framed(beaconFrame(2)) + stamp("21.06.2017 12:00:20")
        + framed(beaconFrame(3))};
    // The millisecond parts of binary stamps must come back unchanged from the archive.
    QTest::addRow("binary stamps with milliseconds") << QByteArrayList{
        binaryStamp(quint64(Day + 1234)) + framed(beaconFrame(1)) + binaryStamp(quint64(Day + 5 * Minute + 7))
        + framed(beaconFrame(2))};
    // Export rows out of time order, with beacon 1 listed twice by different stations.
    QTest::addRow("an export") << QByteArrayList{exportRow(2, Day + 20 * Minute, "B") + exportRow(1, Day, "A")
                                                 + exportRow(1, Day + Minute, "C")};
    QTest::addRow("a log, then an export of other beacons")
        << QByteArrayList{textStampedLog(1, Day), exportRow(2, Day + 20 * Minute, "B")};
    // No stamp at all: beacons without a time.
    QTest::addRow("a log without a stamp") << QByteArrayList{framed(beaconFrame(5)) + framed(beaconFrame(6))};
}

void TestBeaconArchive::readBack_outputsAsDecodingTheLogs()
{
    QFETCH(QByteArrayList, files);

    QStringList paths;
    for (const QByteArray &bytes : files) {
        paths << m_dir.filePath(QStringLiteral("read-back-%1-%2").arg(QTest::currentDataTag()).arg(paths.size()));
        QVERIFY(writeFile(paths.last(), bytes));
    }
    // The reference output: the files decoded directly.
    DecodeSession logs;
    QVERIFY(logs.decodeLogs(paths));
    // The archive is named after the first file, so each data row gets its own.
    const auto archive = openArchive(paths.first() + ".sqlite");
    QVERIFY(archive);
    for (const QString &path : paths)
        QVERIFY(ImportLogFile(*archive, path, std::nullopt));
    DecodeSession readBack;
    // The archive's beacons, in its time order, are decoded by a session of their own. Count, JSON
    // lines and CSV must then match what decoding the files gave.
    readBack.DecodeArchivedBeacons(all(*archive));
    QCOMPARE(readBack.beacons().BeaconCount(), logs.beacons().BeaconCount());
    QCOMPARE(jsonOf(readBack), jsonOf(logs));
    QCOMPARE(csvOf(readBack), csvOf(logs));
}

void TestBeaconArchive::newArchive_walModeAndCurrentVersion()
{
    // Folders missing along the path are made.
    const QString path = m_dir.filePath("sub/folder/new.sqlite");
    {
        const auto archive = openArchive(path);
        QVERIFY(archive);
        QCOMPARE(archive->schemaVersion(), ArchiveSchemaVersion);
    }
    // Journal mode is stored in the file, so an outside connection also sees WAL.
    QCOMPARE(rawQuery(path, "PRAGMA journal_mode").toString(), QStringLiteral("wal"));
    QCOMPARE(rawQuery(path, "SELECT value FROM archive_meta WHERE name = 'schema_version'").toString(),
             QString::number(ArchiveSchemaVersion));
    // ExistingOnly refuses a missing file and leaves no file behind.
    QVERIFY(!BeaconArchive::open(m_dir.filePath("missing.sqlite"), BeaconArchive::Access::ExistingOnly));
    QVERIFY(!QFile::exists(m_dir.filePath("missing.sqlite")));
}

void TestBeaconArchive::previousVersion_broughtForwardRowsKept_data()
{
    QTest::addColumn<QStringList>("statements");   // after the first archive's

    QTest::addRow("first archive") << QStringList{};
    // Version 2 adds decoded_by and records an earlier copy to a server under a key starting
    // "synced to".
    QTest::addRow("second archive, copied to a server before")
        << QStringList{"ALTER TABLE beacons ADD COLUMN decoded_by INTEGER NOT NULL DEFAULT 1",
                       "UPDATE archive_meta SET value = '2' WHERE name = 'schema_version'",
                       "INSERT INTO archive_meta VALUES ('synced to postgresql://team@db/quendar', '1')"};
}

// The archive of an earlier version, its tables as its program made them.
void TestBeaconArchive::previousVersion_broughtForwardRowsKept()
{
    QFETCH(QStringList, statements);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".sqlite");
    // Version 1's tables, built by raw SQL, with one export-row beacon heard by A at Day.
    const QStringList firstArchive = {
        "CREATE TABLE archive_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "INSERT INTO archive_meta VALUES ('schema_version', '1')",
        "CREATE TABLE beacons (id INTEGER PRIMARY KEY, frame BLOB NOT NULL, rx_ms BIGINT, time_from TEXT NOT NULL, "
        "time_text TEXT NOT NULL, port INTEGER NOT NULL, source_kind TEXT NOT NULL, source_name TEXT NOT NULL, "
        "stations TEXT NOT NULL, obc_seconds BIGINT NOT NULL, mode DOUBLE PRECISION NOT NULL, batt_voltage DOUBLE "
        "PRECISION NOT NULL, batt_current DOUBLE PRECISION NOT NULL, bus_3v3_current DOUBLE PRECISION NOT NULL, "
        "bus_5v_current DOUBLE PRECISION NOT NULL, comm_temperature DOUBLE PRECISION NOT NULL, eps_temperature DOUBLE "
        "PRECISION NOT NULL, battery_temperature DOUBLE PRECISION NOT NULL, UNIQUE (rx_ms, frame))",
        QStringLiteral("INSERT INTO beacons VALUES (1, x'%1', %2, 'export row', '2026-03-01 00:00:00', 0, 'export', "
                       "'old.csv', 'A', 551275200, 3, 4.5, 0, 25, 50, 21.25, 20, 19.75)")
            .arg(QString::fromLatin1(beaconFrame(1).toHex()))
            .arg(Day),
    };
    // Each statement runs on a fresh connection; the first one creates the file.
    for (const QString &statement : firstArchive + statements)
        rawQuery(path, statement);
    QCOMPARE(rawQuery(path, "SELECT count(*) FROM beacons").toInt(), 1);

    // Opening brings the file up to the current version and keeps its row.
    const auto archive = openArchive(path);
    QVERIFY(archive);
    QCOMPARE(archive->schemaVersion(), ArchiveSchemaVersion);
    const std::vector<ArchivedBeacon> beacons = all(*archive);
    QCOMPARE(beacons.size(), size_t(1));
    QCOMPARE(beacons[0].stations, QStringList{"A"});
    QCOMPARE(beacons[0].rxMsecs.value_or(0), Day);
    // The row brought forward reads decoded_by 1, whether the column came from the upgrade or from
    // version 2's default.
    QCOMPARE(rawQuery(path, "SELECT decoded_by FROM beacons").toInt(), 1);
    // Which beacons changed since a copy before is not known: the next copy
    // sends them all.
    QCOMPARE(rawQuery(path, "SELECT count(*) FROM archive_meta WHERE name LIKE 'synced to %'").toInt(), 0);
    // Asked for changes since the start, the archive lists none: the row brought forward does not
    // count as a change.
    const auto changed = archive->changedAfter({}, 10);
    QVERIFY(changed);
    QCOMPARE(changed->beacons.size(), size_t(0));

    // Beacon 1 heard by B a minute later merges into the old row.
    const auto more = archive->add({heard(1, Day + Minute, {"B"})});
    QVERIFY(more);
    QCOMPARE(more->alreadyThere, 1);
    // That merge is the first change: one beacon, stations A then B, change number 1.
    const auto merged = archive->changedAfter({}, 10);
    QVERIFY(merged);
    QCOMPARE(merged->beacons.size(), size_t(1));
    QCOMPARE(merged->beacons[0].stations, (QStringList{"A", "B"}));
    QCOMPARE(merged->last.change, 1);
}

void TestBeaconArchive::refused_fileLeftAsItWas_data()
{
    QTest::addColumn<QStringList>("statements");   // made with SQLite; none: `bytes` is the file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // A schema version above the program's; the reason must name both versions.
    QTest::addRow("newer archive")
        << QStringList{"CREATE TABLE archive_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
                       "INSERT INTO archive_meta VALUES ('schema_version', '99')",
                       "CREATE TABLE beacons (id INTEGER PRIMARY KEY, frame BLOB, future TEXT)"}
        << QByteArray()
        << QStringLiteral("newer version of this program (archive version 99, this program knows up to %1)")
               .arg(ArchiveSchemaVersion);
    // A SQLite file without the archive's tables.
    QTest::addRow("another program's database")
        << QStringList{"CREATE TABLE contacts (call TEXT, grid TEXT)", "INSERT INTO contacts VALUES ('N0CALL', 'JN58')"}
        << QByteArray() << "it holds tables of another program";
    QTest::addRow("a text file") << QStringList{} << QByteArray("2026-03-01 00:00:00|00||A\n") << "no SQLite database";
    // Not SQLite at all: raw text or KISS bytes are written as the whole file.
    QTest::addRow("a KISS log") << QStringList{} << textStampedLog(1, Day) << "no SQLite database";
}

void TestBeaconArchive::refused_fileLeftAsItWas()
{
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".sqlite");
    // Rows without statements write their bytes directly; the others build the file through
    // rawQuery.
    if (statements.isEmpty())
        QVERIFY(writeFile(path, bytes));
    for (const QString &statement : statements)
        rawQuery(path, statement);
    const QByteArray before = fileBytes(path);

    // Both access modes that may write refuse, and each names the path.
    for (const auto access : {BeaconArchive::Access::CreateIfMissing, BeaconArchive::Access::ExistingOnly}) {
        const auto archive = BeaconArchive::open(path, access);
        QVERIFY(!archive);
        QVERIFY2(archive.failure().reason.contains(reason), qPrintable(archive.failure().reason));
        QCOMPARE(archive.failure().path, path);
    }
    // A refusal writes nothing: the file is byte for byte as before, and any WAL file left beside
    // it is empty.
    QCOMPARE(fileBytes(path), before);
    QVERIFY(!QFile::exists(path + "-wal") || fileBytes(path + "-wal").isEmpty());
}

// A real archive with its pages overwritten past the header.
// A file made empty beforehand (by mktemp, say) is taken for a new archive.
void TestBeaconArchive::emptyFile_madeIntoAnArchive()
{
    const QString path = m_dir.filePath("empty.sqlite");
    QVERIFY(writeFile(path, QByteArray()));
    QCOMPARE(QFileInfo(path).size(), 0);
    // A zero-length file is opened like a missing one: tables and version are written into it, and
    // it takes beacons.
    const auto archive = openArchive(path);
    QVERIFY(archive);
    QCOMPARE(archive->schemaVersion(), ArchiveSchemaVersion);
    QVERIFY(archive->add({heard(1, Day)}));
    QCOMPARE(all(*archive).size(), size_t(1));
    QCOMPARE(rawQuery(path, "SELECT value FROM archive_meta WHERE name = 'schema_version'").toInt(),
             ArchiveSchemaVersion);
}

void TestBeaconArchive::damagedFile_failsWithReason()
{
    const QString path = m_dir.filePath("damaged.sqlite");
    {
        const auto archive = openArchive(path);
        QVERIFY(archive);
        std::vector<ArchivedBeacon> many;
        // 200 beacons 20 minutes apart grow the file past 8192 bytes, so the overwrites below
        // reach well beyond its start.
        for (int n = 0; n < 200; ++n)
            many.push_back(heard(n, Day + n * Minute * 20));
        QVERIFY(archive->add(std::move(many)));
    }
    QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.size() > 8192);
    // Every seventh byte from offset 100 on is overwritten; the first 100 bytes are left alone.
    for (qsizetype i = 100; i < bytes.size(); i += 7)
        bytes[i] = char(0xA5);
    QVERIFY(writeFile(path, bytes));
    // The side files go too, so only the damaged main file is read.
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");

    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(path, BeaconArchive::Access::ExistingOnly);
    // Damage may surface at open or at the first read; either failure is carried into one Result,
    // so the check does not depend on which.
    Result<std::vector<ArchivedBeacon>> read = archive ? archive.value()->span(std::nullopt, std::nullopt)
                                                       : Result<std::vector<ArchivedBeacon>>(archive.failure());
    QVERIFY(!read);
    QVERIFY2(read.failure().reason.contains("malformed") || read.failure().reason.contains("not a database"),
             qPrintable(read.failure().reason));
    QCOMPARE(read.failure().path, path);
}

void TestBeaconArchive::readOnlyFolder_addFailsArchiveKept()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("archive.sqlite");
    {
        const auto archive = openArchive(path);
        QVERIFY(archive);
        QVERIFY(archive->add({heard(1, Day)}));
    }
    const QByteArray before = fileBytes(path);
    {
        // ReadOnlyFolder makes the folder unwritable for this scope, and the file is made
        // read-only as well.
        ReadOnlyFolder readOnly(folder.path());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // When the folder could not be made read-only, the slot is skipped rather than checked
        // against a writable folder.
        if (!readOnly.active())
            QSKIP("the folder cannot be made read-only here");
        // CreateIfMissing on an existing read-only file: the open may succeed, but the add must
        // fail with this exact reason and the path.
        Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(path, BeaconArchive::Access::CreateIfMissing);
        const Result<BeaconArchive::Counts> added =
            archive ? archive.value()->add({heard(2, Day + Minute)}) : Result<BeaconArchive::Counts>(archive.failure());
        QVERIFY(!added);
        QCOMPARE(added.failure().reason, QStringLiteral("it can be read but not written: the file is read-only"));
        QCOMPARE(added.failure().path, path);
        // Read, it is read as it stands, without SQLite's side files.
        Result<std::unique_ptr<BeaconArchive>> reader = BeaconArchive::open(path, BeaconArchive::Access::ReadOnly);
        QVERIFY2(reader, reader ? "" : qPrintable(reader.failure().reason));
        QCOMPARE(all(*reader.value()).size(), size_t(1));
        // Reading leaves no -wal or -shm file in the read-only folder.
        QVERIFY(!QFileInfo::exists(path + "-wal"));
        QVERIFY(!QFileInfo::exists(path + "-shm"));
    }
    // Owner write is restored before the final open, which checks that the stored beacon survived.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(fileBytes(path), before);
    const auto archive = openArchive(path);
    QVERIFY(archive);
    QCOMPARE(all(*archive).size(), size_t(1));
}

void TestBeaconArchive::fullDisk_addFailsEarlierBeaconsKept()
{
    // A small file system of its own, used as the disk that fills; the slot is skipped where it
    // cannot be mounted.
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("no file system of its own can be mounted here (it takes root)");
    const QString path = disk.filePath("archive.sqlite");
    const auto archive = openArchive(path);
    QVERIFY(archive);
    QVERIFY(archive->add({heard(1, Day), heard(2, Day + Minute)}));
    // The rest of that disk is used up before the large add.
    disk.fill();
    std::vector<ArchivedBeacon> many;
    // 5000 beacons 20 minutes apart, each with a 200-character source name, so the batch cannot
    // fit.
    for (int n = 0; n < 5000; ++n) {
        many.push_back(heard(n % 256, Day + (n + 1) * 20 * Minute));
        many.back().sourceName = QString(200, QLatin1Char('x'));
    }
    // The add fails as a whole: once room is made, only the two earlier beacons are there.
    const Result<BeaconArchive::Counts> added = archive->add(std::move(many));
    QVERIFY(!added);
    QVERIFY2(added.failure().reason.contains("full"), qPrintable(added.failure().reason));
    QCOMPARE(added.failure().path, path);
    disk.makeRoom();
    QCOMPARE(all(*archive).size(), size_t(2));
    // The archive stays usable after the failure and takes a new beacon.
    QVERIFY(archive->add({heard(3, Day + 2 * Minute)}));
    QCOMPARE(all(*archive).size(), size_t(3));
}

void TestBeaconArchive::redecode_valuesOfOlderDecodingMadeAgain()
{
    const QString path = m_dir.filePath("redecode.sqlite");
    const auto archive = openArchive(path);
    QVERIFY(archive);
    QVERIFY(archive->add({heard(1, Day), heard(2, Day + 20 * Minute)}));
    // The beacon at Day is marked decoded_by 0 and given a voltage that decoding would not
    // produce.
    rawQuery(path, "UPDATE beacons SET decoded_by = 0, batt_voltage = -1 WHERE rx_ms = " + QString::number(Day));
    // Only the row below the current decoding is redone: one of the two.
    const Result<qsizetype> redecoded = archive->redecode();
    QVERIFY(redecoded);
    QCOMPARE(*redecoded, 1);
    // Both rows end up with the value decoding gives and decoded_by 1.
    QCOMPARE(rawQuery(path, "SELECT count(*) FROM beacons WHERE batt_voltage = 4.5 AND decoded_by = 1").toInt(), 2);
}

void TestBeaconArchive::sync_changedSinceSentAgain_targetAsTheArchive_data()
{
    QTest::addColumn<QList<ArchivedBeacon>>("before");   // in the archive at the first copy
    QTest::addColumn<QList<ArchivedBeacon>>("after");    // added one at a time after it
    QTest::addColumn<int>("alreadyThere");               // at the second copy

    const qint64 t = Day + 600 * Minute;
    // Beacon 1 gains B after the first copy; the second copy sends it, and the target already
    // holds it, so alreadyThere is 1.
    QTest::addRow("a station more for a beacon sent")
        << QList{heard(1, t, {"A"}), heard(2, t)} << QList{heard(1, t + Minute, {"B"})} << 1;
    QTest::addRow("heard earlier by another station")
        << QList{heard(1, t + 5 * Minute, {"A"})} << QList{heard(1, t, {"B"})} << 1;
    // Two merges between copies still make a single send.
    QTest::addRow("changed twice between copies: sent once")
        << QList{heard(1, t, {"A"})} << QList{heard(1, t + Minute, {"B"}), heard(1, t + 2 * Minute, {"C"})} << 1;
    // Beacon 1 first appears after the first copy and then gains B before the second.
    QTest::addRow("added and changed since: sent twice, kept once")
        << QList{heard(2, t)} << QList{heard(1, t, {"A"}), heard(1, t + Minute, {"B"})} << 1;
    // B was already among the stations, so the merge changes nothing and nothing is sent.
    QTest::addRow("the same stations again: nothing changed")
        << QList{heard(1, t, {"A", "B"})} << QList{heard(1, t + Minute, {"B"})} << 0;
}

// After each copy the target holds the archive's beacons, each once, with
// their stations and times; a copy with nothing new sends nothing.
void TestBeaconArchive::sync_changedSinceSentAgain_targetAsTheArchive()
{
    QFETCH(QList<ArchivedBeacon>, before);
    QFETCH(QList<ArchivedBeacon>, after);
    QFETCH(int, alreadyThere);

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // Two separate archives: the station's, and the copy target.
    const auto archive = openArchive(m_dir.filePath(tag + " station.sqlite"));
    const auto target = openArchive(m_dir.filePath(tag + " team.sqlite"));
    QVERIFY(archive && target);
    QVERIFY(archive->add({before.cbegin(), before.cend()}));
    const auto first = SyncArchive(*archive, *target);
    QVERIFY(first);
    // The first copy adds every beacon of before, since the target is still empty.
    QCOMPARE(first->added, before.size());
    QCOMPARE(first->alreadyThere, 0);
    // Added one call at a time, so each addition is a separate change.
    for (const ArchivedBeacon &beacon : after)
        QVERIFY(archive->add({beacon}));

    const auto second = SyncArchive(*archive, *target);
    QVERIFY(second);
    QCOMPARE(second->alreadyThere, alreadyThere);
    // Compares number, time, origin and stations joined by '+', rather than whole structures.
    const auto shown = [](const std::vector<ArchivedBeacon> &beacons) {
        QStringList rows;
        for (const ArchivedBeacon &beacon : beacons) {
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(int(uchar(beacon.frame[33])))
                        .arg(beacon.rxMsecs.value_or(-1))
                        .arg(TimeOriginName(beacon.timeOrigin), beacon.stations.join('+'));
        }
        return rows;
    };
    QCOMPARE(shown(all(*target)), shown(all(*archive)));
    // A third copy with no changes since moves nothing.
    const auto third = SyncArchive(*archive, *target);
    QVERIFY(third);
    QCOMPARE(third->added + third->alreadyThere, 0);
}

// The target refuses a beacon of the third batch of changes (a rule of its
// own): the two batches before are kept, and the next copy goes on from
// where it got, the rest of the changes only.
void TestBeaconArchive::sync_cutOff_goesOnFromWhereItGot()
{
    const QString targetPath = m_dir.filePath("cut-off team.sqlite");
    const auto archive = openArchive(m_dir.filePath("cut-off station.sqlite"));
    const auto target = openArchive(targetPath);
    QVERIFY(archive && target);
    std::vector<ArchivedBeacon> heardHere;
    std::vector<ArchivedBeacon> heardThere;
    // Beacons 1 to 10, 20 minutes apart, heard by A here and by B a minute later.
    for (int n = 1; n <= 10; ++n) {
        heardHere.push_back(heard(n, Day + n * 20 * Minute, {"A"}));
        heardThere.push_back(heard(n, Day + n * 20 * Minute + Minute, {"B"}));
    }
    QVERIFY(archive->add(heardHere));
    // The first copy, three beacons per batch, takes A's ten beacons to the target.
    QVERIFY(SyncArchive(*archive, *target, 3));
    // B's copies merge into A's beacons, leaving ten changes to send.
    QVERIFY(archive->add(heardThere));
    // The trigger refuses an update of beacon 7, whose time is Day plus 140 minutes.
    rawQuery(targetPath, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON beacons WHEN NEW.rx_ms = %1 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                             .arg(Day + 7 * 20 * Minute));

    // Batches 1 to 3 and 4 to 6 go through. The third batch, 7 to 9, reaches beacon 7 and fails,
    // so 6 target rows read A, a newline, then B.
    const auto cut = SyncArchive(*archive, *target, 3);
    QVERIFY(!cut);
    QVERIFY2(cut.failure().reason.contains("refused by the test"), qPrintable(cut.failure().reason));
    QCOMPARE(rawQuery(targetPath, "SELECT count(*) FROM beacons WHERE stations = 'A' || char(10) || 'B'").toInt(), 6);

    // With the trigger gone, the copy resumes at beacon 7. Beacons 7 to 10 are all already in the
    // target, so four are counted as already there and none added.
    rawQuery(targetPath, "DROP TRIGGER refuse");
    const auto rest = SyncArchive(*archive, *target, 3);
    QVERIFY(rest);
    QCOMPARE(rest->added, 0);
    QCOMPARE(rest->alreadyThere, 4);
    QCOMPARE(rawQuery(targetPath, "SELECT count(*) FROM beacons WHERE stations = 'A' || char(10) || 'B'").toInt(), 10);
    // No duplicates were made: the target still holds ten rows.
    QCOMPARE(rawQuery(targetPath, "SELECT count(*) FROM beacons").toInt(), 10);
}

QTEST_APPLESS_MAIN(TestBeaconArchive)
#include "tst_beacon_archive.moc"
