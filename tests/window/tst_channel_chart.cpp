/*
 * Checks the channel chart of the beacon window. Each test builds its own WindowFixture, loads a
 * beacon log made in memory, and reads the chart back through reading() or by rendering it to a
 * pixmap. The cases cover how many rows and time labels are shown, and the check box that switches
 * between bars and a line. They also cover how thousands of rows are gathered into at most one bar
 * or two line points per pixel column. The last two pairs call GatherLinePoints and AggregateBars
 * directly, with a lookup that takes row numbers counted from 1.
 */
#include "window_fixture.h"
#include "bar_columns.h"
#include "channel_chart.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

class TestChannelChart : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndLabels_data();
    void rowsAndLabels();
    void rowLabel_data();
    void rowLabel();
    void checkB_togglesFormForSelectedChannel();
    void values_handedInFull();
    void emptyStore_drawsNoRows();
    void manyRows_barsGatheredPerPixelColumn();
    void justMoreRowsThanColumns_barsStandOnZero();
    void manyRows_eachColumnDrawsBothSigns_data();
    void manyRows_eachColumnDrawsBothSigns();
    void gatherLinePoints_data();
    void gatherLinePoints();
    void aggregateBars_data();
    void aggregateBars();
};

Q_DECLARE_METATYPE(ChartForm)

void TestChannelChart::rowsAndLabels_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("step");   // 0: automatic, every row labelled

    // The expected steps follow rows / 40 rounded to the nearest whole number, with halves going
    // to the even neighbour: 60 rows give 1.5 and step 2, 100 rows give 2.5 and step 2, 140 rows
    // give 3.5 and step 4.
    QTest::addRow("40 rows: automatic") << 40 << 0;
    QTest::addRow("41 rows: 1.025 gives 1") << 41 << 1;
    QTest::addRow("59 rows: 1.475 gives 1") << 59 << 1;
    QTest::addRow("60 rows: 1.5 gives 2") << 60 << 2;
    QTest::addRow("100 rows: 2.5 gives 2") << 100 << 2;
    QTest::addRow("101 rows: 2.525 gives 3") << 101 << 3;
    QTest::addRow("140 rows: 3.5 gives 4") << 140 << 4;
    QTest::addRow("500 rows: 12.5 gives 12") << 500 << 12;
    QTest::addRow("1000 rows: 25") << 1000 << 25;
}

void TestChannelChart::rowsAndLabels()
{
    QFETCH(int, rows);
    QFETCH(int, step);
    WindowFixture fixture;
    fixture.load(BeaconLog(rows, 3, [](int i) { return uchar(i % 200); }));

    const ChartReading chart = fixture.chart()->reading();
    QCOMPARE(chart.rowCount, rows);
    QCOMPARE(chart.labelStep, step);
    // Labels start at row 1 and advance by the step, with max turning the automatic step 0 into 1;
    // for 60 rows and step 2 that is rows 1, 3, …, 59, thirty labels.
    QStringList expected;
    for (int row = 1; row <= rows; row += std::max(step, 1))
        expected.append(BeaconLogLabel(row));
    QCOMPARE(chart.shownLabels, expected);
}

void TestChannelChart::rowLabel_data()
{
    QTest::addColumn<QByteArray>("stamp");
    QTest::addColumn<QString>("label");
    // The expectations take up to eight characters from index 11 of the stamp: a 23-character
    // stamp still gives 12:34:56, a 15-character one gives the four that are left, and an
    // 11-character one gives an empty label.
    QTest::addRow("19 characters") << QByteArray("2017-06-21 12:34:56") << QStringLiteral("12:34:56");
    QTest::addRow("longer stamp") << QByteArray("2017-06-21 12:34:56 UTC") << QStringLiteral("12:34:56");
    QTest::addRow("15 characters") << QByteArray("2017-06-21 12:3") << QStringLiteral("12:3");
    QTest::addRow("11 characters") << QByteArray("2017-06-21 ") << QString();
}

void TestChannelChart::rowLabel()
{
    QFETCH(QByteArray, stamp);
    QFETCH(QString, label);
    WindowFixture fixture;
    fixture.load(KissBytes::stamp(stamp) + KissBytes::framed(KissBytes::beacon()));
    QCOMPARE(fixture.chart()->reading().shownLabels, QStringList{label});
}

