#include "window_fixture.h"
#include "channel_chart.h"
#include "kiss_test_server.h"
#include "limit_bands.h"
#include "trend_plot.h"
#include "trends_window.h"

#include "kiss_tcp_source.h"
#include "mosquitto_broker.h"
#include "mqtt_subscriber.h"
#include "mqtt_options.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

// The window with a limits file: value boxes coloured by the level of their
// value, a mode's name beside its number, the chart's bands; without limits
// the window looks as it always did.
class TestWindowLimits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void valueBox_colouredByItsLevel_data();
    void valueBox_colouredByItsLevel();
    void namedMode_showsItsNameBesideTheNumber_data();
    void namedMode_showsItsNameBesideTheNumber();
    void chart_drawsTheChannelsLimitsAsBands();
    void trends_drawLimitsBehindTheirChannelOnly();
    void chart_bandBeyondTheValuesShown_noLineAlongTheEdge_data();
    void chart_bandBeyondTheValuesShown_noLineAlongTheEdge();
    void trends_nothingLoaded_noLimitColourAndSaysSo();
    void trends_spanWithoutBeacons_noLimitColourAndSaysWhereTheyAre();
    void fileSettingNothing_looksAsWithout();
    void badLine_saidOnTheStatusLineWithFileAndLine();
    void live_limitsState_newestOnTheStatusLine();
    void live_publishedLinesNameLimits_eventsPublished();
};

namespace {
constexpr int Voltage = 1;
constexpr int VoltageOffset = 37;   // battery voltage (b + 60) / 20

const QByteArray BatteryLimits("[Batt Voltage]\nred_low = 3.5\nyellow_low = 3.7\nyellow_high = 8.2\nred_high = 8.4\n");

// A window whose program folder holds `limitsIni`, showing nothing yet.
std::unique_ptr<WindowFixture> windowWithLimits(const QByteArray &limitsIni)
{
    auto fixture = std::make_unique<WindowFixture>();
    if (!limitsIni.isNull()) {
        QFile file(fixture->programDir.filePath(QStringLiteral("limits.ini")));
        if (!file.open(QIODevice::WriteOnly) || file.write(limitsIni) != limitsIni.size())
            qFatal("cannot write limits.ini");
        file.close();
        // Limits are read at start-up, as the program does.
        fixture->form = std::make_unique<Form1>(fixture->state, fixture->programDir.path());
    }
    return fixture;
}

// The same, showing one beacon with the byte `value` at `offset`.
std::unique_ptr<WindowFixture> windowWith(const QByteArray &limitsIni, int offset, unsigned char value)
{
    auto fixture = windowWithLimits(limitsIni);
    fixture->load(KissBytes::stamp("2017-06-21 12:00:00")
                  + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), offset, value)));
    fixture->form->show();
    return fixture;
}

// The Trends window of `window`, opened through View > Trends... and shown.
TrendsWindow *openTrends(WindowFixture &window)
{
    window.form->show();
    MenuItem(*window.form, "MenuViewTrends")->trigger();
    TrendsWindow *trends = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<TrendsWindow *>(top))
            trends = found;
    }
    if (!trends || !QTest::qWaitForWindowExposed(trends))
        qFatal("no Trends window");
    trends->plot().replot(QCustomPlot::rpImmediateRefresh);
    return trends;
}

// Pixels of a limit band's colour (red or yellow over white: far more red
// than blue) in `area` of `picture`; the series, grid and axes are blue, grey
// or black.
int limitColouredPixels(const QImage &picture, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            count += pixel.red() - pixel.blue() > 30;
        }
    }
    return count;
}

// A pixel of a value box's background: right of its text, away from the frame.
QColor boxPixel(QLineEdit *box)
{
    const QImage picture = box->grab().toImage();
    return picture.pixelColor(picture.width() - 5, picture.height() / 2);
}
}

void TestWindowLimits::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestWindowLimits::valueBox_colouredByItsLevel_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("3.0 V, below red low: red") << 0 << false << ValueBoxRed;
    QTest::addRow("3.5 V, equal to red low: yellow") << 10 << false << ValueBoxYellow;
    QTest::addRow("3.65 V, below yellow low: yellow") << 13 << false << ValueBoxYellow;
    QTest::addRow("3.7 V, equal to yellow low: white") << 14 << false << ValueBoxWhite;
    QTest::addRow("8.25 V, above yellow high: yellow") << 105 << false << ValueBoxYellow;
    QTest::addRow("8.5 V, above red high: red") << 110 << false << ValueBoxRed;
    // Not the pale yellow of a window without limits, which beside the
    // limits' yellow reads as a warning.
    QTest::addRow("selected and in range: the selection's colour beside limits") << 40 << true << ValueBoxSelectedAmongLimits;
    QTest::addRow("selected and red: red") << 0 << true << ValueBoxRed;
}

