// The time axis: ticks on round instants of UTC with labels as fine as the
// zoom, and the span shown as the user zooms, moves and picks presets.
#include "decode_bytes.h"
#include "trend_log.h"

#include "session/decode_session.h"
#include "trend/time_span.h"
#include "trend/time_ticks.h"
#include "trend/trend_index.h"

#include <QTest>

// Registering TickUnit and TimeSpan lets QTest data tables hold them as columns and QFETCH read
// them back.
Q_DECLARE_METATYPE(TickUnit)
Q_DECLARE_METATYPE(TimeSpan)

class TestTimeAxis : public QObject
{
    Q_OBJECT

private slots:
    void ticks_followTheZoom_data();
    void ticks_followTheZoom();
    void ticks_neverMoreThanAsked_data();
    void ticks_neverMoreThanAsked();
    void labels_inTheLocalesDigits();
    void labels_dateOnlyWhereItChanges();
    void zoomedAndPanned_data();
    void zoomedAndPanned();
    void clamped_keepsBeaconsInView_data();
    void clamped_keepsBeaconsInView();
    void presets();
};

// Each row is a span in UTC milliseconds from UtcMsecs, with the unit and step MakeTimeTicks must
// pick for about eight ticks, and the first label in the C locale. The first labels show that
// ticks fall on multiples of the step counted from the start of the next larger unit. For example,
// "a year" with a two-month step gives January, March and so on, so the first tick at or after 10
// January is 1 March. "a month" with a five-day step gives days 1, 6, 11, so its first tick is 6
// March.
void TestTimeAxis::ticks_followTheZoom_data()
{
    QTest::addColumn<qint64>("begin");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<TickUnit>("unit");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("firstLabel");
    // The 2017 tick on 1 January lies before 21 June, so the first tick inside the span is 2018. A
    // year label has a single line.
    QTest::addRow("a mission of years") << UtcMsecs(2017, 6, 21) << UtcMsecs(2025, 11, 30) << TickUnit::Year << 1
                                        << QStringLiteral("2018");
    QTest::addRow("a year") << UtcMsecs(2024, 1, 10) << UtcMsecs(2024, 12, 20) << TickUnit::Month << 2
                            << QStringLiteral("Mar\n2024");
    QTest::addRow("a month") << UtcMsecs(2024, 3, 3) << UtcMsecs(2024, 4, 2) << TickUnit::Day << 5
                             << QStringLiteral("6 Mar\n2024");
    QTest::addRow("a day") << UtcMsecs(2024, 3, 2) << UtcMsecs(2024, 3, 3) << TickUnit::Hour << 6
                           << QStringLiteral("00:00\n2 Mar 2024");
    QTest::addRow("a pass") << UtcMsecs(2024, 3, 2, 6, 1, 30) << UtcMsecs(2024, 3, 2, 6, 13) << TickUnit::Minute << 2
                            << QStringLiteral("06:02\n2 Mar 2024");
    QTest::addRow("seconds") << UtcMsecs(2024, 3, 2, 6, 0, 1) << UtcMsecs(2024, 3, 2, 6, 0, 11) << TickUnit::Second << 2
                             << QStringLiteral("06:00:02\n2 Mar 2024");
    // Four hours across midnight of the new year: one-hour ticks, and the date line appears again
    // where the day changes.
    QTest::addRow("across new year") << UtcMsecs(2024, 12, 31, 22) << UtcMsecs(2025, 1, 1, 2) << TickUnit::Hour << 1
                                     << QStringLiteral("22:00\n31 Dec 2024");
}

void TestTimeAxis::ticks_followTheZoom()
{
    QFETCH(qint64, begin);
    QFETCH(qint64, end);
    QFETCH(TickUnit, unit);
    QFETCH(int, step);
    QFETCH(QString, firstLabel);
    // The third argument is the wanted tick count. The checks below must hold for every row: at
    // least two ticks, in ascending order, and none outside begin..end.
    const TimeTicks ticks = MakeTimeTicks(begin, end, 8);
    QCOMPARE(ticks.unit, unit);
    QCOMPARE(ticks.step, step);
    QVERIFY(ticks.ticks.size() >= 2);
    QVERIFY(std::is_sorted(ticks.ticks.begin(), ticks.ticks.end()));
    QVERIFY(ticks.ticks.front() >= begin && ticks.ticks.back() <= end);
    // The C locale fixes English month names and ASCII digits, so the expected texts do not depend
    // on the machine's locale.
    const QStringList labels = TimeTickLabels(ticks, QLocale::c());
    QCOMPARE(labels.size(), qsizetype(ticks.ticks.size()));
    QCOMPARE(labels.front(), firstLabel);
    // The second line only where it changes.
    for (qsizetype i = 1; i < labels.size(); ++i) {
        // section(..., 1) keeps all text after the first newline, which is the date line. An empty
        // result means the label was left without one.
        const QString before = labels[i - 1].section(QLatin1Char('\n'), 1), now = labels[i].section(QLatin1Char('\n'), 1);
        QVERIFY(now.isEmpty() || now != before);
    }
}