void TestChannelChart::checkB_togglesFormForSelectedChannel()
{
    WindowFixture fixture;
    // Channel 5 of three beacons: 21.25, 22.25, 23.25.
    QByteArray log;
    for (int i = 0; i < 3; ++i)
        log += KissBytes::stamp("2017-06-21 12:00:00")
               + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 41, uchar(145 + 4 * i)));
    fixture.load(log);
    fixture.choose(5);
    // Taken before the toggle, so that the check further down proves that switching the form
    // redraws the chart without touching the value box.
    const QString beaconShown = fixture.valueBox(5)->text();
    // The form is shown and exposed so that mouseClick delivers a real press and release to the
    // check box.
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));

    QCheckBox *check = fixture.formBox();
    QCOMPARE(fixture.chart()->reading().form, ChartForm::Bars);
    QCOMPARE(fixture.chart()->reading().penWidth, 1.0);
    // Each click must redraw exactly once, and chartDrawn's first argument names the channel
    // drawn, here 5.
    QSignalSpy drawn(&fixture.view(), &BeaconView::chartDrawn);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.last().at(0).toInt(), 5);
    ChartReading chart = fixture.chart()->reading();
    QCOMPARE(chart.form, ChartForm::Line);
    // A line is drawn with a pen of width 30 and bars with width 1, while the series values stay
    // the same in both forms.
    QCOMPARE(chart.penWidth, 30.0);
    QCOMPARE(chart.seriesValues, (QVector<double>{21.25, 22.25, 23.25}));
    QCOMPARE(fixture.valueBox(5)->text(), beaconShown);

    // A second click returns to bars with the same three values, so the toggle undoes itself.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    chart = fixture.chart()->reading();
    QCOMPARE(chart.form, ChartForm::Bars);
    QCOMPARE(chart.penWidth, 1.0);
    QCOMPARE(chart.seriesValues, (QVector<double>{21.25, 22.25, 23.25}));
}

void TestChannelChart::values_handedInFull()
{
    WindowFixture fixture;
    fixture.load(BeaconLog(2, 2, [](int i) { return uchar(i == 1 ? 0 : 255); }));
    fixture.choose(2);
    // The box rounds to two decimals, while the chart receives the unrounded doubles.
    QCOMPARE(fixture.valueBox(2)->text(), QStringLiteral("-968.50"));
    QCOMPARE(fixture.chart()->reading().seriesValues,
             (QVector<double>{-968.503937007874, 1039.3700787401574}));
}

void TestChannelChart::emptyStore_drawsNoRows()
{
    WindowFixture fixture;
    fixture.load(QByteArray());
    const ChartReading chart = fixture.chart()->reading();
    QCOMPARE(chart.rowCount, 0);
    QVERIFY(chart.shownLabels.isEmpty());
    QCOMPARE(chart.seriesPoints, 0);
}

void TestChannelChart::manyRows_barsGatheredPerPixelColumn()
{
    const int rows = 5000;
    const int spike = 3217;
    WindowFixture fixture;
    // Channel 3 is 25 mA everywhere but one beacon of 6375 mA.
    fixture.load(BeaconLog(rows, 3, [spike](int i) { return uchar(i == spike ? 255 : 1); }));
    ChannelChart &chart = *fixture.chart();
    ChartReading reading = chart.reading();
    QCOMPARE(reading.rowCount, rows);
    // Bars are gathered to one per column, so the point count may fall one short of the column
    // count but never exceeds it.
    QVERIFY(reading.seriesPoints <= chart.pixelColumns());
    QVERIFY(reading.seriesPoints >= chart.pixelColumns() - 1);
    // The single spike is found exactly once after gathering, so each bar keeps its column's
    // highest value.
    QCOMPARE(std::count(reading.seriesValues.cbegin(), reading.seriesValues.cend(), 6375.0), 1);

    // A line keeps the lowest and the highest point of each column.
    fixture.formBox()->click();
    reading = chart.reading();
    QCOMPARE(reading.form, ChartForm::Line);
    // A line may hold two points per column, so both the spike and the everywhere value 25 remain.
    QVERIFY(reading.seriesPoints <= 2 * chart.pixelColumns());
    QCOMPARE(std::count(reading.seriesValues.cbegin(), reading.seriesValues.cend(), 6375.0), 1);
    QVERIFY(reading.seriesValues.contains(25.0));
}

