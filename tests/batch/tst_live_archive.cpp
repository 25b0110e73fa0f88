#include "archive_fixture.h"
#include "kiss_test_server.h"
#include "live_decode_process.h"
#include "postgres_server.h"
#include "small_tmpfs.h"
#include "station_home.h"

#include "archive/archive_address.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// quendar-decode --kiss-tcp --archive: live beacons into the archive.
class TestLiveArchive : public QObject
{
    Q_OBJECT

private slots:
    void beacons_inTheArchiveAsPrinted_twiceOnce();
    void refusedArchive_saidBeforeConnecting();
    void archiveLockedThenKilled_nextRunWritesTheRecordedOnce_data();
    void archiveLockedThenKilled_nextRunWritesTheRecordedOnce();
    void liveRows_nameTheStationAndHowTheirTimeWasKnown_data();
    void liveRows_nameTheStationAndHowTheirTimeWasKnown();
    void fullDiskThenRoom_beaconsThatWaitedWrittenOnce_theirCountSaid();
    void serverAwayThenBack_reconnects_waitedWrittenOnce_saidOnceEach();
    void serverAwayAtStart_receivesAndRecords_archivesOnceItComes();
    void archiveBlocked_stopWithinTwoSeconds_nextStartWritesTheRest_data();
    void archiveBlocked_stopWithinTwoSeconds_nextStartWritesTheRest();
    void signalDuringCatchUp_endsWithinTwoSeconds_countSaid();
    void smallDisk_beaconEachItsOwnWrite_allTaken();
};

