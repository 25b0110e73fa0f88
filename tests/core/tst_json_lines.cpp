/*
 * Checks WriteJsonLines, which writes each beacon of a store as the line AppendBeaconJson makes
 * for it, followed by a newline. initTestCase decodes one log of 70000 beacons, with text stamps
 * spread among them, and the first two tests share that session. One test compares every line with
 * the object made for its slot alone; the other writes to devices that run out of room. The last
 * tests decode small logs of their own to check the port field and the OBC seconds.
 */
#include "beacon/beacon_format.h"
#include "export/json_lines.h"
#include "session/decode_session.h"

#include "decode_bytes.h"
#include "kiss_bytes.h"

#include <QBuffer>
#include <QTest>

// A listing of millions of lines is made in blocks on every core: the lines
// must come out whole and in slot order, as one beacon's object is made
// alone, and a failed write must end the listing.
class TestJsonLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manyBlocks_eachLineAsMadeAlone();
    void failedWrite_saysSoAndWritesInOrder();
    void port_isTheCommandBytesHighNibble_data();
    void port_isTheCommandBytesHighNibble();
    void obcSeconds_eachLineItsOwn();

private:
    DecodeSession m_session;
};

namespace {
// Takes the first `room` bytes, then refuses.
class FullDevice : public QBuffer
{
public:
    // Opens itself for writing, so a test can hand it straight to WriteJsonLines.
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        // A write larger than the room left is refused whole and nothing of it is stored, so the
        // buffer only ever holds complete writes that fit.
        if (size > m_room)
            return -1;
        m_room -= size;
        return QBuffer::writeData(data, size);
    }

private:
    qint64 m_room;
};
}

void TestJsonLines::initTestCase()
{
    // Several blocks of lines, with reception times and values that change.
    QByteArray log;
    // A stamp before every seventh beacon, with minutes and seconds taken from n, gives changing
    // reception times, while n % 251 cycles through the beacon values.
    for (int n = 0; n < 70000; ++n) {
        if (n % 7 == 0)
            log += KissBytes::stamp("2026-12-14 10:" + QByteArray::number(n / 60 % 60).rightJustified(2, '0') + ':'
                                    + QByteArray::number(n % 60).rightJustified(2, '0'));
        log += KissBytes::numberedBeacon(n % 251);
    }
    DecodeKissBytes(m_session, log);
    QCOMPARE(m_session.beacons().BeaconCount(), 70000);
}

void TestJsonLines::manyBlocks_eachLineAsMadeAlone()
{
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(WriteJsonLines(out, m_session.beacons()));
    const QByteArrayList lines = out.data().split('\n');
    // 70000 lines each ending in a newline split into 70001 pieces, the last one empty.
    QCOMPARE(lines.size(), 70001);
    QVERIFY(lines.last().isEmpty());
    for (int slot = 1; slot <= 70000; ++slot) {
        QByteArray alone;
        AppendBeaconJson(alone, m_session.beacons(), slot);
        // Slots count from 1, so slot n is compared with line n - 1; the first mismatch fails with
        // its slot and text.
        if (lines[slot - 1] != alone)
            QFAIL(qPrintable(QStringLiteral("line %1: %2").arg(slot).arg(QString::fromUtf8(lines[slot - 1]))));
    }
}

void TestJsonLines::failedWrite_saysSoAndWritesInOrder()
{
    QBuffer whole;
    QVERIFY(whole.open(QIODevice::WriteOnly));
    QVERIFY(WriteJsonLines(whole, m_session.beacons()));

    // Three cases: room for nothing, room for part of the listing, and room for all but its last
    // byte. Each must fail, stay within its room, and be a prefix of the full listing.
    for (const qint64 room : {qint64(0), qint64(5'000'000), whole.size() - 1}) {
        FullDevice out(room);
        QVERIFY(!WriteJsonLines(out, m_session.beacons()));
        QVERIFY(out.data().size() <= room);
        QVERIFY(whole.data().startsWith(out.data()));
    }
}

void TestJsonLines::port_isTheCommandBytesHighNibble_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("port");
    // These commands leave the low nibble zero, so the high nibble alone gives ports 0, 9, 10 and
    // 15.
    QTest::addRow("port 0") << 0x00 << QByteArray("0");
    QTest::addRow("port 9") << 0x90 << QByteArray("9");
    QTest::addRow("port 10") << 0xA0 << QByteArray("10");
    QTest::addRow("port 15") << 0xF0 << QByteArray("15");
}

void TestJsonLines::port_isTheCommandBytesHighNibble()
{
    QFETCH(int, command);
    QFETCH(QByteArray, port);
    DecodeSession session;
    DecodeKissBytes(session, KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 0, quint8(command))));
    QCOMPARE(session.beacons().BeaconCount(), 1);
    QByteArray line;
    AppendBeaconJson(line, session.beacons(), 1);
    // The port is expected as the last field of the object.
    QVERIFY2(line.endsWith(",\"port\":" + port + '}'), line.constData());
}

// Lines follow each other with digits kept from the line before: every
// line's number is its own, whatever the one before it was.
void TestJsonLines::obcSeconds_eachLineItsOwn()
{
    // Shorter numbers follow longer ones, e.g. 10001 after 551350000 and 5 after 4294967295, so
    // digits left over from the line before would show as a wrong number.
    const QList<quint32> seconds = {0, 9, 9999, 10000, 551361597, 551361598, 551350000, 10001, 4294967295, 5, 429496729};
    QByteArray log;
    for (const quint32 s : seconds) {
        QByteArray frame = KissBytes::beacon();
        for (int i = 0; i < 4; ++i)
            frame[BeaconFormat::ObcClockOffset + i] = char(s >> (24 - 8 * i) & 0xFF);
        log += KissBytes::framed(frame);
    }
    DecodeSession session;
    DecodeKissBytes(session, log);
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(WriteJsonLines(out, session.beacons()));
    const QByteArrayList lines = out.data().split('\n');
    QCOMPARE(lines.size(), seconds.size() + 1);
    for (qsizetype i = 0; i < seconds.size(); ++i)
        QVERIFY2(lines[i].contains(",\"obc_seconds\":" + QByteArray::number(seconds[i]) + ','), lines[i].constData());
}

QTEST_APPLESS_MAIN(TestJsonLines)
#include "tst_json_lines.moc"
