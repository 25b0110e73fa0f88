// The beacons in time order, kept apart when their time is not trusted, and
// the smallest and largest value of any run of them.
#include "decode_bytes.h"
#include "trend_log.h"

#include "beacon/beacon_store.h"
#include "session/decode_session.h"
#include "trend/min_max_pyramid.h"
#include "trend/trend_index.h"

#include <QTest>

#include <random>

class TestTrendIndex : public QObject
{
    Q_OBJECT

private slots:
    void pyramid_anyRun_matchesEveryByteScanned_data();
    void pyramid_anyRun_matchesEveryByteScanned();
    void pyramid_grownAtTheEnd_matchesEveryByteScanned();
    void pyramid_changedInTheMiddle_matchesEveryByteScanned();
    void beaconsOutOfOrder_sortedByTime_slotsKept();
    void untrustedTimes_keptApart_data();
    void untrustedTimes_keptApart();
    void newBeaconsInOrder_appended();
    void newBeaconOutOfOrder_orNewLoad_indexMadeAgain();
    void batchesOutOfOrder_sameAsTheIndexMadeAtOnce();
    void nearest_data();
    void nearest();
    void range_givesEngineeringValues();
};

namespace {
// The loop scans first..last-1. The lowAt < 0 and highAt < 0 tests take the first byte when
// nothing has been seen yet. Strict < and > then keep the earliest position on ties, which the
// pyramid must match. An empty run returns the range as constructed.
ByteRange BruteRange(const std::vector<unsigned char> &bytes, qsizetype first, qsizetype last)
{
    ByteRange range;
    for (qsizetype i = first; i < last; ++i) {
        if (range.lowAt < 0 || bytes[size_t(i)] < range.low) {
            range.low = bytes[size_t(i)];
            range.lowAt = i;
        }
        if (range.highAt < 0 || bytes[size_t(i)] > range.high) {
            range.high = bytes[size_t(i)];
            range.highAt = i;
        }
    }
    return range;
}

// Both ends are drawn from 0..n and sorted, so the tests cover empty runs (a == b) and whole runs.
// Positions are always compared, and values only when the run is not empty.
void CompareRuns(const MinMaxPyramid &pyramid, const std::vector<unsigned char> &bytes, std::mt19937 &random, int runs)
{
    const qsizetype n = qsizetype(bytes.size());
    for (int r = 0; r < runs; ++r) {
        qsizetype a = n ? qsizetype(random() % quint32(n + 1)) : 0;
        qsizetype b = n ? qsizetype(random() % quint32(n + 1)) : 0;
        if (a > b)
            std::swap(a, b);
        const ByteRange got = pyramid.range(a, b), want = BruteRange(bytes, a, b);
        QCOMPARE(got.lowAt, want.lowAt);
        QCOMPARE(got.highAt, want.highAt);
        if (want.lowAt >= 0) {
            QCOMPARE(got.low, want.low);
            QCOMPARE(got.high, want.high);
        }
    }
}

// Each call decodes one more log into the session, so its beacons are added after those already in
// the store.
void Load(DecodeSession &session, const std::vector<TimedBeacon> &beacons, int channel = 1)
{
    const QByteArray log = TrendLog(beacons, channel);
    DecodeKissBytes(session, log);
}
}

// The sizes sit on either side of 16 bytes, the size the row names call a block. Spreads of 2 and
// 1 make many equal bytes, which tests the earliest-position rule.
void TestTrendIndex::pyramid_anyRun_matchesEveryByteScanned_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("spread");   // bytes drawn from 0 to spread - 1
    QTest::addRow("empty") << 0 << 256;
    QTest::addRow("one byte") << 1 << 256;
    QTest::addRow("one short of a block") << 15 << 256;
    QTest::addRow("one block") << 16 << 256;
    QTest::addRow("a block and one") << 17 << 256;
    QTest::addRow("three levels") << 5000 << 256;
    QTest::addRow("many equal values") << 3000 << 2;
    QTest::addRow("all equal") << 700 << 1;
}