// The lengths run from ten seconds to the whole trusted range. The test shifts each span's start
// 12345 ms off EarliestTrustedMsecs, so the begin is not on a round instant.
void TestTimeAxis::ticks_neverMoreThanAsked_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addRow("10 s") << qint64(10'000);
    QTest::addRow("7 minutes") << qint64(420'000);
    QTest::addRow("29 days") << qint64(29 * 86'400'000LL);
    QTest::addRow("13 months") << qint64(395 * 86'400'000LL);
    QTest::addRow("every trusted year") << LatestTrustedMsecs - EarliestTrustedMsecs;
}

void TestTimeAxis::ticks_neverMoreThanAsked()
{
    QFETCH(qint64, length);
    for (const int asked : {2, 5, 9, 14}) {
        const TimeTicks ticks = MakeTimeTicks(EarliestTrustedMsecs + 12345, EarliestTrustedMsecs + 12345 + length, asked);
        // The bound allows one tick more than asked; for example, asking for 2 accepts 3. Every
        // length must still give at least one tick.
        QVERIFY2(int(ticks.ticks.size()) <= asked + 1, qPrintable(QString::number(ticks.ticks.size())));
        QVERIFY(!ticks.ticks.empty());
    }
}

void TestTimeAxis::labels_inTheLocalesDigits()
{
    // Egyptian Arabic writes Arabic-Indic digits, so a seconds label for 06:05:09 must start with
    // those digits in the same hh:mm:ss order.
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QString label = TimeTickLabel(UtcMsecs(2024, 3, 2, 6, 5, 9), TickUnit::Second, arabic);
    QVERIFY(label.startsWith(QString::fromUtf8("٠٦:٠٥:٠٩")));
    // TrendTimeText does not add a second line. With the C locale it gives the date and time as
    // yyyy-MM-dd hh:mm:ss followed by " UTC".
    QCOMPARE(TrendTimeText(UtcMsecs(2024, 3, 2, 6, 5, 9), QLocale::c()), QStringLiteral("2024-03-02 06:05:09 UTC"));
}

void TestTimeAxis::labels_dateOnlyWhereItChanges()
{
    // Hourly ticks from 22:00 to 02:00 inclusive give five labels. Only the first tick and the
    // midnight tick carry a date.
    const TimeTicks ticks = MakeTimeTicks(UtcMsecs(2024, 12, 31, 22), UtcMsecs(2025, 1, 1, 2), 8);
    QCOMPARE(TimeTickLabels(ticks, QLocale::c()),
             (QStringList{QStringLiteral("22:00\n31 Dec 2024"), QStringLiteral("23:00"), QStringLiteral("00:00\n1 Jan 2025"),
                          QStringLiteral("01:00"), QStringLiteral("02:00")}));
    // 1 October lies before the 15 October start, so the first month tick is November. The year
    // shows only on the first tick and on January.
    const TimeTicks months = MakeTimeTicks(UtcMsecs(2024, 10, 15), UtcMsecs(2025, 3, 15), 8);
    QCOMPARE(TimeTickLabels(months, QLocale::c()),
             (QStringList{QStringLiteral("Nov\n2024"), QStringLiteral("Dec"), QStringLiteral("Jan\n2025"), QStringLiteral("Feb"),
                          QStringLiteral("Mar")}));
}

// Each row zooms the span 1000..2000 about the anchor, then pans by a fraction of its length. For
// example, zooming by 2 about 1200 gives 1200 - 200 * 2 = 800 and 1200 + 800 * 2 = 2800. Panning
// by 0.1 moves the span by 100 ms, and panning by -0.5 moves it back by 500 ms. A factor of 1
// leaves the span as it was, so those rows test the pan alone.
void TestTimeAxis::zoomedAndPanned_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("anchor");
    QTest::addColumn<double>("pan");
    QTest::addColumn<qint64>("begin");
    QTest::addColumn<qint64>("end");
    // From 1000 to 2000.
    QTest::addRow("zoom in about the middle") << 0.5 << qint64(1500) << 0.0 << qint64(1250) << qint64(1750);
    QTest::addRow("zoom in about the start: it stays") << 0.5 << qint64(1000) << 0.0 << qint64(1000) << qint64(1500);
    QTest::addRow("zoom out about a point") << 2.0 << qint64(1200) << 0.0 << qint64(800) << qint64(2800);
    QTest::addRow("pan later") << 1.0 << qint64(0) << 0.1 << qint64(1100) << qint64(2100);
    QTest::addRow("pan earlier") << 1.0 << qint64(0) << -0.5 << qint64(500) << qint64(1500);
}