void TestWindowLimits::valueBox_colouredByItsLevel()
{
    QFETCH(int, byte);
    QFETCH(bool, selected);
    QFETCH(QColor, colour);
    const auto window = windowWith(BatteryLimits, VoltageOffset, static_cast<unsigned char>(byte));
    if (selected)
        window->choose(Voltage);
    QCOMPARE(boxPixel(window->valueBox(Voltage)), colour);
    // The other channels have no limits: as without the file.
    QCOMPARE(boxPixel(window->valueBox(0)), ValueBoxWhite);
}

void TestWindowLimits::namedMode_showsItsNameBesideTheNumber_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addRow("named") << 3 << "3 nominal";
    QTest::addRow("named where the window has no name") << 2 << "2 detumbling";
    QTest::addRow("not named: as without the file") << 4 << "EOP MODE";
}

void TestWindowLimits::namedMode_showsItsNameBesideTheNumber()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    const auto window = windowWith("[Mode]\n3 = nominal\n2 = detumbling\n", 36, static_cast<unsigned char>(mode));
    QCOMPARE(window->valueBox(0)->text(), text);
}

void TestWindowLimits::chart_drawsTheChannelsLimitsAsBands()
{
    // 8.5 V: the chart's range holds the red band above 8.4 V.
    const auto window = windowWith(BatteryLimits, VoltageOffset, 110);
    ChannelChart *chart = window->chart();
    const auto bands = [chart] {
        int count = 0;
        for (int i = 0; i < chart->itemCount(); ++i)
            count += chart->item(i)->objectName() == QLatin1String("limitBand");
        return count;
    };
    QCOMPARE(bands(), 0);   // channel 3 has no limits
    window->choose(Voltage);
    QCOMPARE(bands(), 4);
    chart->replot();
    // Between the plot's left edge and the first bar, at 8.45 V: the red
    // band over the white plot.
    const QImage picture = chart->grab().toImage();
    const int x = int(chart->xAxis->coordToPixel(0.55));
    const int y = int(chart->yAxis->coordToPixel(8.45));
    const QColor shown = picture.pixelColor(x, y);
    QVERIFY2(shown.red() > 200 && shown.green() < 220 && shown.blue() < 220, qPrintable(shown.name()));
    // Back to a channel without limits: the bands go.
    window->choose(3);
    QCOMPARE(bands(), 0);
}

// Each band of the Trends window has its own channel's limits behind it.
void TestWindowLimits::trends_drawLimitsBehindTheirChannelOnly()
{
    const auto window = windowWith(BatteryLimits, VoltageOffset, 110);
    window->form->MenuViewTrends_Click();
    TrendsWindow *trends = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<TrendsWindow *>(top))
            trends = found;
    }
    QVERIFY(trends);
    auto *plot = trends->findChild<TrendPlot *>();
    QVERIFY(plot);
    plot->setChannels({Voltage, 3});
    const auto bandsIn = [plot](QCPAxisRect *rect) {
        int count = 0;
        for (int i = 0; i < plot->itemCount(); ++i)
            count += plot->item(i)->objectName() == QLatin1String("limitBand") && plot->item(i)->clipAxisRect() == rect;
        return count;
    };
    QCOMPARE(bandsIn(plot->bandRect(Voltage)), 4);
    QCOMPARE(bandsIn(plot->bandRect(3)), 0);
    trends->close();
}

void TestWindowLimits::chart_bandBeyondTheValuesShown_noLineAlongTheEdge_data()
{
    QTest::addColumn<bool>("bars");
    QTest::addRow("bars") << true;
    QTest::addRow("line") << false;
}

