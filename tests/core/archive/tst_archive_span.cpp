/*
 * Checks three archive helpers against a fixed clock. ReadSpanBound turns absolute or
 * backward-relative text into milliseconds. ParseArchiveAddress splits a file path or PostgreSQL
 * URL into its parts and a form fit to show. LastPassStart finds where the last run of closely
 * spaced beacons begins. Each helper gets a data-driven QTest pair: rows in the _data slot, checks
 * in the slot of the same name.
 */
#include "archive/archive_address.h"
#include "archive/archived_beacon.h"
#include "archive/archive_span.h"

#include <QTest>

class TestArchiveSpan : public QObject
{
    Q_OBJECT

private slots:
    void bound_data();
    void bound();
    void address_data();
    void address();
    void lastPass_data();
    void lastPass();
};

namespace {
// Relative bounds are counted back from this instant, which is the day value below plus twelve
// hours, so "-12h" lands exactly on that day value.
constexpr qint64 Now = 1772323200000 + 12 * 3600 * 1000;   // 2026-03-01 12:00 UTC
}

void TestArchiveSpan::bound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("msecs");   // -1: refused

    // Absolute rows without a time resolve to this value, and the times within that day are
    // offsets from it.
    const qint64 day = 1772323200000;
    QTest::addRow("a date is its midnight UTC") << "2026-03-01" << day;
    QTest::addRow("date and minute") << "2026-03-01T12:00" << Now;
    QTest::addRow("date and second, with a blank") << "2026-03-01 12:00:01" << Now + 1000;
    // Day and week rows multiply in 64 bits (the LL suffix), since seven days in milliseconds is
    // past the range of int.
    QTest::addRow("seven days back") << "-7d" << Now - 7 * 24 * 3600 * 1000LL;
    QTest::addRow("hours back") << "-12h" << day;
    QTest::addRow("minutes back") << "-30m" << Now - 30 * 60 * 1000;
    QTest::addRow("weeks back") << "-2w" << Now - 14 * 24 * 3600 * 1000LL;
    QTest::addRow("no such day") << "2026-02-30" << qint64(-1);
    QTest::addRow("unknown unit") << "-7y" << qint64(-1);
    // A count without a leading minus is refused: only backward offsets are read.
    QTest::addRow("forward") << "7d" << qint64(-1);
    // Any trailing text after a complete time is refused rather than ignored.
    QTest::addRow("text after the time") << "2026-03-01T12:00Z" << qint64(-1);
    QTest::addRow("empty") << "" << qint64(-1);
}

void TestArchiveSpan::bound()
{
    QFETCH(QString, text);
    QFETCH(qint64, msecs);

    // Now is passed in, not read from the clock, which keeps every relative row exact.
    const Result<qint64> bound = ReadSpanBound(text, Now);
    QCOMPARE(bound.ok(), msecs >= 0);
    // On refusal, the failure text must begin with the input itself followed by " is no time".
    if (msecs >= 0)
        QCOMPARE(*bound, msecs);
    else
        QVERIFY(FailureText(bound.failure()).startsWith(text + " is no time"));
}

void TestArchiveSpan::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("shown");   // empty: refused

    QTest::addRow("a file") << "/data/archive.sqlite" << false << "" << "" << "" << "/data/archive.sqlite";
    QTest::addRow("a server") << "postgresql://station@db.example.org:5433/quendar" << true << "db.example.org"
                              << "station" << "quendar" << "postgresql://station@db.example.org:5433/quendar";
    // The password is dropped from the shown form, while host, user and database are still parsed
    // out of the URL.
    QTest::addRow("the password is never shown") << "postgres://station:secret@db/quendar" << true << "db"
                                                  << "station" << "quendar" << "postgresql://station@db/quendar";
    // With no host before the path, the host query parameter supplies a socket folder, and the
    // shown form keeps the query.
    QTest::addRow("a Unix socket") << "postgresql://me@/q?host=/tmp/pg" << true << "/tmp/pg" << "me" << "q"
                                   << "postgresql://me@/q?host=/tmp/pg";
    // A URL without a database path is refused; refused rows leave the other columns empty.
    QTest::addRow("no database") << "postgresql://me@db" << true << "" << "" << "" << "";
}

void TestArchiveSpan::address()
{
    QFETCH(QString, text);
    QFETCH(bool, postgres);
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(QString, shown);

    const Result<ArchiveAddress> address = ParseArchiveAddress(text);
    QCOMPARE(address.ok(), !shown.isEmpty());
    // Refused addresses stop here, since they have no parts to compare.
    if (!address)
        return;
    QCOMPARE(address->postgres, postgres);
    QCOMPARE(address->host, host);
    QCOMPARE(address->user, user);
    QCOMPARE(address->database, database);
    QCOMPARE(address->displayName(), shown);
}

void TestArchiveSpan::lastPass_data()
{
    QTest::addColumn<QList<int>>("minutes");   // of the beacons, in time order
    QTest::addColumn<int>("start");

    QTest::addRow("one beacon") << QList<int>{5} << 5;
    QTest::addRow("one pass") << QList<int>{0, 1, 2, 10} << 0;
    QTest::addRow("two passes, 90 minutes apart") << QList<int>{0, 1, 2, 92, 93, 99} << 92;
    QTest::addRow("a gap of 19 minutes is one pass") << QList<int>{0, 19, 38} << 0;
    // A gap of 19 minutes keeps one pass, while a gap of 20 splits it. In 0, 1, 21, 22 the
    // 20-minute step from 1 to 21 makes 21 the start of the last pass.
    QTest::addRow("a gap of 20 minutes ends it") << QList<int>{0, 1, 21, 22} << 21;
}

void TestArchiveSpan::lastPass()
{
    QFETCH(QList<int>, minutes);
    QFETCH(int, start);

    // Only rxMsecs is set on each beacon and the rest stay default, so reception times are all
    // that differ between them.
    std::vector<ArchivedBeacon> beacons;
    for (const int minute : minutes) {
        beacons.emplace_back();
        beacons.back().rxMsecs = Now + minute * 60000LL;
    }
    QCOMPARE(LastPassStart(beacons), Now + start * 60000LL);
}

QTEST_APPLESS_MAIN(TestArchiveSpan)
#include "tst_archive_span.moc"