// A few more beacons than pixel columns, each of 25 mA: every column is a
// bar from 0 up to 25 mA, as with fewer beacons, not a dot at 25 mA.
void TestChannelChart::justMoreRowsThanColumns_barsStandOnZero()
{
    WindowFixture fixture;
    ChannelChart &chart = *fixture.chart();
    const int rows = chart.pixelColumns() + 50;
    fixture.load(BeaconLog(rows, 3, [](int) { return uchar(1); }));
    const ChartReading reading = chart.reading();
    QVERIFY(reading.seriesPoints < rows);   // gathered
    for (qsizetype i = 0; i < reading.seriesPoints; ++i) {
        QCOMPARE(reading.seriesBases[i], 0.0);
        QCOMPARE(reading.seriesValues[i], 25.0);
    }
    // Rendered at the widget's size with a pixel ratio of 1, so picture pixels match the chart's
    // coordinates.
    const QImage picture = chart.toPixmap(chart.width(), chart.height(), 1.0).toImage();
    const QRect plot = chart.axisRect()->rect();
    // The scan row is at the height of 12.5, halfway up a bar of 25: a bar standing on zero
    // crosses it, while a dot at 25 would not.
    const int halfway = int(chart.yAxis->coordToPixel(12.5));
    int filled = 0;
    // Two pixels are skipped at each edge of the plot, and a pixel counts as series when its blue
    // exceeds its red by more than 40; more than nine tenths of the plot width must pass.
    for (int x = plot.left() + 2; x < plot.right() - 2; ++x) {
        const QColor colour = picture.pixelColor(x, halfway);
        filled += colour.blue() > colour.red() + 40;
    }
    QVERIFY2(filled > plot.width() * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(filled).arg(plot.width())));
}

void TestChannelChart::manyRows_eachColumnDrawsBothSigns_data()
{
    QTest::addColumn<bool>("bars");
    QTest::addRow("bars") << true;
    QTest::addRow("line") << false;
}

// Battery currents of either sign, one after the other, far more of them
// than pixel columns: every column shows values above and below 0.
void TestChannelChart::manyRows_eachColumnDrawsBothSigns()
{
    QFETCH(bool, bars);
    WindowFixture fixture;
    // Alternating bytes 255 and 0 give channel 2 values of either sign, about 1039 and -968 as in
    // values_handedInFull.
    fixture.load(BeaconLog(5000, 2, [](int i) { return uchar(i % 2 ? 0 : 255); }));
    fixture.choose(2);
    if (!bars)
        fixture.formBox()->click();
    ChannelChart &chart = *fixture.chart();
    const ChartReading reading = chart.reading();
    QVERIFY(reading.seriesPoints <= (bars ? 1 : 2) * chart.pixelColumns());
    if (bars) {
        QCOMPARE(reading.seriesBases.size(), reading.seriesValues.size());
        // Every gathered bar must reach from below zero to above it, since each column holds rows
        // of both signs.
        for (qsizetype i = 0; i < reading.seriesPoints; ++i)
            QVERIFY(reading.seriesBases[i] < 0 && reading.seriesValues[i] > 0);
    }

    // In the picture: series pixels on both sides of 0 in every column.
    const QImage picture = chart.toPixmap(chart.width(), chart.height(), 1.0).toImage();
    const QRect plot = chart.axisRect()->rect();
    const int zero = int(chart.yAxis->coordToPixel(0));
    // A series pixel is clearly more blue than red and also bluer than green, which leaves out
    // greys and white.
    const auto isSeries = [&picture](int x, int y) {
        const QColor colour = picture.pixelColor(x, y);
        return colour.blue() > colour.red() + 40 && colour.blue() > colour.green();
    };
    int bothSides = 0;
    for (int x = plot.left() + 2; x < plot.right() - 2; ++x) {
        bool above = false, below = false;
        for (int y = plot.top(); y < zero - 2; ++y)
            above = above || isSeries(x, y);
        for (int y = zero + 2; y < plot.bottom(); ++y)
            below = below || isSeries(x, y);
        bothSides += above && below;
    }
    // x runs from left + 2 to right - 3, which is right - left - 4 columns, and QRect's width is
    // right - left + 1; so width - 5 means every scanned column passed.
    QCOMPARE(bothSides, plot.width() - 5);
}