// 3.6 V: the value axis ends below 4 V, the yellow and red bands above 8.2 V
// lie wholly beyond it and leave no trace along the plot's top.
void TestWindowLimits::chart_bandBeyondTheValuesShown_noLineAlongTheEdge()
{
    QFETCH(bool, bars);
    const auto window = windowWith(BatteryLimits, VoltageOffset, 12);
    window->choose(Voltage);
    if (!bars)
        window->formBox()->click();
    ChannelChart *chart = window->chart();
    chart->replot();
    QVERIFY(chart->yAxis->range().upper < 8.2);
    const QImage picture = chart->grab().toImage();
    const QRect plot = chart->axisRect()->rect();
    // The rows along the plot's top edge, and the one above it where a band
    // clipped to nothing still left its edge.
    QCOMPARE(limitColouredPixels(picture, QRect(plot.left() + 1, plot.top() - 2, plot.width() - 2, 5)), 0);
    // The band below 3.5 V does reach in, and is drawn.
    QVERIFY(limitColouredPixels(picture, QRect(plot.left() + 1, plot.bottom() - 3, plot.width() - 2, 3)) > 0);
}

// Before anything is loaded the band of Batt Voltage would lie wholly below
// red low: no colour, and the plot says why it is empty.
void TestWindowLimits::trends_nothingLoaded_noLimitColourAndSaysSo()
{
    const auto window = windowWithLimits(BatteryLimits);
    TrendsWindow *trends = openTrends(*window);
    TrendPlot &plot = trends->plot();
    QVERIFY(plot.bandRect(Voltage));
    const QImage picture = plot.grab().toImage();
    QCOMPARE(limitColouredPixels(picture, plot.bandRect(Voltage)->rect()), 0);
    QVERIFY2(plot.emptyNote().startsWith(QLatin1String("No beacons are loaded")), qPrintable(plot.emptyNote()));
    trends->close();
}

// Two beacons ten days apart, the wheel zoomed into the days between them:
// no colour there, and the plot says where the beacons are.
void TestWindowLimits::trends_spanWithoutBeacons_noLimitColourAndSaysWhereTheyAre()
{
    const auto window = windowWithLimits(BatteryLimits);
    const auto beacon = [](const char *stamp) {
        return KissBytes::stamp(stamp) + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), VoltageOffset, 12));
    };
    window->load(beacon("2024-03-01 12:00:00") + beacon("2024-03-11 12:00:00"));
    TrendsWindow *trends = openTrends(*window);
    TrendPlot &plot = trends->plot();
    QVERIFY(plot.emptyNote().isEmpty());
    const QRect band = plot.bandRect(Voltage)->rect();
    for (int notch = 0; notch < 12; ++notch) {
        QWheelEvent wheel(band.center(), plot.mapToGlobal(band.center()), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&plot, &wheel);
    }
    QVERIFY(plot.span().length() < 86'400'000);
    plot.replot(QCustomPlot::rpImmediateRefresh);
    const QImage picture = plot.grab().toImage();
    QCOMPARE(limitColouredPixels(picture, plot.bandRect(Voltage)->rect()), 0);
    QVERIFY2(plot.emptyNote().startsWith(QLatin1String("No beacons from 2024-03-0")), qPrintable(plot.emptyNote()));
    QVERIFY2(plot.emptyNote().contains(QLatin1String("The 2 beacons loaded lie from 2024-03-01 12:00:00 UTC to 2024-03-11 12:00:00 UTC")),
             qPrintable(plot.emptyNote()));
    trends->close();
}

void TestWindowLimits::fileSettingNothing_looksAsWithout()
{
    const auto without = windowWith(QByteArray(), VoltageOffset, 0);
    const auto commented = windowWith("; no limits yet\n# [Batt Voltage]\n", VoltageOffset, 0);
    QCOMPARE(commented->clientArea()->grab().toImage(), without->clientArea()->grab().toImage());
    QCOMPARE(commented->statusLine()->text(), without->statusLine()->text());
}

void TestWindowLimits::badLine_saidOnTheStatusLineWithFileAndLine()
{
    const auto window = windowWith("[Batt Voltage]\nred_low = 3,5\nred_high = 8.4\n", VoltageOffset, 110);
    const QString path = QDir::toNativeSeparators(window->programDir.filePath(QStringLiteral("limits.ini")));
    QVERIFY2(window->statusLine()->toolTip().startsWith(path + QLatin1String(":2: ")),
             qPrintable(window->statusLine()->toolTip()));
    // The good line holds: 8.5 V is red.
    QCOMPARE(boxPixel(window->valueBox(Voltage)), ValueBoxRed);
}

