// View > Trends...: real mouse, wheel and key events on the bands, the
// presets, the navigator moved by a click, live beacons, the span written
// out, and a sensible picture of bad input.
#include "decode_bytes.h"
#include "test_files.h"
#include "trend_log.h"
#include "window_fixture.h"

#include "navigator_text.h"
#include "trend_plot.h"
#include "trends_window.h"

#include "export/export_formats.h"
#include "trend/time_ticks.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>


// Each slot builds its own main window and Trends window through open(), so no span, ticked
// channel or fixture carries over from one test to the next.
class TestTrendsWindow : public QObject
{
    Q_OBJECT

private slots:
    // Asserts the opening state: 1200 beacons indexed, channels 1 and 7 ticked, the whole mission
    // in view, and the plot holding keyboard focus.
    void viewMenu_opensTrends_overTheStore();
    // Rows give the pointer's fraction across the band, the wheel delta (120 is one notch) and the
    // expected ratio of new length to old.
    void wheel_zoomsAboutThePointer_data();
    void wheel_zoomsAboutThePointer();
    void drag_movesTheSpanWithThePointer();
    void rectangle_zoomsToIt_data();
    void rectangle_zoomsToIt();
    void keys_moveAndZoom_data();
    void keys_moveAndZoom();
    // The bands share one time axis, so a wheel over channel 7 must move channel 1's axis the same
    // way.
    void zoomingOneBand_zoomsAll();
    // Rows name a preset button and its fixed length in milliseconds; zero skips the length
    // checks.
    void presets_data();
    void presets();
    void typedSpan_shown();
    void typedSpan_refusedWhereTyped_data();
    void typedSpan_refusedWhereTyped();
    void keys_afterAPresetButton_stillZoom();
    void reload_fieldsSayTheSpanDrawn();
    void click_movesTheNavigatorToThatBeacon();
    void hover_showsTimeAndValueOfTheNearest();
    void channelsTicked_eachInABand();
    void eightBands_evenAndReadable_data();
    void eightBands_evenAndReadable();
    void gapFactor_changesWhereTheLineBreaks();
    void live_newBeaconsShown_followKeepsTheNewestInView();
    void badInput_sensiblePicture_data();
    void badInput_sensiblePicture();
    void exportSpan_writesTheBeaconsShown_data();
    void exportSpan_writesTheBeaconsShown();
    void picture_pngAndPdf_data();
    void picture_pngAndPdf();

private:
    // Replaces the fixture, loads the beacons, opens Trends from the View menu and waits until it
    // is drawn; every test calls it first.
    TrendsWindow *open(const std::vector<TimedBeacon> &beacons);
    TrendPlot &plot() const { return m_trends->plot(); }
    // Pixel at the given fraction across the channel's band, at the band's vertical middle; the
    // channel must have a band, as bandRect returns null for an unticked one.
    QPoint inBand(double fraction, int channel = 1) const;

    // Owned here; assigning a new fixture in open() destroys the previous main window.
    std::unique_ptr<WindowFixture> m_window;
    // QPointer becomes null if the window is deleted, so a stale pointer is never left from an
    // earlier test.
    QPointer<TrendsWindow> m_trends;
};

namespace {
// Start of the generated beacons, in UTC milliseconds; every other time here is an offset from it.
const qint64 Day0 = UtcMsecs(2024, 3, 1);
// 24 × 60 × 60 × 1000.
constexpr qint64 DayMs = 86'400'000;

// Ten days of three passes, 40 beacons 15 s apart each.
std::vector<TimedBeacon> TenDays()
{
    // 10 × 3 × 40 = 1200 beacons, and each pass runs 39 × 15 s = 585 s from its first beacon to
    // its last.
    return PassBeacons(Day0, 10, 3, 40, 15'000);
}

// Delivers the wheel event synchronously with sendEvent, so the span has changed by the time the
// call returns; one notch is a delta of 120.
void Wheel(QWidget *widget, QPoint at, int delta)
{
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The span, as far apart as one pixel allows.
bool Near(qint64 a, qint64 b, const TimeSpan &span, int width)
{
    // Tolerance of one pixel's worth of time plus 1 ms: two days over 800 px allows 172,800,000 /
    // 800 + 1 = 216,001 ms.
    return std::abs(a - b) <= span.length() / width + 1;
}
}

TrendsWindow *TestTrendsWindow::open(const std::vector<TimedBeacon> &beacons)
{
    m_window = std::make_unique<WindowFixture>();
    m_window->load(TrendLog(beacons, 1));
    m_window->form->showCentred();
    // qFatal ends the whole run, since no later step can work without the menu action or the
    // window.
    auto *action = m_window->form->findChild<QAction *>(QStringLiteral("MenuViewTrends"));
    if (!action)
        qFatal("no View > Trends...");
    action->trigger();
    // Reset first, then the last TrendsWindow among the top-level widgets is kept.
    m_trends = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *trends = qobject_cast<TrendsWindow *>(top))
            m_trends = trends;
    }
    if (!m_trends)
        qFatal("no Trends window");
    // Waiting for exposure gives the window its real geometry before band rectangles are read.
    if (!QTest::qWaitForWindowExposed(m_trends))
        qFatal("Trends window not shown");
    // An immediate replot lays out the band rectangles, which inBand and msecsAt depend on.
    plot().replot(QCustomPlot::rpImmediateRefresh);
    return m_trends;
}

