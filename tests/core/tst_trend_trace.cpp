// What a band draws: pieces of line between gaps, and each pixel column of a
// dense span from its smallest to its largest value.
#include "decode_bytes.h"
#include "trend_log.h"

#include "session/decode_session.h"
#include "trend/gap_pieces.h"
#include "trend/trend_index.h"
#include "trend/trend_trace.h"

#include <QTest>

#include <cmath>
#include <map>
#include <random>

using Times = std::vector<qint64>;
using Pieces = std::vector<TimePiece>;
// Registering these lets the data tables carry lists of times and of expected pieces.
Q_DECLARE_METATYPE(Times)
Q_DECLARE_METATYPE(Pieces)

class TestTrendTrace : public QObject
{
    Q_OBJECT

private slots:
    void gapPieces_data();
    void gapPieces();
    void medianSpacing_data();
    void medianSpacing();
    void denseSpan_eachColumnFromItsSmallestToItsLargest_data();
    void denseSpan_eachColumnFromItsSmallestToItsLargest();
    void sparseSpan_eachBeaconAPoint_gapsBreakTheLine();
    void lonePiece_drawnAsAPoint();
    void badInput_sensibleTrace_data();
    void badInput_sensibleTrace();
};

namespace {
// The function decodes the beacons as a log on one channel into a new session, and the caller owns
// the result.
std::unique_ptr<DecodeSession> Loaded(const std::vector<TimedBeacon> &beacons, int channel = 1)
{
    auto session = std::make_unique<DecodeSession>();
    const QByteArray log = TrendLog(beacons, channel);
    DecodeKissBytes(*session, log);
    return session;
}

// The line's pieces as runs of keys between NaN values.
int LinePieces(const TrendTrace &trace)
{
    // A NaN ends a run and the next number starts a new one; for example, values 1, 2, NaN, 3 give
    // 2.
    int pieces = 0;
    bool inPiece = false;
    for (const double v : trace.values) {
        if (std::isnan(v)) {
            inPiece = false;
        } else if (!inPiece) {
            inPiece = true;
            ++pieces;
        }
    }
    return pieces;
}
}

// Pieces are {first, last} positions, inclusive. A spacing equal to the threshold keeps beacons
// joined, and only a larger one splits them, as 10 and 11 show with threshold 10. With threshold
// 0, equal times stay one piece.
void TestTrendTrace::gapPieces_data()
{
    QTest::addColumn<Times>("times");
    QTest::addColumn<qint64>("threshold");
    QTest::addColumn<Pieces>("pieces");
    QTest::addRow("none") << Times{} << qint64(10) << Pieces{};
    QTest::addRow("one beacon: one piece") << Times{5} << qint64(10) << Pieces{{0, 0}};
    QTest::addRow("even spacing below: one piece") << Times{0, 10, 20, 30} << qint64(10) << Pieces{{0, 3}};
    QTest::addRow("spacing just above: each alone") << Times{0, 11, 22} << qint64(10) << Pieces{{0, 0}, {1, 1}, {2, 2}};
    QTest::addRow("two passes") << Times{0, 1, 2, 1000, 1001} << qint64(5) << Pieces{{0, 2}, {3, 4}};
    QTest::addRow("a lone beacon between passes") << Times{0, 1, 500, 1000, 1001} << qint64(5)
                                                  << Pieces{{0, 1}, {2, 2}, {3, 4}};
    QTest::addRow("all at one instant, threshold 0") << Times{7, 7, 7} << qint64(0) << Pieces{{0, 2}};
}

void TestTrendTrace::gapPieces()
{
    QFETCH(Times, times);
    QFETCH(qint64, threshold);
    QFETCH(Pieces, pieces);
    QCOMPARE(GapPieces(times, 0, qsizetype(times.size()), threshold), pieces);
}

