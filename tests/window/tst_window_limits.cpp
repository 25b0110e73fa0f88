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
    void fileSettingNothing_looksAsWithout();
    void badLine_saidOnTheStatusLineWithFileAndLine();
    void live_channelLeavingItsRange_saidOnceOnTheStatusLine();
    void live_publishedLinesNameLimits_eventsPublished();
};

namespace {
constexpr int Voltage = 1;
constexpr int VoltageOffset = 37;   // battery voltage (b + 60) / 20

const QByteArray BatteryLimits("[Batt Voltage]\nred_low = 3.5\nyellow_low = 3.7\nyellow_high = 8.2\nred_high = 8.4\n");

// A window whose program folder holds `limitsIni`, showing one beacon with
// the byte `value` at `offset`.
std::unique_ptr<WindowFixture> windowWith(const QByteArray &limitsIni, int offset, unsigned char value)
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
    fixture->load(KissBytes::stamp("2017-06-21 12:00:00")
                  + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), offset, value)));
    fixture->form->show();
    return fixture;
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
    QTest::addRow("selected and in range: the selection's colour") << 40 << true << ValueBoxSelected;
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

// 4.5 V, 3.0 V twice, 4.5 V: the start and the end each said once, beside
// the connection's state, until the user acts.
void TestWindowLimits::live_channelLeavingItsRange_saidOnceOnTheStatusLine()
{
    const auto window = windowWith(BatteryLimits, VoltageOffset, 30);
    KissTestServer server;
    QVERIFY(server.listen());
    LiveRun::Parts parts;
    parts.source = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), server.port()});
    window->form->startLiveReception(std::make_unique<LiveRun>(window->state, std::move(parts)));
    QVERIFY(server.waitForConnections(1));
    QByteArray stream;
    for (const int b : {30, 0, 0, 30}) {
        // 2026-12-13 04:12:09 UTC
        stream += KissBytes::binaryStamp(1797135129000)
                  + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), VoltageOffset, static_cast<unsigned char>(b)));
    }
    QVERIFY(server.send(stream));
    const auto status = [&] { return window->statusLine()->toolTip(); };
    QVERIFY2(QTest::qWaitFor([&] { return status().contains(QLatin1String("back within limits")); }, 20000),
             qPrintable(status()));
    QCOMPARE(status().count(QLatin1String("Batt Voltage 3 V below red low 3.5 V since 2026-12-13 04:12:09")), 1);
    QCOMPARE(status().count(QLatin1String("Batt Voltage 4.5 V back within limits since 2026-12-13 04:12:09")), 1);
    QCOMPARE(status().count(QLatin1String("Batt Voltage")), 2);
    QVERIFY(status().startsWith(QLatin1String("Connected to ")));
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