namespace {
QByteArray listing(const QString &archive)
{
    QProcess process;
    process.start(QStringLiteral(QUENDAR_DECODE), {"--archive", archive});
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

QString address(const KissTestServer &server)
{
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

// A connection of the test's own to the archive, SQLite or PostgreSQL.
QSqlDatabase connectTo(const QString &archive, const QString &connection)
{
    const Result<ArchiveAddress> address = ParseArchiveAddress(archive);
    QSqlDatabase db = QSqlDatabase::addDatabase(address->postgres ? "QPSQL" : "QSQLITE", connection);
    if (address->postgres) {
        db.setHostName(address->host);
        db.setUserName(address->user);
        db.setPassword(address->password);
        db.setDatabaseName(address->database);
    } else {
        db.setDatabaseName(address->path);
    }
    db.open();
    return db;
}

// The rows of the archive, and how many frames are in more than one.
QPair<int, int> rowsAndFramesTwice(const QString &archive)
{
    QPair<int, int> counts{-1, -1};
    {
        QSqlDatabase db = connectTo(archive, QStringLiteral("count"));
        QSqlQuery query(db);
        if (query.exec("SELECT count(*) FROM beacons") && query.next())
            counts.first = query.value(0).toInt();
        if (query.exec("SELECT count(*) FROM (SELECT frame FROM beacons GROUP BY frame HAVING count(*) > 1) twice")
            && query.next())
            counts.second = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return counts;
}

// Each row of `statement`, its columns joined by '|'.
QStringList rowsOf(const QString &archive, const QString &statement)
{
    QStringList rows;
    {
        QSqlDatabase db = connectTo(archive, QStringLiteral("rows"));
        QSqlQuery query(db);
        query.exec(statement);
        while (query.next()) {
            QStringList columns;
            for (int c = 0; c < query.record().count(); ++c)
                columns << query.value(c).toString();
            rows << columns.join('|');
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return rows;
}

// The archive's write lock, held as another writer holds it while it
// writes, until this goes: the program's writes wait for it.
class ArchiveLock
{
public:
    explicit ArchiveLock(const QString &archive)
    {
        QSqlDatabase db = connectTo(archive, Connection);
        QSqlQuery query(db);
        m_held = db.isOpen()
                 && (db.driverName() == "QPSQL"
                         ? query.exec("BEGIN") && query.exec("LOCK TABLE beacons IN SHARE ROW EXCLUSIVE MODE")
                         : query.exec("BEGIN IMMEDIATE"));
    }
    ~ArchiveLock()
    {
        QSqlQuery(QSqlDatabase::database(Connection)).exec("ROLLBACK");
        QSqlDatabase::database(Connection).close();
        QSqlDatabase::removeDatabase(Connection);
    }
    bool held() const { return m_held; }

private:
    static constexpr const char *Connection = "lock";
    bool m_held = false;
};

// Beacon n of `count` from `first` on, each under a binary stamp of its own,
// n minutes into the day.
QByteArray stampedBeacons(int first, int count)
{
    using namespace ArchiveFixture;
    QByteArray stream;
    for (int n = first; n < first + count; ++n)
        stream += KissBytes::binaryStamp(quint64(Day + n * Minute)) + KissBytes::framed(beaconFrame(n));
    return stream;
}
}

// The same frames heard again by a second run within the quarter of an hour
// are the beacons kept already.
void TestLiveArchive::beacons_inTheArchiveAsPrinted_twiceOnce()
{
    using namespace ArchiveFixture;
    QTemporaryDir dir;
    const QString archive = dir.filePath("live.sqlite");
    // Each under a stamp of its own: live, a stamp dates the one frame after it.
    const QByteArray stream = KissBytes::binaryStamp(quint64(Day + 1234)) + KissBytes::framed(beaconFrame(1))
                              + KissBytes::binaryStamp(quint64(Day + 1500)) + KissBytes::framed(beaconFrame(2))
                              + KissBytes::binaryStamp(quint64(Day + 5000)) + KissBytes::framed(beaconFrame(3));
    QByteArray printed;
    for (int run = 0; run < 2; ++run) {
        KissTestServer server;
        QVERIFY(server.listen());
        LiveDecodeProcess decode({"--kiss-tcp", address(server), "--archive", archive});
        QVERIFY(server.waitForConnections(1));
        QVERIFY(server.send(stream));
        QVERIFY2(decode.waitForLines(3), decode.errors().constData());
        QCOMPARE(decode.stop(SIGTERM), 0);
        QVERIFY2(!decode.errors().contains("archive"), decode.errors().constData());
        if (run == 0)
            printed = decode.lines().join('\n') + '\n';
    }
    QCOMPARE(listing(archive), printed);
}

void TestLiveArchive::refusedArchive_saidBeforeConnecting()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("notes.txt");
    QVERIFY(ArchiveFixture::writeFile(archive, "not an archive\n"));
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({"--kiss-tcp", address(server), "--archive", archive});
    QCOMPARE(decode.waitForExit(), 6);
    QCOMPARE(decode.errors(), "quendar-decode: " + QDir::toNativeSeparators(archive).toUtf8()
                                  + ": it is no SQLite database; it is left as it is\n");
    QCOMPARE(server.connectionCount(), 0);
    QCOMPARE(ArchiveFixture::fileBytes(archive), QByteArray("not an archive\n"));
}

void TestLiveArchive::archiveLockedThenKilled_nextRunWritesTheRecordedOnce_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addRow("SQLite file") << false;
    QTest::addRow("PostgreSQL server") << true;
}

// Beacons 4 to 6 are recorded and printed while another writer holds the
// archive, and wait in memory when the program is killed: the next run with
// the same archive and recording writes them, each once, before its own.
void TestLiveArchive::archiveLockedThenKilled_nextRunWritesTheRecordedOnce()
{
    QFETCH(bool, postgres);
    QTemporaryDir dir;
    std::unique_ptr<PostgresServer> server;
    QString archive = dir.filePath("live.sqlite");
    if (postgres) {
        server = std::make_unique<PostgresServer>();
        if (!server->available())
            QSKIP(qPrintable(server->reason()));
        archive = server->createDatabase("live");
        QVERIFY(!archive.isEmpty());
    }
    const QString recording = dir.filePath("recording");
    const QStringList options = {"--archive", archive, "--record", recording};

    QByteArrayList printed;
    {
        KissTestServer tnc;
        QVERIFY(tnc.listen());
        LiveDecodeProcess decode(QStringList{"--kiss-tcp", address(tnc)} + options);
        QVERIFY(tnc.waitForConnections(1));
        QVERIFY(tnc.send(stampedBeacons(1, 3)));
        QVERIFY2(decode.waitForLines(3), decode.errors().constData());
        QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == 3; }, 30000));
        const ArchiveLock lock(archive);
        QVERIFY(lock.held());
        QVERIFY(tnc.send(stampedBeacons(4, 3)));
        QVERIFY2(decode.waitForLines(6), decode.errors().constData());
        QTest::qWait(300);   // the archive's thread is waiting for the lock by now
        QCOMPARE(decode.stop(SIGKILL), -1);
        printed = decode.lines();
    }
    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(3, 0));

    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode(QStringList{"--kiss-tcp", address(tnc)} + options);
    QVERIFY2(decode.waitForError("3 beacons recorded in " + QDir::toNativeSeparators(recording).toUtf8()
                                 + " that the archive lacked are in it now\n"),
             decode.errors().constData());
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(stampedBeacons(7, 1) + stampedBeacons(2, 1)));
    QVERIFY2(decode.waitForLines(2), decode.errors().constData());
    QCOMPARE(decode.stop(SIGTERM), 0);
    printed << decode.lines().first();
    QVERIFY2(!decode.errors().contains("cannot"), decode.errors().constData());

    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(7, 0));
    // Each run numbers its beacons from 1.
    static const QRegularExpression slot(QStringLiteral("^\\{\"slot\":\\d+,"), QRegularExpression::MultilineOption);
    QCOMPARE(QString::fromUtf8(listing(archive)).remove(slot), QString::fromUtf8(printed.join('\n') + '\n').remove(slot));
}