void TestTrendIndex::pyramid_anyRun_matchesEveryByteScanned()
{
    QFETCH(int, size);
    QFETCH(int, spread);
    // The seed comes from the row's own numbers, so each row draws the same bytes on every run.
    std::mt19937 random(quint32(size * 7 + spread));
    std::vector<unsigned char> bytes(size_t(size), 0);
    for (auto &b : bytes)
        b = (unsigned char)(random() % quint32(spread));
    MinMaxPyramid pyramid;
    // The pyramid is given the vector's address. The tests below change the vector in place and
    // then only tell the pyramid what changed, through extend or changedFrom.
    pyramid.reset(&bytes);
    CompareRuns(pyramid, bytes, random, 2000);
}

void TestTrendIndex::pyramid_grownAtTheEnd_matchesEveryByteScanned()
{
    std::mt19937 random(31);
    std::vector<unsigned char> bytes;
    MinMaxPyramid pyramid;
    pyramid.reset(&bytes);
    for (int step = 0; step < 60; ++step) {
        // added may be 0, so extend is also called when nothing was appended.
        const int added = int(random() % 300);
        for (int i = 0; i < added; ++i)
            bytes.push_back((unsigned char)(random() & 0xFF));
        pyramid.extend();
        CompareRuns(pyramid, bytes, random, 50);
    }
}

void TestTrendIndex::pyramid_changedInTheMiddle_matchesEveryByteScanned()
{
    std::mt19937 random(47);
    std::vector<unsigned char> bytes(6000);
    for (auto &b : bytes)
        b = (unsigned char)(random() & 0xFF);
    MinMaxPyramid pyramid;
    pyramid.reset(&bytes);
    for (int step = 0; step < 30; ++step) {
        const qsizetype first = qsizetype(random() % quint32(bytes.size()));
        for (size_t i = size_t(first); i < bytes.size(); ++i)
            bytes[i] = (unsigned char)(random() & 0xFF);
        bytes.resize(bytes.size() + random() % 100);
        // Every byte from first onward may differ, including up to 99 appended zeros.
        // changedFrom(first) must therefore redo all blocks from there to the new end.
        pyramid.changedFrom(first);
        CompareRuns(pyramid, bytes, random, 100);
    }
}

void TestTrendIndex::beaconsOutOfOrder_sortedByTime_slotsKept()
{
    DecodeSession session;
    const qint64 t = UtcMsecs(2024, 3, 2, 6);
    // Store slots count from 1 in load order. Sorting by time gives slot 2 (t), slot 4 (t), slot 3
    // and slot 1. At position 3, slot 1 holds byte 20.
    Load(session, {{t + 2000, 20}, {t, 0}, {t + 1000, 10}, {t, 1}});
    TrendIndex index;
    index.rebuild(session.beacons());
    QCOMPARE(index.size(), 4);
    const std::vector<qint64> times{t, t, t + 1000, t + 2000};
    QCOMPARE(index.times(), times);
    // Equal times keep the order of the store.
    QCOMPARE(index.slot(0), 2);
    QCOMPARE(index.slot(1), 4);
    QCOMPARE(index.slot(2), 3);
    QCOMPARE(index.slot(3), 1);
    QCOMPARE(index.value(1, 3), ChannelValue(1, 20));
}

void TestTrendIndex::untrustedTimes_keptApart_data()
{
    // An empty optional is a beacon with no time stamp. Times before 1980, at or after
    // LatestTrustedMsecs, or -1 (all bits set) are not drawn, while 31 December 9999 is drawn.
    QTest::addColumn<std::optional<qint64>>("msecs");
    QTest::addColumn<bool>("drawn");
    QTest::addRow("before any stamp") << std::optional<qint64>() << false;
    QTest::addRow("1970, a clock never set") << std::optional<qint64>(0) << false;
    QTest::addRow("1979") << std::optional<qint64>(UtcMsecs(1979, 12, 31, 23, 59, 59)) << false;
    QTest::addRow("1980") << std::optional<qint64>(UtcMsecs(1980, 1, 1)) << true;
    QTest::addRow("far in the future, year 9999") << std::optional<qint64>(UtcMsecs(9999, 12, 31)) << true;
    QTest::addRow("beyond year 9999") << std::optional<qint64>(LatestTrustedMsecs) << false;
    QTest::addRow("all 64 bits") << std::optional<qint64>(-1) << false;
}

