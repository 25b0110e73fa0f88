/*
 * Feeds KISS-framed beacon frames through DecodeKissBytes into a DecodeSession, then reads the
 * stored beacons back through beacons(). Records are numbered from 1. The tests check channel
 * values bit for bit, the address text built from the destination and source fields, and the OBC
 * clock as text and as ISO time. They also cover how resetCount reuses slots, capacity past a
 * thousand beacons, and what an unfilled slot returns.
 */
#include "text/date_text.h"
#include "session/decode_session.h"

#include "decode_bytes.h"
#include "kiss_bytes.h"

#include <QTest>

using KissBytes::hex;

class TestBeaconStore : public QObject
{
    Q_OBJECT

private slots:
    // The German locale makes date texts take day.month.year order, which the obcTime rows expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void channelValues_data();
    void channelValues();
    void addressText_data();
    void addressText();
    void obcTime_data();
    void obcTime();
    void countReset_overwritesFromSlotOne();
    void moreThanThousandBeacons_allKept();
    void neverFilledSlot_readsEmpty();
};

// Wraps one frame with KissBytes::framed and decodes it as a whole log, so each call adds at most
// one beacon to the session.
static void decode(DecodeSession &state, const QByteArray &frame)
{
    const QByteArray log = KissBytes::framed(frame);
    DecodeKissBytes(state, log);
}

// The eight channel bytes at offsets 36 to 43 all set to b.
static QByteArray beaconWithChannelBytes(unsigned char b)
{
    QByteArray frame = KissBytes::beacon();
    for (int offset = 36; offset <= 43; ++offset)
        frame[offset] = char(b);
    return frame;
}

void TestBeaconStore::channelValues_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QList<double>>("values");
    QTest::addRow("byte 0") << 0 << QList<double>{0, 3, -968.503937007874, 0, 0, -15, -15, -15};
    QTest::addRow("byte 123") << 123 << QList<double>{123, 9.15, 0, 3075, 3075, 15.75, 15.75, 15.75};
    QTest::addRow("byte 255") << 255 << QList<double>{255, 15.75, 1039.3700787401574, 6375, 6375, 48.75, 48.75, 48.75};
    // Multiplying before dividing would give -952.7559055118111.
    QTest::addRow("byte 2") << 2 << QList<double>{2, 3.1, -952.755905511811, 50, 50, -14.5, -14.5, -14.5};
}

void TestBeaconStore::channelValues()
{
    QFETCH(int, byte);
    QFETCH(QList<double>, values);
    DecodeSession state;
    decode(state, beaconWithChannelBytes(uchar(byte)));
    // Slot 1 is the first beacon decoded since the session began.
    const BeaconRecord record = state.beacons().record(1);
    // Bit for bit: QCOMPARE on doubles would allow a relative tolerance, and
    // the listing prints the last bit.
    for (int c = 0; c < ChannelCount; ++c)
        QCOMPARE(QByteArray::number(record.Values[c], 'g', 17), QByteArray::number(values[c], 'g', 17));
}

void TestBeaconStore::addressText_data()
{
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("text");
    QTest::addRow("padded call signs") << hex("86A240404040") << hex("9C6086829898") << "CQ     -> N0CALL";
    QTest::addRow("odd bytes round to even") << hex("41 43 45 47 FF 01") << hex("9C6086829898")
                                             << QString::fromLatin1("\x20\x22\x22\x24") + QChar(0x80) + QChar(0)
                                                    + " -> N0CALL";
}

void TestBeaconStore::addressText()
{
    QFETCH(QByteArray, destination);
    QFETCH(QByteArray, source);
    QFETCH(QString, text);
    QByteArray frame = KissBytes::beacon();
    // The destination occupies frame bytes 1 to 6 and the source bytes 8 to 13.
    frame.replace(1, 6, destination);
    frame.replace(8, 6, source);
    DecodeSession state;
    decode(state, frame);
    QCOMPARE(state.beacons().record(1).AddressText, text);
}

void TestBeaconStore::obcTime_data()
{
    QTest::addColumn<QByteArray>("clock");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    // At midnight the text gives the date alone, while the ISO form keeps the time.
    QTest::addRow("epoch: date alone") << hex("00000000") << "01.01.2000" << "2000-01-01T00:00:00";
    QTest::addRow("one day") << hex("00015180") << "02.01.2000" << "2000-01-02T00:00:00";
    QTest::addRow("2017") << hex("20DD1C40") << "21.06.2017 12:00:00" << "2017-06-21T12:00:00";
    // The clock is read unsigned: 80000000 continues one second after 7FFFFFFF instead of wrapping
    // back.
    QTest::addRow("largest signed") << hex("7FFFFFFF") << "19.01.2068 03:14:07" << "2068-01-19T03:14:07";
    QTest::addRow("2^31") << hex("80000000") << "19.01.2068 03:14:08" << "2068-01-19T03:14:08";
    QTest::addRow("largest unsigned") << hex("FFFFFFFF") << "07.02.2136 06:28:15" << "2136-02-07T06:28:15";
}

void TestBeaconStore::obcTime()
{
    QFETCH(QByteArray, clock);
    QFETCH(QString, text);
    QFETCH(QString, iso);
    QByteArray frame = KissBytes::beacon();
    // The OBC clock occupies the four frame bytes 30 to 33.
    frame.replace(30, 4, clock);
    DecodeSession state;
    decode(state, frame);
    QCOMPARE(state.beacons().record(1).ObcTime, text);
    QCOMPARE(IsoDateTimeText(*state.beacons().obcSeconds(1)), iso);
}

void TestBeaconStore::countReset_overwritesFromSlotOne()
{
    QByteArray longName = KissBytes::beacon();
    longName.replace(8, 6, hex("9C6086829898"));
    QByteArray shortName = KissBytes::beacon();
    shortName.replace(1, 6, hex("828240404040"));   // "AA    "

    DecodeSession state;
    // Two beacons fill slots 1 and 2. resetCount zeroes the count but keeps the stored records, so
    // the next beacon overwrites slot 1 only.
    decode(state, longName);
    decode(state, longName);
    state.resetCount();
    QCOMPARE(state.beacons().BeaconCount(), 0);
    decode(state, shortName);
    QCOMPARE(state.beacons().BeaconCount(), 1);
    QCOMPARE(state.beacons().record(1).AddressText, QStringLiteral("AA     -> N0CALL"));
    // The second slot keeps the first load's beacon.
    QCOMPARE(state.beacons().record(2).AddressText, QStringLiteral("CQ     -> N0CALL"));
}

void TestBeaconStore::moreThanThousandBeacons_allKept()
{
    QByteArray log;
    // Byte 39 is the fourth channel byte, so value(…, 3) follows it. The last beacon carries 1499
    // % 256 = 219, and 219 × 25 = 5475, as with byte 123 giving 3075.
    for (int i = 0; i < 1500; ++i)
        log += KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 39, uchar(i % 256)));
    DecodeSession state;
    DecodeKissBytes(state, log);
    QCOMPARE(state.beacons().BeaconCount(), 1500);
    QCOMPARE(state.beacons().value(1500, 3), 1499 % 256 * 25.0);
}

void TestBeaconStore::neverFilledSlot_readsEmpty()
{
    DecodeSession state;
    // A slot never written reads as zeros and empty texts rather than failing.
    const BeaconRecord record = state.beacons().record(1);
    QCOMPARE(record.Values[1], 0.0);
    QVERIFY(record.AddressText.isEmpty() && record.RxTime.isEmpty() && record.ObcTime.isEmpty());
}

QTEST_APPLESS_MAIN(TestBeaconStore)
#include "tst_beacon_store.moc"