// Zero spacings are left out, so no beacons, one beacon, or all beacons at one instant give 0. In
// the passes row, the spacings are 10, 10, 10, 9970, 10, 10, and the median is 10.
void TestTrendTrace::medianSpacing_data()
{
    QTest::addColumn<Times>("times");
    QTest::addColumn<qint64>("median");
    QTest::addRow("none") << Times{} << qint64(0);
    QTest::addRow("one") << Times{4} << qint64(0);
    QTest::addRow("all at one instant") << Times{4, 4, 4} << qint64(0);
    QTest::addRow("passes: the spacing within them") << Times{0, 10, 20, 30, 10000, 10010, 10020} << qint64(10);
    QTest::addRow("shared stamps leave out the zeros") << Times{0, 0, 0, 20, 20, 20, 40, 40} << qint64(20);
    // Of 299999 spacings, two in three are 10 and the rest 1000. The median must still come out as
    // 10 when only a sample of them is used.
    QTest::addRow("more spacings than sampled: two in three are 10") << [] {
        Times times{0};
        for (int i = 1; i < 300'000; ++i)
            times.push_back(times.back() + (i % 3 ? 10 : 1000));
        return times;
    }() << qint64(10);
}

void TestTrendTrace::medianSpacing()
{
    QFETCH(Times, times);
    QFETCH(qint64, median);
    QCOMPARE(MedianSpacing(times, 0, qsizetype(times.size())), median);
    // GapThreshold multiplies the median by DefaultGapFactor. A median of 10 ms must give a
    // threshold of 50 ms.
    QCOMPARE(GapThreshold(median, DefaultGapFactor), 5 * median);
}

void TestTrendTrace::denseSpan_eachColumnFromItsSmallestToItsLargest_data()
{
    QTest::addColumn<int>("beacons");
    QTest::addColumn<int>("columns");
    QTest::addColumn<quint32>("seed");
    QTest::addRow("10 a column") << 2000 << 200 << 1u;
    QTest::addRow("uneven spacing, 3 a column") << 900 << 300 << 2u;
    QTest::addRow("many a column") << 20000 << 97 << 3u;
    QTest::addRow("spikes") << 5000 << 640 << 4u;
}

void TestTrendTrace::denseSpan_eachColumnFromItsSmallestToItsLargest()
{
    QFETCH(int, beacons);
    QFETCH(int, columns);
    QFETCH(quint32, seed);
    std::mt19937 random(seed);
    const qint64 start = UtcMsecs(2024, 5, 1);
    std::vector<TimedBeacon> timed;
    qint64 t = start;
    for (int i = 0; i < beacons; ++i) {
        // Each step is 1..3000 ms, so times strictly rise and no two beacons share a stamp.
        t += 1 + random() % 3000;
        // Mostly quiet values with a rare spike.
        const unsigned char byte = random() % 50 == 0 ? (unsigned char)(random() & 0xFF) : (unsigned char)(100 + random() % 5);
        timed.push_back({t, byte});
    }
    const auto session = Loaded(timed);
    TrendIndex index;
    index.rebuild(session->beacons());
    // A span inside the beacons, so that some fall before and after it.
    const TimeSpan span{start + (t - start) / 10, start + (t - start) * 9 / 10};
    const TrendColumns spread = SpreadOverColumns(index, span, columns);
    // A threshold of a billion milliseconds exceeds every spacing here, so no gap breaks the line.
    // With this many beacons per column, the trace must be drawn per column.
    const TrendTrace trace = MakeTrendTrace(index, 1, spread, 1'000'000'000);
    QVERIFY(trace.perColumn);

    // The brute force: every beacon into its column by its own time.
    std::map<int, std::pair<double, double>> want;
    // The span counts both of its end milliseconds, hence length + 1. For example, a length of 999
    // over 10 columns gives 100 ms per column.
    const double width = double(span.length() + 1) / columns;
    for (const TimedBeacon &b : timed) {
        if (!span.contains(*b.msecs))
            continue;
        // The floor gives a first guess. The two loops then move the beacon so that column c holds
        // times from begin + ceil(c * width) up to, but not including, begin + ceil((c + 1) *
        // width). This absorbs floating-point error at the bounds.
        int c = int(double(*b.msecs - span.begin) / width);
        // The bounds are whole milliseconds, rounded up.
        while (c + 1 < columns && *b.msecs >= span.begin + qint64(std::ceil((c + 1) * width)))
            ++c;
        while (c > 0 && *b.msecs < span.begin + qint64(std::ceil(c * width)))
            --c;
        const double v = ChannelValue(1, b.byte);
        auto [at, fresh] = want.try_emplace(c, v, v);
        if (!fresh) {
            at->second.first = std::min(at->second.first, v);
            at->second.second = std::max(at->second.second, v);
        }
    }
    // What the trace holds at each column's key, leaving out the beacons
    // before and after the span, which come first and last.
    std::map<int, std::pair<double, double>> got;
    for (qsizetype k = 0; k < trace.keys.size(); ++k) {
        // Keys are in seconds, so multiplying by 1000 returns milliseconds. The test skips NaN
        // breaks and the beacons beyond either end that the trace adds.
        if (std::isnan(trace.values[k]) || !span.contains(qint64(trace.keys[k] * 1000)))
            continue;
        const int c = int(std::floor((trace.keys[k] * 1000 - double(span.begin)) / width));
        const double v = trace.values[k];
        auto [at, fresh] = got.try_emplace(c, v, v);
        if (!fresh) {
            at->second.first = std::min(at->second.first, v);
            at->second.second = std::max(at->second.second, v);
        }
    }
    // Equal sizes mean no column is drawn where no beacon falls.
    QCOMPARE(got.size(), want.size());
    for (const auto &[c, range] : want) {
        QVERIFY2(got.count(c), qPrintable(QStringLiteral("column %1 not drawn").arg(c)));
        QCOMPARE(got[c].first, range.first);
        QCOMPARE(got[c].second, range.second);
    }
}

void TestTrendTrace::sparseSpan_eachBeaconAPoint_gapsBreakTheLine()
{
    const qint64 t = UtcMsecs(2024, 5, 1);
    // Two passes of three beacons 10 s apart, an hour between them.
    const auto session = Loaded({{t, 1}, {t + 10'000, 2}, {t + 20'000, 3},
                                 {t + 3'600'000, 4}, {t + 3'610'000, 5}, {t + 3'620'000, 6}});
    TrendIndex index;
    index.rebuild(session->beacons());
    const TimeSpan span{t - 1000, t + 3'621'000};
    const TrendColumns spread = SpreadOverColumns(index, span, 800);
    // The spacings are 10 s, 10 s, 3580 s, 10 s and 10 s. Their median is 10 s, and five times
    // that is 50 s.
    const qint64 threshold = GapThreshold(MedianSpacing(index.times(), spread.first(), spread.last()), DefaultGapFactor);
    QCOMPARE(threshold, 50'000);
    const TrendTrace trace = MakeTrendTrace(index, 1, spread, threshold);
    // Six beacons over 800 columns are too few to draw per column, so each becomes a point.
    QVERIFY(!trace.perColumn);
    QCOMPARE(trace.pointKeys.size(), 6);
    // Point keys are seconds since the epoch, the same scale as the line keys.
    QCOMPARE(trace.pointKeys.front(), double(t) / 1000);
    QCOMPARE(trace.pointValues.back(), ChannelValue(1, 6));
    QCOMPARE(LinePieces(trace), 2);
}

void TestTrendTrace::lonePiece_drawnAsAPoint()
{
    const qint64 t = UtcMsecs(2024, 5, 1);
    std::vector<TimedBeacon> timed;
    for (int i = 0; i < 3000; ++i)
        timed.push_back({t + i * 1000, 10});
    // The gap from the 3000th beacon is about 7000 s, far above the 5000 ms threshold, so this
    // beacon forms a piece of its own.
    timed.push_back({t + 10'000'000, 200});   // alone, hours after the rest
    const auto session = Loaded(timed);
    TrendIndex index;
    index.rebuild(session->beacons());
    // 10,000,000 ms over 100 columns is 100 s a column, about 100 beacons each, which is dense
    // enough to draw per column.
    const TrendColumns spread = SpreadOverColumns(index, {t, t + 10'000'000}, 100);
    const TrendTrace trace = MakeTrendTrace(index, 1, spread, 5000);
    QVERIFY(trace.perColumn);
    // A one-beacon piece has no line to draw, so its value must be among the points.
    QVERIFY(trace.pointValues.contains(ChannelValue(1, 200)));
    QCOMPARE(LinePieces(trace), 2);
}

void TestTrendTrace::badInput_sensibleTrace_data()
{
    QTest::addColumn<std::vector<TimedBeacon>>("beacons");
    const qint64 t = UtcMsecs(2024, 5, 1);
    // Each row is data a trace must survive: no beacons, one beacon, one shared time, no trusted
    // time at all, a huge span, or values swinging between 0 and 255 every millisecond.
    QTest::addRow("empty store") << std::vector<TimedBeacon>{};
    QTest::addRow("one beacon") << std::vector<TimedBeacon>{{t, 7}};
    QTest::addRow("all at one second") << std::vector<TimedBeacon>(500, TimedBeacon{t, 9});
    QTest::addRow("only beacons without a time") << std::vector<TimedBeacon>(3, TimedBeacon{std::nullopt, 9});
    QTest::addRow("far in the future") << std::vector<TimedBeacon>{{t, 1}, {UtcMsecs(9999, 12, 31, 23, 59, 59), 2}};
    QTest::addRow("extreme values, alternating") << [&] {
        std::vector<TimedBeacon> b;
        for (int i = 0; i < 5000; ++i)
            b.push_back({t + i, (unsigned char)(i % 2 ? 255 : 0)});
        return b;
    }();
}

void TestTrendTrace::badInput_sensibleTrace()
{
    QFETCH(std::vector<TimedBeacon>, beacons);
    const auto session = Loaded(beacons);
    TrendIndex index;
    index.rebuild(session->beacons());
    // Clamping the whole-store span must still give at least MinimumSpanMsecs. It must hold every
    // indexed beacon and start no more than one span length before EarliestTrustedMsecs, even when
    // the index is empty.
    const TimeSpan span = Clamped(SpanOfAll(index), index);
    QVERIFY(span.length() >= MinimumSpanMsecs);
    QVERIFY(span.begin >= EarliestTrustedMsecs - span.length());
    for (qsizetype i = 0; i < index.size(); ++i)
        QVERIFY(span.contains(index.msecs(i)));
    const TrendColumns spread = SpreadOverColumns(index, span, 600);
    // With one beacon or all at one time the median is 0, so the threshold is 0 as well.
    const qint64 threshold = GapThreshold(MedianSpacing(index.times(), spread.first(), spread.last()), DefaultGapFactor);
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const TrendTrace trace = MakeTrendTrace(index, channel, spread, threshold);
        QCOMPARE(trace.keys.size(), trace.values.size());
        // Whatever the number of beacons, the keys stay within three a column plus six, which is
        // 1806 for 600 columns.
        QVERIFY(trace.keys.size() <= 3 * 600 + 6);
        // Something shows wherever a beacon is.
        QCOMPARE(trace.keys.isEmpty() && trace.pointKeys.isEmpty(), index.isEmpty());
        const ValueAxis axis = ValueAxisFor(index, channel, spread);
        QVERIFY(std::isfinite(axis.low) && std::isfinite(axis.high));
        // The axis must have some height even when every value is equal, and every drawn value
        // must lie inside it.
        QVERIFY(axis.low < axis.high);
        for (const double v : trace.values)
            QVERIFY(std::isnan(v) || (v >= axis.low && v <= axis.high));
    }
}

QTEST_APPLESS_MAIN(TestTrendTrace)
#include "tst_trend_trace.moc"