void TestLiveArchive::liveRows_nameTheStationAndHowTheirTimeWasKnown_data()
{
    QTest::addColumn<QByteArray>("confIni");
    QTest::addColumn<QString>("stations");
    QTest::addRow("call sign in conf.ini") << QByteArray("CALLSIGN = DL0ABC\n") << "DL0ABC";
    QTest::addRow("no call sign") << QByteArray() << "";
}

// Beacon 1 under a binary stamp, beacon 2 dated by its arrival: each row
// says which, and names the station that heard it, as an export's rows do.
void TestLiveArchive::liveRows_nameTheStationAndHowTheirTimeWasKnown()
{
    QFETCH(QByteArray, confIni);
    QFETCH(QString, stations);
    StationHome home;
    home.writeConfIni(confIni);
    const QString archive = home.dir.filePath("live.sqlite");
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode({"--kiss-tcp", address(tnc), "--archive", archive}, home.environment());
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(stampedBeacons(1, 1) + KissBytes::framed(ArchiveFixture::beaconFrame(2))));
    QVERIFY2(decode.waitForLines(2), decode.errors().constData());
    QCOMPARE(decode.stop(SIGTERM), 0);
    QCOMPARE(rowsOf(archive, "SELECT stations, time_from, source_kind FROM beacons ORDER BY rx_ms"),
             (QStringList{stations + "|binary stamp|live", stations + "|arrival|live"}));
}

// Without a recording, the beacons of the time the archive's disk was full
// wait in memory and are written once, when it has room again; what is said
// counts them.
void TestLiveArchive::fullDiskThenRoom_beaconsThatWaitedWrittenOnce_theirCountSaid()
{
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("a small file system cannot be mounted here (it takes root)");
    const QString archive = disk.filePath("live.sqlite");
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode({"--kiss-tcp", address(tnc), "--archive", archive});
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(stampedBeacons(1, 1)));
    QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == 1; }, 30000));
    disk.fill();
    QVERIFY(tnc.send(stampedBeacons(2, 1)));
    QVERIFY2(decode.waitForError("the archive cannot be written, beacons wait: "), decode.errors().constData());
    for (int n = 3; n <= 4; ++n) {
        QVERIFY(tnc.send(stampedBeacons(n, 1)));
        QVERIFY2(decode.waitForLines(n), decode.errors().constData());
    }
    disk.makeRoom();
    QVERIFY2(decode.waitForError("quendar-decode: the archive is written again; 3 beacons that waited are in it\n", 60000),
             decode.errors().constData());
    QVERIFY(tnc.send(stampedBeacons(5, 1)));
    QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == 5; }, 30000));
    QCOMPARE(decode.stop(SIGTERM), 0);
    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(5, 0));
    QCOMPARE(decode.errors().count("cannot be written"), 1);
    QVERIFY2(!decode.errors().contains("could not take"), decode.errors().constData());
}

// A team's server stopped and started again under a running station: the
// station makes a new connection, writes what waited, once each, and says
// the loss and the return once each; Qt's complaints do not flood standard
// error.
void TestLiveArchive::serverAwayThenBack_reconnects_waitedWrittenOnce_saidOnceEach()
{
    PostgresServer server;
    if (!server.available())
        QSKIP(qPrintable(server.reason()));
    const QString archive = server.createDatabase("away");
    QVERIFY(!archive.isEmpty());
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode({"--kiss-tcp", address(tnc), "--archive", archive});
    QVERIFY(tnc.waitForConnections(1));
    QVERIFY(tnc.send(stampedBeacons(1, 1)));
    QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == 1; }, 30000));
    QVERIFY(server.stop());
    for (int n = 2; n <= 4; ++n) {
        QVERIFY(tnc.send(stampedBeacons(n, 1)));
        QVERIFY2(decode.waitForLines(n), decode.errors().constData());
    }
    QVERIFY2(decode.waitForError("the archive cannot be written, beacons wait: "), decode.errors().constData());
    QTest::qWait(2000);   // a few tries while it is away
    QVERIFY(server.start());
    QVERIFY2(decode.waitForError("quendar-decode: the archive is written again; 3 beacons that waited are in it\n", 60000),
             decode.errors().constData());
    QVERIFY(tnc.send(stampedBeacons(5, 1)));
    QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == 5; }, 30000));
    QCOMPARE(decode.stop(SIGTERM), 0);
    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(5, 0));
    QCOMPARE(decode.errors().count("cannot be written"), 1);
    QCOMPARE(decode.errors().count("written again"), 1);
    QVERIFY2(!decode.errors().contains("database not open"), decode.errors().constData());
}