// 4.5 V, 3.0 V, 3.6 V, 4.5 V, one beacon at a time: the status line shows
// the limits as they stand after each (below red low, then below yellow low,
// then all back), never an older event; the events' history is on standard
// error.
void TestWindowLimits::live_limitsState_newestOnTheStatusLine()
{
    const auto window = windowWith(BatteryLimits, VoltageOffset, 30);
    KissTestServer server;
    QVERIFY(server.listen());
    LiveRun::Parts parts;
    parts.source = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), server.port()});
    window->form->startLiveReception(std::make_unique<LiveRun>(window->state, std::move(parts)));
    QVERIFY(server.waitForConnections(1));
    const auto status = [&] { return window->statusLine()->toolTip(); };
    const auto send = [&](int byte, int second) {
        // 2026-12-13 04:12:0x UTC
        return server.send(KissBytes::binaryStamp(quint64(1797135120000 + second * 1000))
                           + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), VoltageOffset,
                                                                   static_cast<unsigned char>(byte))));
    };
    const int before = window->store().BeaconCount();
    QVERIFY(send(30, 1));
    QVERIFY(QTest::qWaitFor([&] { return window->store().BeaconCount() == before + 1; }, 20000));
    QVERIFY2(!status().contains(QLatin1String("limits")), qPrintable(status()));
    QVERIFY(send(0, 2));
    QVERIFY2(QTest::qWaitFor([&] { return status().contains(QLatin1String("Batt Voltage 3 V below red low 3.5 V since 2026-12-13 04:12:02")); }, 20000),
             qPrintable(status()));
    QVERIFY(send(12, 3));
    QVERIFY2(QTest::qWaitFor([&] { return status().contains(QLatin1String("Batt Voltage 3.6 V below yellow low 3.7 V since 2026-12-13 04:12:03")); }, 20000),
             qPrintable(status()));
    QVERIFY2(!status().contains(QLatin1String("red low")), qPrintable(status()));
    QVERIFY(send(30, 4));
    QVERIFY2(QTest::qWaitFor([&] { return status().contains(QLatin1String("all channels within limits again since 2026-12-13 04:12:04")); }, 20000),
             qPrintable(status()));
    QVERIFY2(!status().contains(QLatin1String("Batt Voltage")), qPrintable(status()));
    QVERIFY(status().startsWith(QLatin1String("Connected to ")));
    // A click is the user acting: the limits' state is no message, and stays.
    QTest::mouseClick(window->statusLine(), Qt::LeftButton);
    QVERIFY(status().contains(QLatin1String("all channels within limits again")));
}

// With --mqtt the window publishes what the batch program prints: the
// beacon's line naming the limit passed, and the events after their beacons.
void TestWindowLimits::live_publishedLinesNameLimits_eventsPublished()
{
    MosquittoBroker broker;
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    MqttSubscriber subscriber(broker, QStringLiteral("station/beacons"));
    QVERIFY(subscriber.start());

    QTemporaryDir spool;   // outlives the window, whose publisher holds its lock
    const auto window = windowWith(BatteryLimits, VoltageOffset, 30);
    const Result<MqttSetup> setup =
        ReadMqttSetup(QStringLiteral("mqtt://127.0.0.1:%1/station/beacons").arg(broker.port()), SettingsValues());
    QVERIFY(setup.ok());
    auto publisher = std::make_unique<MqttPublisher>(setup->address, setup->login, spool.path());
    QVERIFY(publisher->open().ok());
    KissTestServer server;
    QVERIFY(server.listen());
    LiveRun::Parts parts;
    parts.source = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), server.port()});
    parts.publisher = std::move(publisher);
    window->form->startLiveReception(std::make_unique<LiveRun>(window->state, std::move(parts)));
    QVERIFY(server.waitForConnections(1));
    QByteArray stream;
    for (const int b : {30, 0, 30})
        stream += KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), VoltageOffset, static_cast<unsigned char>(b)));
    QVERIFY(server.send(stream));
    QVERIFY2(QTest::qWaitFor([&] { return subscriber.messages().size() >= 5; }, 20000),
             subscriber.received().constData());
    const QByteArrayList published = subscriber.messages();
    QCOMPARE(published.size(), 5);
    QVERIFY(published[0].startsWith("{\"slot\":") && !published[0].contains("\"limits\""));
    QVERIFY(published[1].endsWith(",\"limits\":{\"Batt Voltage\":\"red_low\"}}"));
    QVERIFY(published[2].startsWith("{\"event\":\"limit\",\"channel\":\"Batt Voltage\",\"state\":\"red_low\""));
    QVERIFY(published[3].startsWith("{\"slot\":") && !published[3].contains("\"limits\""));
    QVERIFY(published[4].startsWith("{\"event\":\"limit\",\"channel\":\"Batt Voltage\",\"state\":\"in_range\""));
}

QTEST_MAIN(TestWindowLimits)
#include "tst_window_limits.moc"