QPoint TestTrendsWindow::inBand(double fraction, int channel) const
{
    const QRect band = plot().bandRect(channel)->rect();
    return {band.left() + int(fraction * band.width()), band.center().y()};
}

void TestTrendsWindow::viewMenu_opensTrends_overTheStore()
{
    open(TenDays());
    // 10 days × 3 passes × 40 beacons.
    QCOMPARE(m_trends->index().size(), 1200);
    QCOMPARE(plot().channels(), (QList<int>{1, 7}));
    // The whole mission at first.
    QVERIFY(plot().span().contains(Day0));
    // Index 1199 is the newest of the 1200 beacons.
    QVERIFY(plot().span().contains(m_trends->index().msecs(1199)));
    // The Untimed label stays hidden while every beacon carries a time.
    QVERIFY(!m_trends->findChild<QLabel *>(QStringLiteral("Untimed"))->isVisible());
    // The keys reach the bands from the start.
    QCOMPARE(m_trends->focusWidget(), &plot());
    // Asked again, the same window comes forward.
    m_window->form->MenuViewTrends_Click();
    int windows = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        windows += qobject_cast<TrendsWindow *>(top) && top->isVisible();
    QCOMPARE(windows, 1);
}

void TestTrendsWindow::wheel_zoomsAboutThePointer_data()
{
    QTest::addColumn<double>("where");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("factor");
    QTest::addRow("a notch forward, in the middle: zooms in") << 0.5 << 120 << 0.8;
    QTest::addRow("a notch forward, near the left") << 0.1 << 120 << 0.8;
    // Each notch scales the length by 0.8, so two notches back give 1 / 0.8² = 1.5625.
    QTest::addRow("two notches back, near the right: zooms out") << 0.9 << -240 << 1.5625;
}

void TestTrendsWindow::wheel_zoomsAboutThePointer()
{
    QFETCH(double, where);
    QFETCH(int, delta);
    QFETCH(double, factor);
    open(TenDays());
    // From the middle days, so that zooming out stays clear of the limits.
    plot().setSpan({Day0 + 3 * DayMs, Day0 + 5 * DayMs});
    const TimeSpan before = plot().span();
    const QPoint at = inBand(where);
    // The instant under the pointer before the wheel, which should still be under it afterwards.
    const qint64 under = plot().msecsAt(at.x());
    Wheel(&plot(), at, delta);
    const TimeSpan after = plot().span();
    // Lengths may differ from the product by 2 ms of rounding; a two-day span of 172,800,000 ms
    // becomes 138,240,000 after one notch forward.
    QVERIFY(std::abs(double(after.length()) - factor * double(before.length())) <= 2);
    QVERIFY(Near(plot().msecsAt(at.x()), under, after, plot().bandRect(1)->width()));
}

void TestTrendsWindow::drag_movesTheSpanWithThePointer()
{
    open(TenDays());
    plot().setSpan({Day0 + 3 * DayMs, Day0 + 5 * DayMs});
    const TimeSpan before = plot().span();
    // Dragging from 0.6 to 0.4 of the width pulls the content left, with a stop at 0.5 so the plot
    // sees the motion in steps.
    const QPoint from = inBand(0.6), to = inBand(0.4);
    const qint64 grabbed = plot().msecsAt(from.x());
    QTest::mousePress(&plot(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&plot(), inBand(0.5));
    QTest::mouseMove(&plot(), to);
    QTest::mouseRelease(&plot(), Qt::LeftButton, Qt::NoModifier, to);
    const TimeSpan after = plot().span();
    // A drag pans only; the length must be unchanged.
    QCOMPARE(after.length(), before.length());
    // The instant grabbed went along with the pointer: the span moved later.
    QVERIFY(after.begin > before.begin);
    QVERIFY(Near(plot().msecsAt(to.x()), grabbed, after, plot().bandRect(1)->width()));
}

void TestTrendsWindow::rectangle_zoomsToIt_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifier>("modifier");
    QTest::addRow("right button") << Qt::RightButton << Qt::NoModifier;
    QTest::addRow("left button with Shift") << Qt::LeftButton << Qt::ShiftModifier;
}