// The server is away as the station starts: it connects to its TNC all the
// same, records and prints, and archives what it heard once the server is
// there.
void TestLiveArchive::serverAwayAtStart_receivesAndRecords_archivesOnceItComes()
{
    PostgresServer server;
    if (!server.available())
        QSKIP(qPrintable(server.reason()));
    const QString archive = server.createDatabase("late");
    QVERIFY(!archive.isEmpty());
    QVERIFY(server.stop());
    QTemporaryDir dir;
    const QString recording = dir.filePath("recording");
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode({"--kiss-tcp", address(tnc), "--archive", archive, "--record", recording});
    QVERIFY2(tnc.waitForConnections(1), decode.errors().constData());
    QVERIFY2(decode.waitForError("the archive cannot be written, beacons wait: "), decode.errors().constData());
    QVERIFY(tnc.send(stampedBeacons(1, 3)));
    QVERIFY2(decode.waitForLines(3), decode.errors().constData());
    QVERIFY(server.start());
    QVERIFY2(decode.waitForError("quendar-decode: the archive is written again; 3 beacons that waited are in it\n", 60000),
             decode.errors().constData());
    QCOMPARE(decode.stop(SIGTERM), 0);
    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(3, 0));
    QCOMPARE(listing(archive), decode.lines().join('\n') + '\n');
    QCOMPARE(QDir(recording).entryList(QDir::Files).size(), 1);
}

void TestLiveArchive::archiveBlocked_stopWithinTwoSeconds_nextStartWritesTheRest_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<int>("signal");
    QTest::addRow("SQLite file held by another writer, SIGINT") << false << int(SIGINT);
    QTest::addRow("PostgreSQL table locked by another writer, SIGTERM") << true << int(SIGTERM);
}

// Beacons 4 to 6 wait for a lock another writer holds when the signal
// comes: the program ends within two seconds all the same, says how many
// beacons are not in the archive, and the next start writes them from the
// recording.
void TestLiveArchive::archiveBlocked_stopWithinTwoSeconds_nextStartWritesTheRest()
{
    QFETCH(bool, postgres);
    QFETCH(int, signal);
    QTemporaryDir dir;
    std::unique_ptr<PostgresServer> server;
    QString archive = dir.filePath("live.sqlite");
    if (postgres) {
        server = std::make_unique<PostgresServer>();
        if (!server->available())
            QSKIP(qPrintable(server->reason()));
        archive = server->createDatabase("blocked");
        QVERIFY(!archive.isEmpty());
    }
    const QString recording = dir.filePath("recording");
    const QStringList options = {"--archive", archive, "--record", recording};
    {
        KissTestServer tnc;
        QVERIFY(tnc.listen());
        LiveDecodeProcess decode(QStringList{"--kiss-tcp", address(tnc)} + options);
        QVERIFY(tnc.waitForConnections(1));
        QVERIFY(tnc.send(stampedBeacons(1, 3)));
        QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == 3; }, 30000));
        const ArchiveLock lock(archive);
        QVERIFY(lock.held());
        QVERIFY(tnc.send(stampedBeacons(4, 3)));
        QVERIFY2(decode.waitForLines(6), decode.errors().constData());
        QTest::qWait(300);   // the archive's thread is waiting for the lock by now
        QElapsedTimer stopping;
        stopping.start();
        QCOMPARE(decode.stop(signal, 10000), 0);
        QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
        QVERIFY2(decode.errors().contains("quendar-decode: beacons not archived: 3; they are in the recording"),
                 decode.errors().constData());
    }
    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(3, 0));

    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode(QStringList{"--kiss-tcp", address(tnc)} + options);
    QVERIFY2(decode.waitForError("3 beacons recorded in " + QDir::toNativeSeparators(recording).toUtf8()
                                 + " that the archive lacked are in it now\n"),
             decode.errors().constData());
    QCOMPARE(decode.stop(SIGTERM), 0);
    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(6, 0));
}

