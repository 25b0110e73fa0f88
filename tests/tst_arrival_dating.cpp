/*
 * Tests ArrivalDating. For each KISS frame taken without its FENDs, it decides whether the
 * receiver must put an arrival stamp before that frame. A stamp frame, binary or text, dates the
 * frame after it, so that frame needs none. restart forgets a stamp seen before the break.
 * stampFrame turns a millisecond time into the text stamp of its second, and DecodeSession reads
 * that stamp back as a beacon's reception time.
 */
#include "arrival_dating.h"
#include "kiss_bytes.h"

#include "session/decode_session.h"

#include <QTest>

using KissBytes::hex;

class TestArrivalDating : public QObject
{
    Q_OBJECT

private slots:
    void needsArrivalStamp_data();
    void needsArrivalStamp();
    void restart_stampBeforeBreakDatesNothing();
    void stampFrame_isTextStampOfTheSecond();
};

namespace {
// A frame as it comes between its FENDs.
QByteArray inner(const QByteArray &framed)
{
    // Drops the first and last bytes, the FENDs that framed() puts around a frame.
    // needsArrivalStamp is handed frames without them.
    return framed.mid(1, framed.size() - 2);
}
}

void TestArrivalDating::needsArrivalStamp_data()
{
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<QList<bool>>("needed");

    const QByteArray beacon = inner(KissBytes::framed(KissBytes::beacon()));
    const QByteArray binary = inner(KissBytes::binaryStamp(1687350896789));
    const QByteArray text = inner(KissBytes::stamp("2017-06-21 12:00:00"));
    const QByteArray other = hex("00 4142");
    // Frames that are not stamps each need a stamp of their own: a beacon, and a frame of type 00
    // with bytes 41 42.
    QTest::addRow("TNC frames, each") << QByteArrayList{beacon, other, beacon} << QList<bool>{true, true, true};
    QTest::addRow("binary stamp dates the next frame only")
        << QByteArrayList{binary, beacon, beacon} << QList<bool>{false, false, true};
    QTest::addRow("text stamp from the stream") << QByteArrayList{text, beacon} << QList<bool>{false, false};
    QTest::addRow("stamps in a row") << QByteArrayList{binary, text, beacon} << QList<bool>{false, false, false};
    QTest::addRow("escaped binary stamp")
        << QByteArrayList{inner(KissBytes::binaryStamp(0x18AC0DB0000)), beacon} << QList<bool>{false, false};
    // A binary stamp whose time lies outside what the dating accepts counts as data, so it and the
    // beacon after it both need stamps.
    QTest::addRow("binary stamp out of range is data")
        << QByteArrayList{inner(KissBytes::binaryStamp(253402300800000)), beacon} << QList<bool>{true, true};
    // Puts "2017" into bytes 17 to 20 of the beacon, so a frame that merely holds year-like text
    // must not be taken for a text stamp.
    const QByteArray beaconWith2017 = KissBytes::beacon().left(17) + "2017" + KissBytes::beacon().mid(21);
    QTest::addRow("beacon holding 2017 is data")
        << QByteArrayList{inner(KissBytes::framed(beaconWith2017)), beacon} << QList<bool>{true, true};
}

void TestArrivalDating::needsArrivalStamp()
{
    QFETCH(QByteArrayList, frames);
    QFETCH(QList<bool>, needed);

    ArrivalDating dating;
    QList<bool> got;
    for (const QByteArray &frame : frames)
        got << dating.needsArrivalStamp(frame.constData(), frame.size());
    QCOMPARE(got, needed);
}

void TestArrivalDating::restart_stampBeforeBreakDatesNothing()
{
    ArrivalDating dating;
    const QByteArray binary = inner(KissBytes::binaryStamp(1687350896789));
    const QByteArray beacon = inner(KissBytes::framed(KissBytes::beacon()));
    QVERIFY(!dating.needsArrivalStamp(binary.constData(), binary.size()));
    // restart drops the pending stamp, so the next beacon is undated and needs one.
    dating.restart();
    QVERIFY(dating.needsArrivalStamp(beacon.constData(), beacon.size()));
}

// Decoded before a beacon, the frame gives it that second as its reception time.
void TestArrivalDating::stampFrame_isTextStampOfTheSecond()
{
    ArrivalDating dating;
    const QByteArray stamp = dating.stampFrame(1687350896789);
    QCOMPARE(stamp, KissBytes::stamp("2023-06-21 12:34:56"));
    // Milliseconds are dropped, not rounded: .789 and .999 both give 12:34:56, and .000 of the
    // next second gives 12:34:57.
    QCOMPARE(dating.stampFrame(1687350896999), stamp);
    QCOMPARE(dating.stampFrame(1687350897000), KissBytes::stamp("2023-06-21 12:34:57"));

    DecodeSession session;
    const QByteArray log = stamp + KissBytes::framed(KissBytes::beacon());
    session.DecodeKissBytes(log.constData(), log.size());
    QCOMPARE(session.beacons().rxTime(1), QStringLiteral("2023-06-21 12:34:56"));
}

QTEST_APPLESS_MAIN(TestArrivalDating)
#include "tst_arrival_dating.moc"
