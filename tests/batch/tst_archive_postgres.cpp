/*
 * Runs the quendar-decode program as a child process against databases on a PostgreSQL server
 * handled by PostgresServer, and checks its output, its exit status and the rows the server holds
 * afterwards. initTestCase starts the server and skips the whole class when none is available. It
 * also writes a small log and a network export that several tests import. Each test makes its own
 * database through createDatabase and passes the address it returns to --archive, so no test sees
 * another's rows. Several tests compare the server archive with a SQLite archive fed the same
 * input; others kill, block or cut off the program and check that the next run finishes the work
 * without doubling anything.
 */
#include "archive_fixture.h"
#include "decode_listing.h"
#include "postgres_server.h"

#include "archive/archive_address.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace ArchiveFixture;

// --archive postgresql://...: a team's archive on a real PostgreSQL server
// of the test's own.
class TestArchivePostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void import_asIntoSqlite_againAddsNothing();
    void newerArchive_refusedLeftAsItWas();
    void twoWritersAtOnce_nothingLostNothingTwice();
    void sync_copiesWhatTheServerLacks_killedThenAgain();
    void sync_stationsAddedSince_sentAgain_killedThenAgain();
    void noServer_reasonAndServer();
    void wrongPassword_reasonAndServerPasswordNotShown();
    void passwordFromPgpassfile_addressWithoutIt();
    void serverGoneMidImport_filesBeforeKeptWhole_againTheRest();
    void dashboardQueryOfTheGuide_sameRowsFromBoth();
    void serverTableLocked_signalEndsImportAndSyncWithinTwoSeconds_data();
    void serverTableLocked_signalEndsImportAndSyncWithinTwoSeconds();

private:
    // Writes `files` binary-stamped logs named prefix-00.kss, prefix-01.kss and so on in m_dir,
    // and returns their paths joined by newlines, which callers split again; an empty string comes
    // back as soon as one write fails.
    QString writeLogs(int files, int perFile, int firstBeacon, const QString &prefix);

    // Made in initTestCase; every test reaches the server through it, for addresses, psql checks,
    // and stopping and starting.
    std::unique_ptr<PostgresServer> m_server;
    QTemporaryDir m_dir;
    // Beacons 1 and 2, text-stamped 20 minutes apart.
    QString m_log;
    // Beacon 3 heard by station C and beacon 2 heard by station B, so importing it after m_log
    // adds only beacon 3 and gives beacon 2 a station.
    QString m_export;
};

namespace {

// Sums the N of every ": added N," in the output, so a run that prints one line per file yields
// the total over all files; output without such a line gives 0.
qsizetype addedIn(const QByteArray &out)
{
    // Static so the pattern is compiled once; the trailing comma keeps the match to the count
    // printed first on a line.
    static const QRegularExpression added(QStringLiteral(": added (\\d+),"));
    qsizetype total = 0;
    for (auto match = added.globalMatch(QString::fromUtf8(out)); match.hasNext();)
        total += match.next().captured(1).toLongLong();
    return total;
}

// A copy to the server killed with kill -9 after `ms`, wherever it got to.
bool syncKilledAfter(const QString &local, const QString &server, int ms)
{
    // Started without waiting for it. qWait lets time pass while it runs, and kill() ends it with
    // SIGKILL on Unix, cutting off whatever it had not finished. Only a finish within ten seconds
    // is returned; the exit status is not looked at, so a copy that ended before the kill passes
    // too.
    QProcess killed;
    killed.start(QStringLiteral(QUENDAR_DECODE), {"--archive", local, "--archive-sync", server});
    QTest::qWait(ms);
    killed.kill();
    return killed.waitForFinished(10000);
}
}

void TestArchivePostgres::initTestCase()
{
    m_server = std::make_unique<PostgresServer>();
    // QSKIP in initTestCase skips every test of the class, with the server's reason as the
    // message.
    if (!m_server->available())
        QSKIP(qPrintable(m_server->reason()));
    m_log = m_dir.filePath("1-station.kss");
    // Beacon 1 at Day and beacon 2 twenty minutes later.
    QVERIFY(writeFile(m_log, textStampedLog(1, Day) + textStampedLog(2, Day + 20 * Minute)));
    m_export = m_dir.filePath("network.csv");
    QVERIFY(writeFile(m_export, exportRow(3, Day + 30 * Minute, "C") + exportRow(2, Day + 21 * Minute, "B")));
}