// A stop while the archive takes in a long recording it lacks: the program
// ends within two seconds all the same and says how far the catch-up got;
// the next start takes the rest.
void TestLiveArchive::signalDuringCatchUp_endsWithinTwoSeconds_countSaid()
{
    using namespace ArchiveFixture;
    constexpr int Recorded = 300000;
    QTemporaryDir dir;
    const QString archive = dir.filePath("live.sqlite");
    const QString recording = dir.filePath("recording");
    const QStringList options = {"--archive", archive, "--record", recording};
    // The archive begins to follow the recording.
    {
        KissTestServer tnc;
        QVERIFY(tnc.listen());
        LiveDecodeProcess decode(QStringList{"--kiss-tcp", address(tnc)} + options);
        QVERIFY(tnc.waitForConnections(1));
        QVERIFY(tnc.send(stampedBeacons(1, 1)));
        QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == 1; }, 30000));
        QCOMPARE(decode.stop(SIGTERM), 0);
    }
    // Then the recording holds much more than the archive, as after a run
    // killed while its archive failed.
    const QStringList days = QDir(recording).entryList(QDir::Files);
    QCOMPARE(days.size(), 1);
    {
        QByteArray more;
        for (int n = 0; n < Recorded; ++n)
            more += KissBytes::binaryStamp(quint64(Day + 3600000 + qint64(n) * 1000)) + KissBytes::framed(manyFrame(n));
        QFile day(QDir(recording).filePath(days.first()));
        QVERIFY(day.open(QIODevice::Append));
        QCOMPARE(day.write(more), more.size());
    }
    {
        KissTestServer tnc;
        QVERIFY(tnc.listen());
        LiveDecodeProcess decode(QStringList{"--kiss-tcp", address(tnc)} + options);
        QVERIFY(tnc.waitForConnections(1));
        QTest::qWait(200);   // the catch-up is at work by now
        QElapsedTimer stopping;
        stopping.start();
        QCOMPARE(decode.stop(SIGINT, 10000), 0);
        QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
        if (decode.errors().contains(QByteArray::number(Recorded) + " beacons recorded"))
            QSKIP("the catch-up was done before the signal");
        QVERIFY2(decode.errors().contains("quendar-decode: stopped while the archive took what it lacked of the "
                                          "recording: 0 beacons recorded in "
                                          + QDir::toNativeSeparators(recording).toUtf8()
                                          + " that the archive lacked are in it now; the rest is written by the "
                                            "next start\n"),
                 decode.errors().constData());
    }
    QCOMPARE(rowsAndFramesTwice(archive).first, 1);
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode(QStringList{"--kiss-tcp", address(tnc)} + options);
    QVERIFY2(decode.waitForError(QByteArray::number(Recorded) + " beacons recorded in ", 120000),
             decode.errors().constData());
    QCOMPARE(decode.stop(SIGTERM), 0);
    // Beacon n's bytes come again every 65536 beacons, hours apart: another beacon.
    QCOMPARE(rowsAndFramesTwice(archive).first, 1 + Recorded);
}

// A station's archive on a small disk, one beacon a write, as a TNC hands
// them over between passes: SQLite's log of writes stays small, and every
// beacon goes in.
void TestLiveArchive::smallDisk_beaconEachItsOwnWrite_allTaken()
{
    constexpr int Beacons = 60;
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("a small file system cannot be mounted here (it takes root)");
    const QString archive = disk.filePath("live.sqlite");
    KissTestServer tnc;
    QVERIFY(tnc.listen());
    LiveDecodeProcess decode({"--kiss-tcp", address(tnc), "--archive", archive});
    QVERIFY(tnc.waitForConnections(1));
    for (int n = 1; n <= Beacons; ++n) {
        QVERIFY(tnc.send(stampedBeacons(n, 1)));
        QVERIFY(QTest::qWaitFor([&] { return rowsAndFramesTwice(archive).first == n; }, 30000));
    }
    QVERIFY2(QFileInfo(archive + "-wal").size() <= 2 << 20, qPrintable(QString::number(QFileInfo(archive + "-wal").size())));
    QCOMPARE(decode.stop(SIGTERM), 0);
    QVERIFY2(!decode.errors().contains("cannot be written"), decode.errors().constData());
    QCOMPARE(rowsAndFramesTwice(archive), qMakePair(Beacons, 0));
}

QTEST_GUILESS_MAIN(TestLiveArchive)
#include "tst_live_archive.moc"