void TestChannelChart::gatherLinePoints_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVector<double>>("keys");
    QTest::addColumn<QVector<double>>("points");

    // Keys are row numbers. In one column of 2, 1, 5, 3 the lowest value, 1, is at row 2 and the
    // highest, 5, is at row 3, and they come out in row order.
    QTest::addRow("low before high") << QVector<double>{2, 1, 5, 3} << 1 << QVector<double>{2, 3} << QVector<double>{1, 5};
    // Two columns of two rows each: row 1 holds the high 9 and row 2 the low 4, so the high comes
    // first; rows 3 and 4 then give 0 and 4.
    QTest::addRow("high before low") << QVector<double>{9, 4, 0, 4} << 2 << QVector<double>{1, 2, 3, 4}
                                     << QVector<double>{9, 4, 0, 4};
    QTest::addRow("flat column: one point") << QVector<double>{7, 7, 7} << 1 << QVector<double>{1} << QVector<double>{7};
}

void TestChannelChart::gatherLinePoints()
{
    QFETCH(QVector<double>, values);
    QFETCH(int, columns);
    QFETCH(QVector<double>, keys);
    QFETCH(QVector<double>, points);
    const LinePoints line = GatherLinePoints(values.size(), columns, [&values](qsizetype row) { return values[row - 1]; });
    QCOMPARE(line.keys, keys);
    QCOMPARE(line.values, points);
}

void TestChannelChart::aggregateBars_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVector<double>>("keys");
    QTest::addColumn<QVector<double>>("lows");
    QTest::addColumn<QVector<double>>("highs");
    QTest::addColumn<double>("width");

    // Keys are each column's mean row number and width is rows per column. Rows 1–2 give key 1.5
    // and rows 3–4 give key 3.5, and 4 rows over 2 columns give width 2. Lows and highs are each
    // column's minimum and maximum: -5 and 1, then 2 and 3.
    QTest::addRow("two rows a column, both signs kept")
        << QVector<double>{1, -5, 3, 2} << 2 << QVector<double>{1.5, 3.5} << QVector<double>{-5, 2}
        << QVector<double>{1, 3} << 2.0;
    // Five rows in two columns give width 2.5: rows 1–2 have key 1.5 and range 1 to 2, and rows
    // 3–5 have key 4 and range 3 to 9.
    QTest::addRow("uneven split")
        << QVector<double>{1, 2, 3, 4, 9} << 2 << QVector<double>{1.5, 4.0} << QVector<double>{1, 3}
        << QVector<double>{2, 9} << 2.5;
    QTest::addRow("equal magnitudes of either sign: the whole range")
        << QVector<double>{-4, 4, 0} << 1 << QVector<double>{2.0} << QVector<double>{-4} << QVector<double>{4} << 3.0;
    QTest::addRow("one value: a bar of no height")
        << QVector<double>{7, 7} << 1 << QVector<double>{1.5} << QVector<double>{7} << QVector<double>{7} << 2.0;
}

void TestChannelChart::aggregateBars()
{
    QFETCH(QVector<double>, values);
    QFETCH(int, columns);
    QFETCH(QVector<double>, keys);
    QFETCH(QVector<double>, lows);
    QFETCH(QVector<double>, highs);
    QFETCH(double, width);
    const BarColumns gathered = AggregateBars(values.size(), columns, [&values](qsizetype row) { return values[row - 1]; });
    QCOMPARE(gathered.keys, keys);
    QCOMPARE(gathered.lows, lows);
    QCOMPARE(gathered.highs, highs);
    QCOMPARE(gathered.width, width);
}

QTEST_MAIN(TestChannelChart)
#include "tst_channel_chart.moc"