// Beacons firstBeacon on, one every 20 minutes, perFile to a file.
QString TestArchivePostgres::writeLogs(int files, int perFile, int firstBeacon, const QString &prefix)
{
    QStringList logs;
    for (int f = 0; f < files; ++f) {
        QByteArray bytes;
        for (int i = 0; i < perFile; ++i) {
            // n runs on across files, so the beacon numbers are contiguous: with 6 files of 800
            // from 2400, the first file holds 2400 to 3199 and the last 6400 to 7199.
            const int n = firstBeacon + f * perFile + i;
            // Each beacon gets its own binary stamp, so beacon n is stamped Day + n * 20 minutes
            // whatever file it is in.
            bytes += KissBytes::binaryStamp(quint64(Day + qint64(n) * 20 * Minute)) + KissBytes::framed(manyFrame(n));
        }
        // Two zero-padded digits keep the names in order up to 100 files.
        logs << m_dir.filePath(QStringLiteral("%1-%2.kss").arg(prefix).arg(f, 2, 10, QLatin1Char('0')));
        if (!writeFile(logs.last(), bytes))
            return QString();
    }
    return logs.join(QLatin1Char('\n'));
}

void TestArchivePostgres::import_asIntoSqlite_againAddsNothing()
{
    const QString server = m_server->createDatabase("same");
    QVERIFY(!server.isEmpty());
    const QString file = m_dir.filePath("same.sqlite");
    // The same two inputs go into the server and into a SQLite file. The first import adds beacons
    // 1 and 2 from the log and 3 from the export, where beacon 2 is already there; the second adds
    // nothing.
    for (const QString &archive : {server, file}) {
        const DecodeRun run = RunDecode({"--archive", archive, "--import", m_log, m_export});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(addedIn(run.out), 3);
        const DecodeRun again = RunDecode({"--archive", archive, "--import", m_log, m_export});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(addedIn(again.out), 0);
    }
    // Listings of the whole archive and of a span from 00:10 must be byte-identical between the
    // two stores; the non-empty check keeps two empty outputs from passing.
    for (const QStringList &span : {QStringList{}, QStringList{"--from", "2026-03-01T00:10"}}) {
        const DecodeRun fromServer = RunDecode(QStringList{"--archive", server} + span);
        QCOMPARE(fromServer.exitCode, 0);
        QVERIFY(!fromServer.out.isEmpty());
        QCOMPARE(fromServer.out, RunDecode(QStringList{"--archive", file} + span).out);
    }
    // Only beacon 2 gets station B from the export.
    QCOMPARE(m_server->psql("same", "SELECT count(*) FROM beacons WHERE stations = 'B'"), QStringLiteral("1"));
}

void TestArchivePostgres::newerArchive_refusedLeftAsItWas()
{
    const QString server = m_server->createDatabase("newer");
    QCOMPARE(RunDecode({"--archive", server, "--import", m_log}).exitCode, 0);
    // The stored schema version is raised directly in the database, not through the program.
    m_server->psql("newer", "UPDATE archive_meta SET value = '99' WHERE name = 'schema_version'");
    const DecodeRun run = RunDecode({"--archive", server, "--import", m_export});
    QCOMPARE(run.exitCode, 6);
    QVERIFY2(run.err.contains("newer version of this program (archive version 99"), run.err);
    // The address in the message has no password after the user name, unlike the address passed
    // in.
    QVERIFY2(run.err.startsWith("quendar-decode: postgresql://quendar@/newer?host="), run.err);
    // Still only the log's two beacons: the refused run added nothing from the export.
    QCOMPARE(m_server->psql("newer", "SELECT count(*) FROM beacons"), QStringLiteral("2"));
}

