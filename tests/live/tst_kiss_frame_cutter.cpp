/*
 * Tests KissFrameCutter, which takes KISS bytes in pieces of any size and passes each finished
 * frame found between FEND (0xC0) bytes to a callback, with escapes left as they came. Each test
 * builds a Cut, whose callback collects the frames in order. The tests check four things: a stream
 * gives the same frames and drop count whether fed whole or byte by byte; bytes outside any frame
 * are never held; an overlong frame holds at most the limit; and restart discards a frame in hand.
 */
#include "kiss_frame_cutter.h"
#include "kiss_bytes.h"

#include <QTest>

using KissBytes::hex;

class TestKissFrameCutter : public QObject
{
    Q_OBJECT

private slots:
    void cutting_data();
    void cutting();
    void bytesWithoutFend_notKept();
    void overlongFrame_keepsAtMostTheLimit();
    void restart_forgetsFrameInHand();
};

namespace {
// The cutter's callback appends to this Cut's own list, so each test reads back exactly the frames
// its own cutter gave.
struct Cut
{
    QByteArrayList frames;
    KissFrameCutter cutter{[this](const char *frame, qsizetype length) { frames << QByteArray(frame, length); }};
};

constexpr qsizetype Max = KissFrameCutter::MaxFrameLength;
}

void TestKissFrameCutter::cutting_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<int>("dropped");

    // atLimit is Max bytes in all, a zero byte and then Max - 1 'a's. overLimit adds one 'b', so
    // it is Max + 1 bytes and one over.
    const QByteArray atLimit = QByteArray(1, '\0') + QByteArray(Max - 1, 'a');
    const QByteArray overLimit = atLimit + 'b';
    QTest::addRow("one frame") << hex("C0 00 11 22 C0") << QByteArrayList{hex("00 11 22")} << 0;
    QTest::addRow("shared FEND") << hex("C0 00 11 C0 00 22 C0") << QByteArrayList{hex("00 11"), hex("00 22")} << 0;
    QTest::addRow("FENDs in a row delimit nothing") << hex("C0 C0 C0 00 11 C0 C0") << QByteArrayList{hex("00 11")} << 0;
    QTest::addRow("escapes kept as they came") << hex("C0 00 DBDC DBDD DB 41 C0")
                                               << QByteArrayList{hex("00 DBDC DBDD DB 41")} << 0;
    QTest::addRow("bytes before the first FEND") << hex("11 22 C0 00 33 C0") << QByteArrayList{hex("00 33")} << 0;
    QTest::addRow("unfinished frame is not given") << hex("C0 00 11 C0 00 22") << QByteArrayList{hex("00 11")} << 0;
    QTest::addRow("frame at the limit") << '\xC0' + atLimit + '\xC0' << QByteArrayList{atLimit} << 0;
    // The overlong frame counts as one drop, and its closing FEND opens the next frame, so 00 11
    // still comes out.
    QTest::addRow("frame over the limit dropped, next kept")
        << '\xC0' + overLimit + '\xC0' + hex("00 11 C0") << QByteArrayList{hex("00 11")} << 1;
    QTest::addRow("two frames over the limit")
        << '\xC0' + overLimit + '\xC0' + overLimit + '\xC0' << QByteArrayList{} << 2;
}

// Whole, or one byte at a time: the same frames.
void TestKissFrameCutter::cutting()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArrayList, frames);
    QFETCH(int, dropped);

    Cut whole;
    whole.cutter.feed(stream.constData(), stream.size());
    QCOMPARE(whole.frames, frames);
    QCOMPARE(whole.cutter.droppedFrames(), dropped);

    Cut byByte;
    // Fed one byte at a time, every frame spans many feeds, so the cutter must carry its state
    // across calls.
    for (const char c : stream)
        byByte.cutter.feed(&c, 1);
    QCOMPARE(byByte.frames, frames);
    QCOMPARE(byByte.cutter.droppedFrames(), dropped);
}

void TestKissFrameCutter::bytesWithoutFend_notKept()
{
    Cut cut;
    // Eight blocks of 1 MiB with no FEND never open a frame, and the check runs after each block.
    const QByteArray noise(1 << 20, 'x');
    for (int i = 0; i < 8; ++i) {
        cut.cutter.feed(noise.constData(), noise.size());
        QCOMPARE(cut.cutter.bytesHeld(), 0);
    }
    QVERIFY(cut.frames.isEmpty());
}

// A frame that never ends holds no more than the limit, block after block.
void TestKissFrameCutter::overlongFrame_keepsAtMostTheLimit()
{
    Cut cut;
    // This lone FEND opens a frame that 1000 blocks of 4096 bytes never close. It is counted once
    // as dropped, not once per block.
    cut.cutter.feed("\xC0", 1);
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 1000; ++i) {
        cut.cutter.feed(block.constData(), block.size());
        QVERIFY(cut.cutter.bytesHeld() <= Max);
    }
    QCOMPARE(cut.cutter.droppedFrames(), 1);
    const QByteArray next = hex("C0 00 11 C0");
    cut.cutter.feed(next.constData(), next.size());
    QCOMPARE(cut.frames, QByteArrayList{hex("00 11")});
}

void TestKissFrameCutter::restart_forgetsFrameInHand()
{
    Cut cut;
    const QByteArray cutOff = hex("C0 00 11 22");
    cut.cutter.feed(cutOff.constData(), cutOff.size());
    // The unfinished 00 11 22 is thrown away and never reaches the callback.
    cut.cutter.restart();
    QCOMPARE(cut.cutter.bytesHeld(), 0);
    // After the break, bytes up to the first FEND belong to no frame.
    const QByteArray after = hex("33 C0 00 44 C0");
    cut.cutter.feed(after.constData(), after.size());
    QCOMPARE(cut.frames, QByteArrayList{hex("00 44")});
}

QTEST_APPLESS_MAIN(TestKissFrameCutter)
#include "tst_kiss_frame_cutter.moc"
