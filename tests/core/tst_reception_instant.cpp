/*
 * Tests how reception times become UTC milliseconds since the epoch. ReceptionMsecs reads texts in
 * ISO order, with a blank or T, and in German day.month.year order, and it refuses impossible
 * dates and other layouts. A decoded log gives each stored beacon the instant of the stamp before
 * it.
 */
#include "kiss_bytes.h"
#include "decode_bytes.h"

#include "beacon/reception_instant.h"
#include "session/decode_session.h"

#include <QTest>

// A reception time as an instant: read as UTC whatever zone the program runs
// in (the tests run in Asia/Tokyo).
class TestReceptionInstant : public QObject
{
    Q_OBJECT

private slots:
    void receptionText_readAsUtc_data();
    void receptionText_readAsUtc();
    void storedBeacon_instantOfItsStamp();
};

void TestReceptionInstant::receptionText_readAsUtc_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("msecs");   // -1: none
    QTest::addRow("ISO with a blank") << QByteArray("2017-06-21 12:00:00") << qint64(1498046400000);
    QTest::addRow("ISO with T") << QByteArray("2017-06-21T12:00:00") << qint64(1498046400000);
    QTest::addRow("German order") << QByteArray("21.06.2017 12:00:00") << qint64(1498046400000);
    QTest::addRow("the epoch") << QByteArray("1970-01-01 00:00:00") << qint64(0);
    QTest::addRow("leap day") << QByteArray("2024-02-29 23:59:59") << qint64(1709251199000);
    // Fields are checked against the calendar, so 29 February is refused in a year without a leap
    // day, and hour 24 and second 60 are out of range.
    QTest::addRow("no leap day in 2023") << QByteArray("2023-02-29 00:00:00") << qint64(-1);
    QTest::addRow("month 13") << QByteArray("2017-13-01 00:00:00") << qint64(-1);
    QTest::addRow("hour 24") << QByteArray("2017-06-21 24:00:00") << qint64(-1);
    QTest::addRow("second 60") << QByteArray("2017-06-21 12:00:60") << qint64(-1);
    QTest::addRow("a letter among the digits") << QByteArray("2017-06-2x 12:00:00") << qint64(-1);
    QTest::addRow("cut short") << QByteArray("2017-06-21 12:00") << qint64(-1);
    QTest::addRow("empty") << QByteArray() << qint64(-1);
    // Month before day with slashes is not one of the accepted layouts.
    QTest::addRow("day and month the other way") << QByteArray("06/21/2017 12:00:00") << qint64(-1);
}

void TestReceptionInstant::receptionText_readAsUtc()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, msecs);
    // value_or(-1) lets the refused texts compare against the -1 of their rows.
    QCOMPARE(ReceptionMsecs(text).value_or(-1), msecs);
}

// A binary stamp keeps its milliseconds; a text stamp is read to the second;
// a beacon before any stamp has no instant.
void TestReceptionInstant::storedBeacon_instantOfItsStamp()
{
    const QByteArray beacon = KissBytes::framed(KissBytes::beacon());
    DecodeSession session;
    // Each stamp applies to the beacons after it: beacon 1 comes before any stamp, and the
    // unreadable last stamp leaves beacon 5 with no instant rather than the previous one.
    const QByteArray log = beacon + KissBytes::binaryStamp(1687350896789) + beacon
                           + KissBytes::stamp("2017-06-21 12:00:05") + beacon + KissBytes::stamp("21.06.2017 12:00:06")
                           + beacon + KissBytes::stamp("2099 is no date") + beacon;
    DecodeKissBytes(session, log);
    const BeaconStore &store = session.beacons();
    QCOMPARE(store.BeaconCount(), 5);
    QCOMPARE(store.rxMsecs(1), std::nullopt);
    QCOMPARE(store.rxMsecs(2), std::optional<qint64>(1687350896789));
    QCOMPARE(store.rxMsecs(3), std::optional<qint64>(1498046405000));
    QCOMPARE(store.rxMsecs(4), std::optional<qint64>(1498046406000));
    QCOMPARE(store.rxMsecs(5), std::nullopt);
    // Beacons count from 1, and asking past the five stored gives no instant.
    QCOMPARE(store.rxMsecs(6), std::nullopt);
}

QTEST_APPLESS_MAIN(TestReceptionInstant)
#include "tst_reception_instant.moc"