void TestTrendsWindow::rectangle_zoomsToIt()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifier, modifier);
    open(TenDays());
    // The drag runs right to left, with 10 px of height, so the span must come out earliest-first
    // whichever way it was drawn.
    const QPoint from = inBand(0.7), to = inBand(0.3) + QPoint(0, 10);
    const qint64 a = plot().msecsAt(to.x()), b = plot().msecsAt(from.x());
    QTest::mousePress(&plot(), button, modifier, from);
    QTest::mouseMove(&plot(), to);
    QTest::mouseRelease(&plot(), button, modifier, to);
    // Exact: the span is the two instants read at the corners before the drag.
    QCOMPARE(plot().span(), (TimeSpan{a, b}));
}

void TestTrendsWindow::keys_moveAndZoom_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("moved");    // of the length, later
    QTest::addColumn<double>("factor");
    // Arrows move the middle by a tenth of the length (4.8 h on a two-day span); +, Up and − halve
    // or double it about the middle.
    QTest::addRow("right arrow: later") << int(Qt::Key_Right) << 0.1 << 1.0;
    QTest::addRow("left arrow: earlier") << int(Qt::Key_Left) << -0.1 << 1.0;
    QTest::addRow("+: in") << int(Qt::Key_Plus) << 0.0 << 0.5;
    QTest::addRow("up arrow: in") << int(Qt::Key_Up) << 0.0 << 0.5;
    QTest::addRow("-: out") << int(Qt::Key_Minus) << 0.0 << 2.0;
}

void TestTrendsWindow::keys_moveAndZoom()
{
    QFETCH(int, key);
    QFETCH(double, moved);
    QFETCH(double, factor);
    open(TenDays());
    plot().setSpan({Day0 + 3 * DayMs, Day0 + 5 * DayMs});
    const TimeSpan before = plot().span();
    QTest::keyClick(&plot(), Qt::Key(key));
    const TimeSpan after = plot().span();
    QVERIFY(std::abs(double(after.length()) - factor * double(before.length())) <= 2);
    // Middles are compared, so a zoom row with moved 0 checks the zoom kept its centre.
    const double middleBefore = double(before.begin + before.length() / 2);
    const double middleAfter = double(after.begin + after.length() / 2);
    QVERIFY(std::abs(middleAfter - middleBefore - moved * double(before.length())) <= 2);

    // Home: every beacon again.
    QTest::keyClick(&plot(), Qt::Key_Home);
    // Home must give exactly the full span of the index after clamping.
    QCOMPARE(plot().span(), Clamped(SpanOfAll(m_trends->index()), m_trends->index()));
}

void TestTrendsWindow::zoomingOneBand_zoomsAll()
{
    open(TenDays());
    Wheel(&plot(), inBand(0.5, 7), 120);
    const QCPRange voltage = plot().bandRect(1)->axis(QCPAxis::atBottom)->range();
    const QCPRange temperature = plot().bandRect(7)->axis(QCPAxis::atBottom)->range();
    QCOMPARE(voltage.lower, temperature.lower);
    QCOMPARE(voltage.upper, temperature.upper);
    // The axis counts seconds and the span milliseconds, hence the division by 1000.
    QCOMPARE(voltage.lower, double(plot().span().begin) / 1000);
}

void TestTrendsWindow::presets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<qint64>("length");   // 0: not a fixed length
    QTest::addRow("24 h") << QStringLiteral("Span24h") << DayMs;
    QTest::addRow("7 days") << QStringLiteral("Span7d") << 7 * DayMs;
    QTest::addRow("30 days") << QStringLiteral("Span30d") << 30 * DayMs;
    QTest::addRow("last pass") << QStringLiteral("LastPass") << qint64(0);
    QTest::addRow("all") << QStringLiteral("SpanAll") << qint64(0);
}