void TestTimeAxis::zoomedAndPanned()
{
    QFETCH(double, factor);
    QFETCH(qint64, anchor);
    QFETCH(double, pan);
    QFETCH(qint64, begin);
    QFETCH(qint64, end);
    const TimeSpan moved = Panned(Zoomed({1000, 2000}, factor, anchor), pan);
    QCOMPARE(moved, (TimeSpan{begin, end}));
}

void TestTimeAxis::clamped_keepsBeaconsInView_data()
{
    QTest::addColumn<TimeSpan>("asked");
    QTest::addColumn<TimeSpan>("shown");
    // The index built below holds two beacons, one at a and one at b.
    const qint64 a = UtcMsecs(2024, 1, 1), b = UtcMsecs(2024, 2, 1);
    QTest::addRow("inside: kept") << TimeSpan{a, a + 60'000} << TimeSpan{a, a + 60'000};
    // The span 1000..1002 has its middle at 1001, so the ten-second minimum is laid out as 5000 ms
    // on each side of that point.
    QTest::addRow("narrower than 10 s: widened about its middle") << TimeSpan{a + 1000, a + 1002}
                                                                   << TimeSpan{a + 1001 - 5000, a + 1001 + 5000};
    // A 60 s span wholly after the last beacon is moved, not shrunk: it keeps its length and is
    // centred on b.
    QTest::addRow("moved away after the last: its middle stays on it") << TimeSpan{b + 1'000'000, b + 1'060'000}
                                                                        << TimeSpan{b - 30'000, b + 30'000};
    QTest::addRow("moved away before the first") << TimeSpan{a - 1'000'000, a - 940'000} << TimeSpan{a - 30'000, a + 30'000};
}

void TestTimeAxis::clamped_keepsBeaconsInView()
{
    QFETCH(TimeSpan, asked);
    QFETCH(TimeSpan, shown);
    DecodeSession session;
    // The pairs are {time, byte}, and the final argument is the channel the bytes are written to.
    const QByteArray log = TrendLog({{UtcMsecs(2024, 1, 1), 1}, {UtcMsecs(2024, 2, 1), 2}}, 1);
    DecodeKissBytes(session, log);
    TrendIndex index;
    index.rebuild(session.beacons());
    QCOMPARE(Clamped(asked, index), shown);
}

void TestTimeAxis::presets()
{
    DecodeSession session;
    const qint64 day = UtcMsecs(2024, 3, 1);
    // Three passes a day for ten days, 60 beacons 10 s apart each.
    const QByteArray log = TrendLog(PassBeacons(day, 10, 3, 60, 10'000), 1);
    DecodeKissBytes(session, log);
    TrendIndex index;
    index.rebuild(session.beacons());
    // The index is in time order, so its last position holds the newest beacon.
    const qint64 newest = index.msecs(index.size() - 1);
    // The passes start eight hours apart, three a day. The last one starts on the tenth day at
    // 16:00.
    const qint64 lastPassStart = day + 9 * 86'400'000LL + 2 * 28'800'000LL;
    const TimeSpan pass = SpanOfLastPass(index, PassGapMsecs);
    QVERIFY(pass.contains(lastPassStart) && pass.contains(newest));
    // A pass of 60 beacons 10 s apart ends 590 s after it starts. This instant is therefore the
    // last beacon of the pass before, which the last-pass span must not reach.
    QVERIFY(!pass.contains(lastPassStart - 28'800'000LL + 590'000));
    const TimeSpan dayUpToNewest = SpanUpToNewest(index, 86'400'000LL);
    // The span is exactly one day long and ends at or after the newest beacon.
    QCOMPARE(dayUpToNewest.length(), 86'400'000LL);
    QVERIFY(dayUpToNewest.contains(newest));
    const TimeSpan all = SpanOfAll(index);
    QVERIFY(all.contains(day) && all.contains(newest));
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object. None of these tests
// needs an event loop.
QTEST_APPLESS_MAIN(TestTimeAxis)
#include "tst_time_axis.moc"