void TestTrendIndex::untrustedTimes_keptApart()
{
    QFETCH(std::optional<qint64>, msecs);
    QFETCH(bool, drawn);
    DecodeSession session;
    Load(session, {{msecs, 1}});
    TrendIndex index;
    index.rebuild(session.beacons());
    // The store still holds the beacon. The index lists its slot 1 among the untimed ones instead
    // of placing it in time order.
    QCOMPARE(session.beacons().BeaconCount(), 1);
    QCOMPARE(index.size(), drawn ? 1 : 0);
    QCOMPARE(index.untimedSlots(), drawn ? std::vector<int>() : std::vector<int>{1});
}

void TestTrendIndex::newBeaconsInOrder_appended()
{
    DecodeSession session;
    const qint64 t = UtcMsecs(2024, 3, 2, 6);
    std::vector<TimedBeacon> beacons;
    // i * 37 wraps in unsigned char, so the bytes spread over 0..255 without being sorted; for
    // example, i = 7 gives 259 % 256 = 3.
    for (int i = 0; i < 100; ++i)
        beacons.push_back({t + i * 1000, (unsigned char)(i * 37)});
    Load(session, {beacons.begin(), beacons.begin() + 40});
    TrendIndex index;
    index.rebuild(session.beacons());
    // All 60 new beacons are later than the 40 already indexed, so update appends them. Slot i + 1
    // then sits at position i.
    Load(session, {beacons.begin() + 40, beacons.end()});
    index.update(session.beacons());
    QCOMPARE(index.size(), 100);
    QCOMPARE(index.storeCount(), 100);
    for (qsizetype i = 0; i < 100; ++i) {
        QCOMPARE(index.slot(i), int(i + 1));
        QCOMPARE(index.value(1, i), ChannelValue(1, (unsigned char)(i * 37)));
    }
    // The pyramid grew with them.
    unsigned char low = 255, high = 0;
    // Positions 30..89 match range(1, 30, 90), whose end is exclusive.
    for (int i = 30; i < 90; ++i) {
        low = std::min(low, (unsigned char)(i * 37));
        high = std::max(high, (unsigned char)(i * 37));
    }
    const ValueRange range = index.range(1, 30, 90);
    QCOMPARE(range.low, ChannelValue(1, low));
    QCOMPARE(range.high, ChannelValue(1, high));
}

void TestTrendIndex::newBeaconOutOfOrder_orNewLoad_indexMadeAgain()
{
    DecodeSession session;
    const qint64 t = UtcMsecs(2024, 3, 2, 6);
    Load(session, {{t + 5000, 5}, {t + 6000, 6}});
    TrendIndex index;
    index.rebuild(session.beacons());
    // This beacon is earlier than both indexed ones, so update cannot append. The new slot 3 must
    // come first, and the min/max data must follow the new order.
    Load(session, {{t + 1000, 1}});
    index.update(session.beacons());
    QCOMPARE(index.times(), (std::vector<qint64>{t + 1000, t + 5000, t + 6000}));
    QCOMPARE(index.slot(0), 3);
    QCOMPARE(index.value(1, 0), ChannelValue(1, 1));
    QCOMPARE(index.range(1, 0, 3).high, ChannelValue(1, 6));
    // lowAt is a position in time order. The smallest byte, 1, now sits at position 0.
    QCOMPARE(index.range(1, 0, 3).lowAt, 0);

    // A new load fills the store from slot 1 again, here with as many beacons.
    session.resetCount();
    // The store again holds three beacons, the same count as before, but with different contents.
    // The index must not be fooled by the unchanged count.
    Load(session, {{t, 9}, {t + 1, 8}, {t + 2, 7}});
    index.update(session.beacons());
    QCOMPARE(index.times(), (std::vector<qint64>{t, t + 1, t + 2}));
    QCOMPARE(index.value(1, 0), ChannelValue(1, 9));
}