void TestTrendsWindow::presets()
{
    QFETCH(QString, button);
    QFETCH(qint64, length);
    open(TenDays());
    // Starting from a one-minute span, each preset makes a visible change.
    plot().setSpan({Day0 + DayMs, Day0 + DayMs + 60'000});
    FindControl<QPushButton>(*m_trends, button)->click();
    const TrendIndex &index = m_trends->index();
    const qint64 newest = index.msecs(index.size() - 1);
    const TimeSpan span = plot().span();
    QVERIFY(span.contains(newest));
    // The whole length before the newest beacon, and a little room after it.
    if (length) {
        QVERIFY(span.length() >= length);
        // At most 5% room beyond the length: 24 h allows up to 25 h 12 min.
        QVERIFY(span.length() <= length + length / 20);
        // With only 10 days stored, the 30-day preset cannot begin before the first beacon, so max
        // picks index 0.
        QVERIFY(span.begin <= std::max(newest - length, index.msecs(0)));
    }
    if (button == QLatin1String("LastPass")) {
        // The 40 beacons of the last pass and none of the pass before.
        QVERIFY(span.contains(index.msecs(index.size() - 40)));
        QVERIFY(!span.contains(index.msecs(index.size() - 41)));
    }
    if (button == QLatin1String("SpanAll"))
        QVERIFY(span.contains(index.msecs(0)));
}

void TestTrendsWindow::typedSpan_shown()
{
    open(TenDays());
    auto *from = FindControl<QLineEdit>(*m_trends, QStringLiteral("SpanFrom"));
    auto *to = FindControl<QLineEdit>(*m_trends, QStringLiteral("SpanTo"));
    // Typed whole over what the fields held, as ISO text.
    from->selectAll();
    // Seconds may be left out.
    QTest::keyClicks(from, QStringLiteral("2024-03-04 06:00"));
    to->selectAll();
    // A T between date and time is accepted as well.
    QTest::keyClicks(to, QStringLiteral("2024-03-05T18:30:00"));
    FindControl<QPushButton>(*m_trends, QStringLiteral("ShowSpan"))->click();
    QCOMPARE(plot().span(), (TimeSpan{UtcMsecs(2024, 3, 4, 6), UtcMsecs(2024, 3, 5, 18, 30)}));
    // After showing, the field is rewritten in the full form with seconds.
    QCOMPARE(from->text(), QStringLiteral("2024-03-04 06:00:00"));
    // Enter in a field shows the span too.
    to->selectAll();
    // A bare date is read as midnight.
    QTest::keyClicks(to, QStringLiteral("2024-03-06"));
    QTest::keyClick(to, Qt::Key_Return);
    QCOMPARE(plot().span(), (TimeSpan{UtcMsecs(2024, 3, 4, 6), UtcMsecs(2024, 3, 6)}));
}

void TestTrendsWindow::typedSpan_refusedWhereTyped_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("problem");
    // Each row pairs the typed ends with the exact text expected in the SpanProblem label; equal
    // ends are refused as well as reversed ones.
    QTest::addRow("impossible date") << "2024-02-30 00:00" << "2024-03-05 00:00" << "2024-02-30 00:00 is no such date or time";
    QTest::addRow("impossible hour") << "2024-03-04 25:00" << "2024-03-05 00:00" << "2024-03-04 25:00 is no such date or time";
    QTest::addRow("not a date") << "4 March" << "2024-03-05 00:00" << "4 March is not a date and time: write it as yyyy-MM-dd HH:mm:ss";
    QTest::addRow("from after to") << "2024-03-06 00:00" << "2024-03-05 00:00"
                                   << "the span ends before it begins: 2024-03-06 00:00 is not before 2024-03-05 00:00";
    QTest::addRow("from equal to to") << "2024-03-05 00:00" << "2024-03-05 00:00"
                                      << "the span ends before it begins: 2024-03-05 00:00 is not before 2024-03-05 00:00";
}

// Refused beside the fields, and the span stays as it was.
void TestTrendsWindow::typedSpan_refusedWhereTyped()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, problem);
    open(TenDays());
    const TimeSpan before = plot().span();
    auto *fromField = FindControl<QLineEdit>(*m_trends, QStringLiteral("SpanFrom"));
    auto *toField = FindControl<QLineEdit>(*m_trends, QStringLiteral("SpanTo"));
    fromField->selectAll();
    QTest::keyClicks(fromField, from);
    toField->selectAll();
    QTest::keyClicks(toField, to);
    QTest::keyClick(toField, Qt::Key_Return);
    // A refusal leaves the span as it was.
    QCOMPARE(plot().span(), before);
    QCOMPARE(FindControl<QLabel>(*m_trends, QStringLiteral("SpanProblem"))->text(), problem);
    // The field keeps the faulty text for correction instead of snapping back.
    QCOMPARE(fromField->text(), from);
    // Mended, it is taken and the complaint goes.
    fromField->selectAll();
    QTest::keyClicks(fromField, QStringLiteral("2024-03-04 00:00"));
    toField->selectAll();
    QTest::keyClicks(toField, QStringLiteral("2024-03-05 00:00"));
    QTest::keyClick(toField, Qt::Key_Return);
    QCOMPARE(plot().span(), (TimeSpan{UtcMsecs(2024, 3, 4), UtcMsecs(2024, 3, 5)}));
    // Once a valid span is shown the complaint is cleared.
    QVERIFY(FindControl<QLabel>(*m_trends, QStringLiteral("SpanProblem"))->text().isEmpty());
}