// Two stations import at once: half their beacons are the same.
void TestArchivePostgres::twoWritersAtOnce_nothingLostNothingTwice()
{
    const QString server = m_server->createDatabase("team");
    // The first set covers beacons 0 to 4799 and the second 2400 to 7199, so 2400 beacons are in
    // both and 7200 are distinct.
    const QStringList first = writeLogs(6, 800, 0, "first").split('\n');
    const QStringList second = writeLogs(6, 800, 2400, "second").split('\n');
    QProcess a;
    QProcess b;
    // Both start before either is waited for, so their imports overlap on the server.
    a.start(QStringLiteral(QUENDAR_DECODE), QStringList{"--archive", server, "--import"} + first);
    b.start(QStringLiteral(QUENDAR_DECODE), QStringList{"--archive", server, "--import"} + second);
    QVERIFY(a.waitForFinished(300000));
    QVERIFY(b.waitForFinished(300000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    const QByteArray outA = a.readAllStandardOutput();
    const QByteArray outB = b.readAllStandardOutput();
    // The shared 2400 beacons must be reported added once between the two runs: 4800 + 4800 - 2400
    // = 7200.
    QCOMPARE(addedIn(outA) + addedIn(outB), 7200);
    QCOMPARE(m_server->psql("team", "SELECT count(*) FROM beacons"), QStringLiteral("7200"));
    // No frame may occur in two rows.
    QCOMPARE(m_server->psql("team", "SELECT count(*) FROM (SELECT frame FROM beacons GROUP BY frame HAVING count(*) > 1) twice"),
             QStringLiteral("0"));
    // second.mid(3) drops the three files of the second set that repeat beacons 2400 to 4799, so
    // decoding these logs directly lists each of 0 to 7199 once.
    QCOMPARE(RunDecode({"--archive", server}).out, RunDecode(first + second.mid(3)).out);
}

void TestArchivePostgres::sync_copiesWhatTheServerLacks_killedThenAgain()
{
    const QString server = m_server->createDatabase("synced");
    const QString local = m_dir.filePath("station.sqlite");
    // Four files of 15000 beacons: 60000 in the local archive.
    const QStringList logs = writeLogs(4, 15000, 0, "sync").split('\n');
    QCOMPARE(RunDecode(QStringList{"--archive", local, "--import"} + logs).exitCode, 0);
    // The server holds some of them already, heard by another station.
    QCOMPARE(RunDecode({"--archive", server, "--import", logs.first()}).exitCode, 0);

    // Killed after 1.5 seconds, the copy may have sent any part of what the server lacked.
    QVERIFY(syncKilledAfter(local, server, 1500));

    const DecodeRun again = RunDecode({"--archive", local, "--archive-sync", server});
    QCOMPARE(again.exitCode, 0);
    // The output begins with the server's address, without its password.
    QVERIFY2(again.out.startsWith("postgresql://quendar@/synced?host="), again.out);
    // All 60000 are on the server: neither the first file's beacons nor those the killed run sent
    // were added again.
    QCOMPARE(m_server->psql("synced", "SELECT count(*) FROM beacons"), QStringLiteral("60000"));
    const DecodeRun twice = RunDecode({"--archive", local, "--archive-sync", server});
    QCOMPARE(twice.exitCode, 0);
    // A third run finds nothing left to send.
    QVERIFY2(twice.out.endsWith(": added 0, already there 0\n"), twice.out);
    // A ten-day span must read the same from both archives.
    QCOMPARE(RunDecode({"--archive", server, "--from", "2026-03-10", "--to", "2026-03-20"}).out,
             RunDecode({"--archive", local, "--from", "2026-03-10", "--to", "2026-03-20"}).out);
}

// The station's beacons are on the server; then the network's export names
// another station for each of them, and one more beacon. The next copy
// (killed, then again) brings the server every beacon's stations, adds the
// new beacon, and doubles nothing.
void TestArchivePostgres::sync_stationsAddedSince_sentAgain_killedThenAgain()
{
    constexpr int Count = 30000;
    const QString server = m_server->createDatabase("changed");
    const QString local = m_dir.filePath("changed.sqlite");
    // Beacons 200000 to 229999 in two files.
    const QStringList logs = writeLogs(2, Count / 2, 200000, "changed").split('\n');
    QCOMPARE(RunDecode(QStringList{"--archive", local, "--import"} + logs).exitCode, 0);
    QCOMPARE(RunDecode({"--archive", local, "--archive-sync", server}).exitCode, 0);
    // After the first copy every server row has empty stations, since the logs name none.
    QCOMPARE(m_server->psql("changed", "SELECT count(*) FROM beacons WHERE stations = ''"), QString::number(Count));

    QByteArray rows;
    // The export repeats each beacon with its frame and time and names station B; beacon 7 at Day
    // + 5 minutes is new.
    for (int n = 200000; n < 200000 + Count; ++n)
        rows += exportRow(manyFrame(n), Day + qint64(n) * 20 * Minute, "B");
    rows += exportRow(manyFrame(7), Day + 5 * Minute, "B");
    const QString network = m_dir.filePath("network-later.csv");
    QVERIFY(writeFile(network, rows));
    const DecodeRun imported = RunDecode({"--archive", local, "--import", network});
    QCOMPARE(imported.exitCode, 0);
    // The local archive now has 30001 beacons, each with station B.
    QVERIFY2(imported.out.endsWith(": added 1, already there 30000, skipped 0\n"), imported.out);

    // Killed 700 ms into the copy that has to update stations already on the server.
    QVERIFY(syncKilledAfter(local, server, 700));

    const DecodeRun again = RunDecode({"--archive", local, "--archive-sync", server});
    QCOMPARE(again.exitCode, 0);
    // 30001 rows: the new beacon added once.
    QCOMPARE(m_server->psql("changed", "SELECT count(*) FROM beacons"), QString::number(Count + 1));
    // Every row now names B, including those the killed run had not reached.
    QCOMPARE(m_server->psql("changed", "SELECT count(*) FROM beacons WHERE stations = 'B'"), QString::number(Count + 1));
    QCOMPARE(m_server->psql("changed", "SELECT count(*) FROM (SELECT frame FROM beacons GROUP BY frame HAVING count(*) > 1) twice"),
             QStringLiteral("0"));
    const DecodeRun twice = RunDecode({"--archive", local, "--archive-sync", server});
    QCOMPARE(twice.exitCode, 0);
    // A third run again reports nothing sent.
    QVERIFY2(twice.out.endsWith(": added 0, already there 0\n"), twice.out);
    // The summaries of both archives must match byte for byte.
    QCOMPARE(RunDecode({"--archive", server, "--summary"}).out, RunDecode({"--archive", local, "--summary"}).out);
}

void TestArchivePostgres::noServer_reasonAndServer()
{
    // An empty temporary directory as host: libpq reads a host starting with a slash as a socket
    // directory, and nothing listens there.
    QTemporaryDir empty;
    const QString url = QStringLiteral("postgresql://quendar@/none?host=%1").arg(empty.path());
    const DecodeRun run = RunDecode({"--archive", url, "--import", m_log});
    QCOMPARE(run.exitCode, 6);
    // The error names the address it was given.
    QVERIFY2(run.err.startsWith("quendar-decode: " + url.toUtf8() + ": "), run.err);
    // The wording comes from libpq, so either form is accepted.
    QVERIFY2(run.err.contains("No such file or directory") || run.err.contains("connect"), run.err);
}

void TestArchivePostgres::wrongPassword_reasonAndServerPasswordNotShown()
{
    QString url = m_server->createDatabase("locked");
    QVERIFY(!url.isEmpty());
    // The password in the address is swapped for a wrong one.
    url.replace(QString::fromLatin1(PostgresServer::Password), QStringLiteral("not-the-password"));
    const DecodeRun run = RunDecode({"--archive", url, "--import", m_log});
    QCOMPARE(run.exitCode, 6);
    QVERIFY2(run.err.startsWith("quendar-decode: postgresql://quendar@/locked?host="), run.err);
    QVERIFY2(run.err.contains("password authentication failed"), run.err);
    // The wrong password must not appear in the error.
    QVERIFY2(!run.err.contains("not-the-password"), run.err);
    // No beacons table was made: the failed connection wrote nothing.
    QCOMPARE(m_server->psql("locked", "SELECT count(*) FROM pg_tables WHERE tablename = 'beacons'"), QStringLiteral("0"));
}

// The user guide's way to keep the password off the command line: an
// address without it, and the password in the file PGPASSFILE names.
void TestArchivePostgres::passwordFromPgpassfile_addressWithoutIt()
{
    QString url = m_server->createDatabase("passfile");
    QVERIFY(!url.isEmpty());
    // Removes ":password" from the address, leaving the user name alone before "@".
    url.remove(QLatin1Char(':') + QString::fromLatin1(PostgresServer::Password));
    QVERIFY(!url.contains(QString::fromLatin1(PostgresServer::Password)));
    const QString passFile = m_dir.filePath("pgpass");
    // A pgpass line gives host, port, database, user and password separated by colons; "*" here
    // matches any host and port.
    QVERIFY(writeFile(passFile, "*:*:passfile:quendar:" + PostgresServer::Password.toByteArray() + '\n'));
    // libpq ignores a password file that group or others can read, so it is made owner-only.
    QVERIFY(QFile::setPermissions(passFile, QFile::ReadOwner | QFile::WriteOwner));

    // First a password file that does not exist: that run must fail, so the later success comes
    // from the file.
    qputenv("PGPASSFILE", QFile::encodeName(m_dir.filePath("no-such-pgpass")));
    const DecodeRun without = RunDecode({"--archive", url, "--import", m_log});
    QCOMPARE(without.exitCode, 6);
    qputenv("PGPASSFILE", QFile::encodeName(passFile));
    const DecodeRun run = RunDecode({"--archive", url, "--import", m_log});
    // Unset again so that later runs in other tests do not see it.
    qunsetenv("PGPASSFILE");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(addedIn(run.out), 2);
    QCOMPARE(m_server->psql("passfile", "SELECT count(*) FROM beacons"), QStringLiteral("2"));
}

void TestArchivePostgres::serverGoneMidImport_filesBeforeKeptWhole_againTheRest()
{
    // Eight files of 6000 beacons from beacon 100000.
    constexpr int PerFile = 6000;
    const QString server = m_server->createDatabase("gone");
    const QStringList logs = writeLogs(8, PerFile, 100000, "gone").split('\n');
    QProcess import;
    import.start(QStringLiteral(QUENDAR_DECODE), QStringList{"--archive", server, "--import"} + logs);
    QByteArray out;
    // Reads until the first full line, that is, until at least one file is reported imported.
    while (!out.contains('\n') && import.waitForReadyRead(60000))
        out += import.readAllStandardOutput();
    // The server is stopped under the running import.
    QVERIFY(m_server->stop());
    QVERIFY(import.waitForFinished(60000));
    out += import.readAllStandardOutput();
    const QByteArray err = import.readAllStandardError();
    // Started again before any check, so later steps and tests find it up.
    QVERIFY(m_server->start());
    // If every file was in before the stop, there is nothing left to test.
    if (import.exitCode() == 0)
        QSKIP("the import ended before the server went away");
    QCOMPARE(import.exitCode(), 3);
    // libpq and Qt say their own words on standard error too.
    const QByteArray said = "quendar-decode: postgresql://quendar@/gone?host=";
    // The program's line may follow messages from libpq and Qt, so it is looked for at the start
    // or after a newline.
    QVERIFY2(err.startsWith(said) || err.contains('\n' + said), err);
    QVERIFY2(err.contains(": not imported\n"), err);
    // Each stdout line reports one file. Files reported done are whole on the server and the
    // interrupted one left no rows; two lines, for example, mean 12000 rows.
    const int done = int(out.count('\n'));
    QCOMPARE(m_server->psql("gone", "SELECT count(*) FROM beacons"), QString::number(done * PerFile));

    const DecodeRun again = RunDecode(QStringList{"--archive", server, "--import"} + logs);
    QCOMPARE(again.exitCode, 0);
    // The rerun adds exactly the files that were missing.
    QCOMPARE(addedIn(again.out), (8 - done) * PerFile);
    QCOMPARE(m_server->psql("gone", "SELECT count(*) FROM beacons"), QString::number(8 * PerFile));
}

// The query as the user guide shows it, Grafana's bounds filled in.
void TestArchivePostgres::dashboardQueryOfTheGuide_sameRowsFromBoth()
{
    // The guide's first sql code block is read from the source tree.
    QFile guide(QStringLiteral(QUENDAR_SOURCE_DIR "/docs/user-guide.md"));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    const qsizetype start = text.indexOf(QLatin1String("```sql\n"));
    QVERIFY(start >= 0);
    // 7 is the length of the opening fence with its newline; end is the position of the closing
    // fence.
    const qsizetype end = text.indexOf(QLatin1String("```"), start + 7);
    // simplified() turns the block into one line with single spaces.
    QString query = text.mid(start + 7, end - start - 7).simplified();
    QVERIFY(query.contains("$__from"));
    // The bounds span Day to Day + 25 minutes, taking in beacons 1 and 2 of m_log but not beacon 3
    // at Day + 30 minutes.
    query.replace("$__from", QString::number(Day)).replace("$__to", QString::number(Day + 25 * Minute));

    const QString server = m_server->createDatabase("dashboard");
    const QString file = m_dir.filePath("dashboard.sqlite");
    for (const QString &archive : {server, file})
        QCOMPARE(RunDecode({"--archive", archive, "--import", m_log, m_export}).exitCode, 0);
    // Two rows, with times Day / 1000 and (Day + 20 minutes) / 1000, and the same second column.
    const QString expected = QStringLiteral("%1|4.5\n%2|4.5").arg(Day / 1000).arg((Day + 20 * Minute) / 1000);
    QCOMPARE(m_server->psql("dashboard", query), expected);
    QStringList rows;
    {
        // A named connection, opened inside a block so that db and the query are gone before
        // removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dashboard"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery sqlite(db);
        QVERIFY(sqlite.exec(query));
        while (sqlite.next())
            rows << sqlite.value(0).toString() + '|' + sqlite.value(1).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dashboard"));
    // SQLite must return the same rows, joined as psql's output is compared.
    QCOMPARE(rows.join('\n'), expected);
}

void TestArchivePostgres::serverTableLocked_signalEndsImportAndSyncWithinTwoSeconds_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<int>("signal");
    // An import straight to the server stopped by SIGINT, and a copy from a local archive stopped
    // by SIGTERM.
    QTest::addRow("--import, SIGINT") << false << int(SIGINT);
    QTest::addRow("--archive-sync, SIGTERM") << true << int(SIGTERM);
}

// Another writer holds the table: the program waits for the server, and a
// signal ends that at once with what was done said and status 0; the next
// run does the rest.
void TestArchivePostgres::serverTableLocked_signalEndsImportAndSyncWithinTwoSeconds()
{
    QFETCH(bool, sync);
    QFETCH(int, signal);
    // Each row gets a database of its own.
    const QString name = sync ? QStringLiteral("lockedsync") : QStringLiteral("lockedimport");
    const QString server = m_server->createDatabase(name);
    QVERIFY(!server.isEmpty());
    // The server starts with the export's two beacons.
    QCOMPARE(RunDecode({"--archive", server, "--import", m_export}).exitCode, 0);
    const QString local = m_dir.filePath(name + ".sqlite");
    // The local archive holds the log's beacons 1 and 2.
    QCOMPARE(RunDecode({"--archive", local, "--import", m_log}).exitCode, 0);
    // Either run would bring beacon 1 to the server, the only beacon it lacks.
    const QStringList arguments = sync ? QStringList{"--archive", local, "--archive-sync", server}
                                       : QStringList{"--archive", server, "--import", m_log};
    QProcess stopped;
    {
        // The test's own connection uses the address's host, user, password and database.
        const Result<ArchiveAddress> address = ParseArchiveAddress(server);
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "lock");
        db.setHostName(address->host);
        db.setUserName(address->user);
        db.setPassword(address->password);
        db.setDatabaseName(address->database);
        QVERIFY(db.open());
        QSqlQuery lock(db);
        QVERIFY(lock.exec("BEGIN"));
        // SHARE ROW EXCLUSIVE conflicts with the ROW EXCLUSIVE lock that inserts and updates take,
        // so other sessions' writes to beacons wait until the ROLLBACK, while reads go on.
        QVERIFY(lock.exec("LOCK TABLE beacons IN SHARE ROW EXCLUSIVE MODE"));
        stopped.start(QStringLiteral(QUENDAR_DECODE), arguments);
        QVERIFY(stopped.waitForStarted());
        QTest::qWait(1000);   // waiting for the lock by now
        QElapsedTimer stopping;
        stopping.start();
        ::kill(pid_t(stopped.processId()), signal);
        QVERIFY(stopped.waitForFinished(10000));
        QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
        // The lock is released only after the program has exited, so the program cannot have ended
        // by getting the lock.
        QVERIFY(lock.exec("ROLLBACK"));
    }
    // Called after the block, when db and lock have been destroyed.
    QSqlDatabase::removeDatabase("lock");
    QCOMPARE(stopped.exitStatus(), QProcess::NormalExit);
    // A stop by signal is a normal exit with status 0.
    QCOMPARE(stopped.exitCode(), 0);
    const QByteArray out = stopped.readAllStandardOutput();
    const QByteArray err = stopped.readAllStandardError();
    QVERIFY2(err.contains("quendar-decode: stopped"), err);
    // The copy still prints its summary line, with nothing counted; the import prints nothing.
    if (sync)
        QVERIFY2(out.endsWith(": added 0, already there 0\n"), out);
    else
        QCOMPARE(out, QByteArray());
    // Nothing was written: still the export's two beacons.
    QCOMPARE(m_server->psql(name, "SELECT count(*) FROM beacons"), QStringLiteral("2"));

    const DecodeRun again = RunDecode(arguments);
    QCOMPARE(again.exitCode, 0);
    // The same command, no longer blocked, adds beacon 1.
    QCOMPARE(m_server->psql(name, "SELECT count(*) FROM beacons"), QStringLiteral("3"));
}

QTEST_APPLESS_MAIN(TestArchivePostgres)
#include "tst_archive_postgres.moc"