void TestTrendIndex::batchesOutOfOrder_sameAsTheIndexMadeAtOnce()
{
    std::mt19937 random(5);
    DecodeSession session;
    TrendIndex grown;
    const qint64 t = UtcMsecs(2024, 1, 1);
    for (int batch = 0; batch < 12; ++batch) {
        std::vector<TimedBeacon> beacons;
        for (int i = 0; i < 150; ++i)
            beacons.push_back({t + qint64(random() % 100'000) * 1000, (unsigned char)(random() & 0xFF)});
        Load(session, beacons);
        if (batch == 0)
            grown.rebuild(session.beacons());
        else
            grown.update(session.beacons());
    }
    TrendIndex once;
    once.rebuild(session.beacons());
    QCOMPARE(grown.times(), once.times());
    for (qsizetype i = 0; i < once.size(); ++i)
        QCOMPARE(grown.slot(i), once.slot(i));
    for (int run = 0; run < 200; ++run) {
        // Twelve batches of 150 give 1800 beacons, so run ends go up to 1800.
        qsizetype a = qsizetype(random() % 1801), b = qsizetype(random() % 1801);
        if (a > b)
            std::swap(a, b);
        const ValueRange g = grown.range(1, a, b), o = once.range(1, a, b);
        QCOMPARE(g.lowAt, o.lowAt);
        QCOMPARE(g.highAt, o.highAt);
    }
}

void TestTrendIndex::nearest_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<qsizetype>("nearest");
    // Beacons at 1000, 2000, 2000, 5000.
    QTest::addRow("before the first") << qint64(0) << qsizetype(0);
    QTest::addRow("on the first") << qint64(1000) << qsizetype(0);
    // Both neighbours are 500 ms away, and the tie goes to position 0.
    QTest::addRow("halfway: the earlier") << qint64(1500) << qsizetype(0);
    // Position 1 and position 2 share 2000, and the earlier position is returned.
    QTest::addRow("two at one time: the first of them") << qint64(2100) << qsizetype(1);
    // 4000 is 1000 ms from 5000 but 2000 ms from 2000, so position 3 is chosen.
    QTest::addRow("nearer the later") << qint64(4000) << qsizetype(3);
    QTest::addRow("after the last") << qint64(9000) << qsizetype(3);
}

void TestTrendIndex::nearest()
{
    QFETCH(qint64, at);
    QFETCH(qsizetype, nearest);
    const qint64 t = UtcMsecs(2024, 1, 1);
    DecodeSession session;
    Load(session, {{t + 1000, 0}, {t + 2000, 0}, {t + 2000, 0}, {t + 5000, 0}});
    TrendIndex index;
    index.rebuild(session.beacons());
    QCOMPARE(index.nearest(t + at), nearest);
}

void TestTrendIndex::range_givesEngineeringValues()
{
    const qint64 t = UtcMsecs(2024, 1, 1);
    DecodeSession session;
    // The bytes 200, 3 and 90 are written on channel 2. The range reports them through
    // ChannelValue for channel 2, with positions in time order.
    Load(session, {{t, 200}, {t + 1, 3}, {t + 2, 90}}, 2);
    TrendIndex index;
    index.rebuild(session.beacons());
    const ValueRange range = index.range(2, 0, 3);
    QCOMPARE(range.low, ChannelValue(2, 3));
    QCOMPARE(range.high, ChannelValue(2, 200));
    QCOMPARE(range.lowAt, 1);
    QCOMPARE(range.highAt, 0);
    // An empty run, from 1 to 1, has no lowest value and reports position -1.
    QCOMPARE(index.range(2, 1, 1).lowAt, -1);
}

QTEST_APPLESS_MAIN(TestTrendIndex)
#include "tst_trend_index.moc"