// After a click on a preset the focus is on its button: the arrows still
// move and zoom the bands, and Up in a date field zooms rather than change
// its text.
void TestTrendsWindow::keys_afterAPresetButton_stillZoom()
{
    open(TenDays());
    auto *button = FindControl<QPushButton>(*m_trends, QStringLiteral("Span24h"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Focus is set outright so the key presses below go to the button.
    button->setFocus();
    const TimeSpan day = plot().span();
    QTest::keyClick(button, Qt::Key_Up);
    // Up halves the 24 h span, as it does on the plot itself.
    QVERIFY2(std::abs(double(plot().span().length()) - 0.5 * double(day.length())) <= 2,
             qPrintable(QString::number(plot().span().length())));
    auto *from = FindControl<QLineEdit>(*m_trends, QStringLiteral("SpanFrom"));
    from->setFocus();
    const QString text = from->text();
    const TimeSpan half = plot().span();
    QTest::keyClick(from, Qt::Key_Up);
    QVERIFY(plot().span().length() < half.length());
    // The field follows the new beginning: TrendTimeText of it without its last four characters.
    QCOMPARE(from->text(), TrendTimeText(plot().span().begin).chopped(4));
    QVERIFY(from->text() != text);
}

// All shown, then the main window loads a part of the beacons, then all of
// them again: the axis and the fields agree after each load, and each load
// shows every beacon it brought.
void TestTrendsWindow::reload_fieldsSayTheSpanDrawn()
{
    const std::vector<TimedBeacon> all = TenDays();
    open(all);
    FindControl<QPushButton>(*m_trends, QStringLiteral("SpanAll"))->click();
    auto *from = FindControl<QLineEdit>(*m_trends, QStringLiteral("SpanFrom"));
    auto *to = FindControl<QLineEdit>(*m_trends, QStringLiteral("SpanTo"));
    // True when both fields and the bottom axis, read in seconds and rounded back to milliseconds,
    // match the span drawn.
    const auto agree = [&] {
        const TimeSpan shown = plot().span();
        const QCPRange axis = plot().bandRect(1)->axis(QCPAxis::atBottom)->range();
        return from->text() == TrendTimeText(shown.begin).chopped(4) && to->text() == TrendTimeText(shown.end).chopped(4)
               && std::llround(axis.lower * 1000) == shown.begin && std::llround(axis.upper * 1000) == shown.end;
    };
    QVERIFY(agree());
    // The last 120 beacons are the final day's three passes.
    const std::vector<TimedBeacon> lastDay(all.end() - 120, all.end());
    for (const std::vector<TimedBeacon> *load : {&lastDay, &all}) {
        m_window->state.resetCount();
        m_window->load(TrendLog(*load, 1));
        QVERIFY(agree());
        // TenDays gives every beacon a time, so the optional msecs can be dereferenced.
        QVERIFY(plot().span().contains(*load->front().msecs));
        QVERIFY(plot().span().contains(*load->back().msecs));
    }
}

void TestTrendsWindow::click_movesTheNavigatorToThatBeacon()
{
    open(TenDays());
    const TrendIndex &index = m_trends->index();
    // Zoomed in on a pass, each beacon a point; the 17th of the 5th pass.
    const qsizetype target = 4 * 40 + 16;
    // Ten seconds of margin on either side of that pass, so its 40 beacons are spread out.
    plot().setSpan({index.msecs(4 * 40) - 10'000, index.msecs(4 * 40 + 39) + 10'000});
    QTest::mouseClick(&plot(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(std::lround(plot().xOf(index.msecs(target)))), inBand(0.5).y()));
    // The main window's navigator moves to that beacon's slot, and its text counts against 1200.
    QCOMPARE(m_window->navigator()->value(), index.slot(target));
    QCOMPARE(m_window->navigatorText()->text(), NavigatorText(index.slot(target), 1200));
}

void TestTrendsWindow::hover_showsTimeAndValueOfTheNearest()
{
    open(TenDays());
    const TrendIndex &index = m_trends->index();
    // Only the first pass in view, with 10 s of margin.
    plot().setSpan({index.msecs(0) - 10'000, index.msecs(39) + 10'000});
    // One pixel right of beacon 3, so picking the nearest beacon must still choose it.
    const QPoint at(int(std::lround(plot().xOf(index.msecs(3)))) + 1, inBand(0.5).y());
    // The pointer moved over the band with no button held. (QTest moves the
    // cursor for that, which the offscreen platform does not report.)
    QMouseEvent move(QEvent::MouseMove, at, plot().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot(), &move);
    const QString text = FindControl<QLabel>(*m_trends, QStringLiteral("Pointed"))->text();
    QVERIFY2(text.startsWith(TrendTimeText(index.msecs(3))), qPrintable(text));
    // The readout names the channel with its value as ChannelDisplayText formats it.
    QVERIFY2(text.contains(QStringLiteral("Batt Voltage %1 V").arg(ChannelDisplayText(1, index.value(1, 3)))), qPrintable(text));
}

void TestTrendsWindow::channelsTicked_eachInABand()
{
    open(TenDays());
    auto *list = FindControl<QListWidget>(*m_trends, QStringLiteral("TrendChannels"));
    // Item i is channel i: unticking 1 and ticking 3 then 0 must give bands 0, 3 and 7 in channel
    // order, whatever order they were ticked in.
    list->item(1)->setCheckState(Qt::Unchecked);
    list->item(3)->setCheckState(Qt::Checked);
    list->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(plot().channels(), (QList<int>{0, 3, 7}));
    // An unticked channel has no band, so bandRect returns null.
    QVERIFY(!plot().bandRect(1));
    // Stacked, top to bottom, over one width.
    QVERIFY(plot().bandRect(0)->rect().bottom() < plot().bandRect(3)->rect().top());
    // A replot lays out the new bands before their widths are compared.
    plot().replot(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(plot().bandRect(0)->width(), plot().bandRect(7)->width());
}

void TestTrendsWindow::eightBands_evenAndReadable_data()
{
    QTest::addColumn<QSize>("size");   // empty: as small as the window lets itself be made
    QTest::addRow("smallest") << QSize();
    QTest::addRow("as it opens") << QSize(1000, 700);
    QTest::addRow("full screen") << QSize(1600, 1000);
}

// Every channel ticked: each band's plot is as high as the others, none
// lower than two value labels; the captions lie above their plots, not over
// the values; value labels do not overlap.
void TestTrendsWindow::eightBands_evenAndReadable()
{
    QFETCH(QSize, size);
    open(TenDays());
    auto *list = FindControl<QListWidget>(*m_trends, QStringLiteral("TrendChannels"));
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Checked);
    QCOMPARE(plot().channels().size(), 8);
    // A 1×1 request is clamped to the window's own minimum size.
    m_trends->resize(size.isEmpty() ? QSize(1, 1) : size);
    QApplication::processEvents();
    plot().replot(QCustomPlot::rpImmediateRefresh);
    // Ordinary sizes must be taken exactly, not clamped.
    if (!size.isEmpty())
        QCOMPARE(m_trends->size(), size);
    QList<int> heights;
    for (const int channel : plot().channels())
        heights << plot().bandRect(channel)->rect().height();
    const auto [lowest, highest] = std::minmax_element(heights.cbegin(), heights.cend());
    // Bands may differ by one pixel of rounding, no more.
    QVERIFY2(*highest - *lowest <= 1, qPrintable(QStringLiteral("%1 to %2").arg(*lowest).arg(*highest)));
    // 36 px is the floor every band must keep, even at the smallest size.
    QVERIFY2(*lowest >= 36, qPrintable(QString::number(*lowest)));

    int captions = 0;
    // Captions are found as text items named bandCaption; other items are skipped.
    for (int i = 0; i < plot().itemCount(); ++i) {
        auto *caption = qobject_cast<QCPItemText *>(plot().item(i));
        if (!caption || caption->objectName() != QLatin1String("bandCaption"))
            continue;
        ++captions;
        const QRect band = caption->position->axisRect()->rect();
        // A caption's bottom edge may reach at most one pixel below its band's top.
        QVERIFY(caption->bottom->pixelPosition().y() <= band.top() + 1);
        // Nor may it rise above the top of the plot.
        QVERIFY(caption->top->pixelPosition().y() >= 0);
    }
    QCOMPARE(captions, 8);
    // Neighbouring value labels at least a line apart.
    for (const int channel : plot().channels()) {
        QCPAxis *values = plot().bandRect(channel)->axis(QCPAxis::atLeft);
        // Spacing between value labels is measured against one line of their font.
        const int line = QFontMetrics(values->tickLabelFont()).height();
        QList<double> shown;
        // Only ticks inside the visible range have labels drawn.
        for (const double tick : values->tickVector()) {
            if (values->range().contains(tick))
                shown << values->coordToPixel(tick);
        }
        QVERIFY2(shown.size() >= 2, qPrintable(QString::number(channel)));
        for (qsizetype i = 1; i < shown.size(); ++i)
            QVERIFY2(std::abs(shown[i] - shown[i - 1]) >= line, qPrintable(QStringLiteral("channel %1").arg(channel)));
    }
}

void TestTrendsWindow::gapFactor_changesWhereTheLineBreaks()
{
    open(TenDays());
    const TrendIndex &index = m_trends->index();
    // Two passes 8 hours apart, beacons 15 s apart: a gap at 5 x 15 s.
    plot().setSpan({index.msecs(0), index.msecs(79)});
    // 5 × 15,000 ms.
    QCOMPARE(plot().gapThreshold(), 75'000);
    // A NaN in the trace's values is where the line breaks.
    const auto nanCount = [this] {
        return std::count_if(plot().trace(1)->values.begin(), plot().trace(1)->values.end(), [](double v) { return std::isnan(v); });
    };
    // After each pass, and after the first beacon of the next, towards
    // which the line would leave the frame.
    QCOMPARE(nanCount(), 3);
    // 5000 × 15 s = 75,000 s, about 20.8 h, longer than the 8 h between passes.
    FindControl<QDoubleSpinBox>(*m_trends, QStringLiteral("GapFactor"))->setValue(5000);
    QCOMPARE(plot().gapThreshold(), 75'000'000);
    QCOMPARE(nanCount(), 1);   // one line through all
}

void TestTrendsWindow::live_newBeaconsShown_followKeepsTheNewestInView()
{
    // Two days of three passes: 240 beacons.
    open(PassBeacons(Day0, 2, 3, 40, 15'000));
    // One hour from the first beacon, far from the newest.
    plot().setSpan({Day0, Day0 + 3'600'000});
    const TimeSpan before = plot().span();
    // Not followed: the new beacons are taken, the span stays.
    const int count = m_window->store().BeaconCount();
    const QByteArray next = TrendLog(PassBeacons(Day0 + 2 * DayMs, 1, 1, 40, 15'000), 1);
    // The new pass goes in through the decoder, as live input would.
    DecodeKissBytes(m_window->state, next);
    m_window->view().refreshLive(count);
    // 240 + 40.
    QCOMPARE(m_trends->index().size(), 280);
    QCOMPARE(plot().span(), before);

    auto *follow = FindControl<QCheckBox>(*m_trends, QStringLiteral("Follow"));
    follow->click();
    // Ticked, it shows the newest at once, the length kept.
    QVERIFY(plot().span().contains(Day0 + 2 * DayMs + 39 * 15'000));
    QCOMPARE(plot().span().length(), before.length());
    const QByteArray more = TrendLog(PassBeacons(Day0 + 3 * DayMs, 1, 1, 40, 15'000), 1);
    DecodeKissBytes(m_window->state, more);
    m_window->view().refreshLive(count + 40);
    // 280 + 40.
    QCOMPARE(m_trends->index().size(), 320);
    const qint64 newest = Day0 + 3 * DayMs + 39 * 15'000;
    QVERIFY(plot().span().contains(newest));
    QCOMPARE(plot().span().length(), before.length());
    // Trace keys are in seconds, so the newest beacon itself is drawn and not merely inside the
    // span.
    QVERIFY(plot().trace(1)->keys.contains(double(newest) / 1000));
}

void TestTrendsWindow::badInput_sensiblePicture_data()
{
    QTest::addColumn<std::vector<TimedBeacon>>("beacons");
    QTest::addColumn<int>("untimed");
    const qint64 t = UtcMsecs(2024, 5, 1);
    QTest::addRow("empty store") << std::vector<TimedBeacon>{} << 0;
    QTest::addRow("one beacon") << std::vector<TimedBeacon>{{t, 7}} << 0;
    // Equal times give a zero-length span, which must widen to the minimum.
    QTest::addRow("all at one second") << std::vector<TimedBeacon>(300, TimedBeacon{t, 9}) << 0;
    QTest::addRow("without a time, then with") << std::vector<TimedBeacon>{{std::nullopt, 1}, {std::nullopt, 2}, {t, 3}} << 2;
    // A zero stamp counts as untimed, so the label expects one.
    QTest::addRow("stamped 1970") << std::vector<TimedBeacon>{{0, 1}, {t, 3}, {t + 1000, 4}} << 1;
    QTest::addRow("far in the future") << std::vector<TimedBeacon>{{t, 1}, {UtcMsecs(9999, 12, 31), 2}} << 0;
    // Such a stamp sets no time: the beacon keeps the one before.
    QTest::addRow("a stamp beyond year 9999") << std::vector<TimedBeacon>{{t, 1}, {UtcMsecs(20000, 1, 1), 2}} << 0;
    // 3000 beacons 500 ms apart, alternating between 0 and 255, the ends of an unsigned char.
    QTest::addRow("extreme values") << [&] {
        std::vector<TimedBeacon> b;
        for (int i = 0; i < 3000; ++i)
            b.push_back({t + i * 500, (unsigned char)(i % 2 ? 255 : 0)});
        return b;
    }() << 0;
}

void TestTrendsWindow::badInput_sensiblePicture()
{
    QFETCH(std::vector<TimedBeacon>, beacons);
    QFETCH(int, untimed);
    open(beacons);
    auto *list = FindControl<QListWidget>(*m_trends, QStringLiteral("TrendChannels"));
    // Every channel is ticked so that all bands face the input.
    for (int c = 0; c < ChannelCount; ++c)
        list->item(c)->setCheckState(Qt::Checked);
    const TrendIndex &index = m_trends->index();
    const TimeSpan span = plot().span();
    // Even one beacon or equal times give at least MinimumSpanMsecs.
    QVERIFY(span.length() >= MinimumSpanMsecs);
    for (qsizetype i = 0; i < index.size(); ++i)
        QVERIFY(span.contains(index.msecs(i)));
    // Nothing at 1970.
    QVERIFY(span.begin > UtcMsecs(1979, 1, 1));
    auto *label = FindControl<QLabel>(*m_trends, QStringLiteral("Untimed"));
    QCOMPARE(label->isVisible(), untimed > 0);
    if (untimed)
        QVERIFY2(label->text().startsWith(QString::number(untimed)), qPrintable(label->text()));
    // Every way of moving, on whatever there is.
    for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Left, Qt::Key_Minus, Qt::Key_Right, Qt::Key_Home})
        QTest::keyClick(&plot(), key);
    // Ten notches in, then a hundred out, to reach the zoom limits.
    Wheel(&plot(), inBand(0.3), 1200);
    Wheel(&plot(), inBand(0.3), -12000);
    for (const char *preset : {"LastPass", "Span24h", "Span7d", "Span30d", "SpanAll"})
        FindControl<QPushButton>(*m_trends, QLatin1String(preset))->click();
    // Renders the result after all the moves to check the plot still draws.
    const QImage picture = plot().toPixmap().toImage();
    QVERIFY(!picture.isNull());
    for (int c = 0; c < ChannelCount; ++c) {
        const QCPRange values = plot().bandRect(c)->axis(QCPAxis::atLeft)->range();
        // A flat or single value must still give a finite value range with lower below upper.
        QVERIFY(std::isfinite(values.lower) && std::isfinite(values.upper) && values.lower < values.upper);
        // Every beacon timed shows: a point or a stroke.
        QCOMPARE(plot().trace(c)->keys.isEmpty() && plot().trace(c)->pointKeys.isEmpty(), index.isEmpty());
    }
}

void TestTrendsWindow::exportSpan_writesTheBeaconsShown_data()
{
    // Format is an index into ExportFormats; CSV adds one line beyond the beacons, JSON Lines
    // none.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("linesPerBeacon");
    QTest::addColumn<int>("otherLines");
    QTest::addRow("CSV") << 0 << 1 << 1;
    QTest::addRow("JSON Lines") << 2 << 1 << 0;
}

void TestTrendsWindow::exportSpan_writesTheBeaconsShown()
{
    QFETCH(int, format);
    QFETCH(int, linesPerBeacon);
    QFETCH(int, otherLines);
    open(TenDays());
    const TrendIndex &index = m_trends->index();
    // The 2nd and 3rd passes of day 2, out of 30.
    plot().setSpan({index.msecs(4 * 40), index.msecs(5 * 40 + 39)});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("span"));
    QVERIFY(m_trends->exportSpan(*ExportFormats[size_t(format)], path).ok());
    const QByteArray written = FileBytes(path);
    // With one header line, CSV must hold 81 lines.
    QCOMPARE(written.count('\n'), 80 * linesPerBeacon + otherLines);

    // The same as the whole store's export of just those beacons.
    WindowFixture alone;
    const std::vector<TimedBeacon> all = TenDays();
    alone.load(TrendLog({all.begin() + 160, all.begin() + 240}, 1));
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    const ChannelRowTexts rows = ShownChannelRows(alone.store(), alone.store().BeaconCount());
    QVERIFY(ExportFormats[size_t(format)]->write(whole, {alone.store(), rows}));
    // The span's export must equal the reference byte for byte.
    QCOMPARE(written, whole.data());
}

void TestTrendsWindow::picture_pngAndPdf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // Each row pairs a file name with the standard opening bytes of that file type.
    QTest::addRow("PNG") << QStringLiteral("trends.png") << QByteArray("\x89PNG");
    QTest::addRow("PDF") << QStringLiteral("trends.pdf") << QByteArray("%PDF");
}

void TestTrendsWindow::picture_pngAndPdf()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    open(TenDays());
    QTemporaryDir dir;
    // Only the suffix of the name differs, so the format must follow it.
    QVERIFY(m_trends->savePicture(dir.filePath(name)).ok());
    QVERIFY(FileBytes(dir.filePath(name)).startsWith(magic));
}

QTEST_MAIN(TestTrendsWindow)
#include "tst_trends_window.moc"
