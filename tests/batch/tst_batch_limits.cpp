/*
 * Runs quendar-decode against a StationHome directory, with and without a limits.ini in its
 * config, on logs built from one beacon whose battery voltage byte is varied. Batch tests decode
 * the same log before and after writing the file and compare listings, summaries and exports. Live
 * tests feed KISS frames through KissTestServer to a LiveDecodeProcess and read its printed lines
 * and stderr; one also follows them through a Mosquitto broker to a subscriber. limitsOf()
 * extracts the "limits" object from each JSON line so that data rows can state the expected limit
 * states directly.
 */
#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "live_decode_process.h"
#include "mosquitto_broker.h"
#include "mqtt_subscriber.h"
#include "station_home.h"

#include <QProcess>
#include <QTest>

// quendar-decode with a limits file: the listing says which values are out
// of range, --summary counts them, live reception says a channel leaving its
// range and coming back once each; without the file every output is as it
// was, and the exports are unchanged with it.
class TestBatchLimits : public QObject
{
    Q_OBJECT

private slots:
    void listing_saysValuesOutOfRange_data();
    void listing_saysValuesOutOfRange();
    void summary_countsBeaconsOutOfRange_data();
    void summary_countsBeaconsOutOfRange();
    void badLines_saidWithFileAndLine_goodOnesHold();
    void exports_unchangedByLimits_data();
    void exports_unchangedByLimits();
    void live_limitChangesSaidOnceAndPrintedAsEvents();
    void live_eventsPublishedWithTheBeacons();
};

namespace {
constexpr int VoltageOffset = 37;   // battery voltage (b + 60) / 20

// Red and yellow bounds on both sides of the battery voltage, with a hysteresis for leaving a
// band.
const QByteArray BatteryLimits("[Batt Voltage]\nred_low = 3.5\nyellow_low = 3.7\nyellow_high = 8.2\nred_high = 8.4\n"
                               "hysteresis = 0.1\n");

// A beacon whose battery voltage is made from byte `b`.
QByteArray beacon(unsigned char b)
{
    // Framed, so each call adds one frame.
    return KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), VoltageOffset, b));
}

// 3.0 V (red low), 4.5 V (in range), 3.6 V (yellow low), 8.5 V (red high).
QByteArray passLog()
{
    // With (b + 60) / 20: 0 gives 3.0, 30 gives 4.5, 12 gives 3.6 and 110 gives 8.5; one stamp and
    // four beacons make five frames.
    return KissBytes::stamp("2017-06-21 12:00:00") + beacon(0) + beacon(30) + beacon(12) + beacon(110);
}

struct Run
{
    // Stays -1 when the run timed out or crashed.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Uses the home's environment so that the program reads that home's config; after a 60-second
// timeout it returns status -1 with empty output.
Run decode(const StationHome &home, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.start(QStringLiteral(QUENDAR_DECODE), arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Creates config/quendar under the home and writes limits.ini, aborting the whole test run if the
// open fails or the write is short.
void writeLimits(const StationHome &home, const QByteArray &text)
{
    QDir().mkpath(home.dir.filePath(QStringLiteral("config/quendar")));
    QFile file(home.dir.filePath(QStringLiteral("config/quendar/limits.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write limits.ini");
}

QString limitsPath(const StationHome &home)
{
    return home.dir.filePath(QStringLiteral("config/quendar/limits.ini"));
}

// The "limits" object of each line, empty where it has none.
QByteArrayList limitsOf(const QByteArray &listing)
{
    QByteArrayList found;
    for (const QByteArray &line : listing.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype start = line.indexOf(",\"limits\":");
        // `,"limits":` is 10 characters, and the length runs to the first '}' after it, included.
        // For `...,"limits":{"Batt Voltage":"red_low"}}` this yields `{"Batt Voltage":"red_low"}`.
        found.append(start < 0 ? QByteArray() : line.mid(start + 10, line.indexOf('}', start) - start - 9));
    }
    return found;
}
}

void TestBatchLimits::listing_saysValuesOutOfRange_data()
{
    // A null QByteArray means no file is written; the comments-only row is non-null, so its file
    // is written.
    QTest::addColumn<QByteArray>("limitsIni");   // null: no file
    QTest::addColumn<QByteArrayList>("limits");
    // One entry for each of the four beacons of passLog, empty where the line has no limits
    // object.
    QTest::addRow("no file") << QByteArray() << QByteArrayList{"", "", "", ""};
    QTest::addRow("file of comments only") << QByteArray("; none yet\n") << QByteArrayList{"", "", "", ""};
    // 3.0 is below red low 3.5, 4.5 is in range, 3.6 is below yellow low 3.7, and 8.5 is above red
    // high 8.4.
    QTest::addRow("battery limits")
        << BatteryLimits
        << QByteArrayList{"{\"Batt Voltage\":\"red_low\"}", "", "{\"Batt Voltage\":\"yellow_low\"}",
                          "{\"Batt Voltage\":\"red_high\"}"};
    // Mode 3 of every beacon is above yellow high 2, so all four lines carry it, listed before
    // Batt Voltage.
    QTest::addRow("two channels out at once")
        << BatteryLimits + "[Mode]\nyellow_high = 2\n"
        << QByteArrayList{"{\"Mode\":\"yellow_high\",\"Batt Voltage\":\"red_low\"}", "{\"Mode\":\"yellow_high\"}",
                          "{\"Mode\":\"yellow_high\",\"Batt Voltage\":\"yellow_low\"}",
                          "{\"Mode\":\"yellow_high\",\"Batt Voltage\":\"red_high\"}"};
    // A section that only names modes sets no bounds and adds no limits object.
    QTest::addRow("mode names alone change no line") << QByteArray("[Mode]\n3 = nominal\n")
                                                     << QByteArrayList{"", "", "", ""};
}

void TestBatchLimits::listing_saysValuesOutOfRange()
{
    QFETCH(QByteArray, limitsIni);
    QFETCH(QByteArrayList, limits);
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    // Decoded first without the file, so the bytes can be compared afterwards.
    const Run without = decode(home, {log});
    QCOMPARE(without.status, 0);
    if (!limitsIni.isNull())
        writeLimits(home, limitsIni);
    const Run with = decode(home, {log});
    QCOMPARE(with.status, 0);
    QCOMPARE(with.err, QByteArray());
    QCOMPARE(limitsOf(with.out), limits);
    // Lines without a value out of range are the bytes they were.
    const QByteArrayList before = without.out.split('\n');
    const QByteArrayList after = with.out.split('\n');
    // split() keeps the trailing empty element, so the sizes match only if no line was added or
    // dropped.
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < limits.size(); ++i) {
        if (limits[i].isEmpty())
            QCOMPARE(after[i], before[i]);
        else
            QCOMPARE(after[i], before[i].chopped(1) + ",\"limits\":" + limits[i] + '}');
    }
}

void TestBatchLimits::summary_countsBeaconsOutOfRange_data()
{
    QTest::addColumn<QByteArray>("limitsIni");
    QTest::addColumn<int>("passes");   // of the log, one after the other
    QTest::addColumn<QByteArray>("summary");
    // Five frames and four beacons per pass, as in passLog.
    const QByteArray counts("frames=5 beacons=4 stamps=1\n");
    QTest::addRow("no file") << QByteArray() << 1 << counts;
    QTest::addRow("names only") << QByteArray("[Mode]\n3 = nominal\n") << 1 << counts;
    // Three of the four beacons are out of range for Batt Voltage.
    QTest::addRow("battery limits") << BatteryLimits << 1 << counts + "out of range: Batt Voltage 3\n";
    QTest::addRow("a channel with limits, in range")
        << BatteryLimits + "[EPS Temperature]\nred_high = 80\n" << 1
        << counts + "out of range: Batt Voltage 3, EPS Temperature 0\n";
    QTest::addRow("enough beacons to be counted in two halves")
        << BatteryLimits << 17000 << QByteArray("frames=85000 beacons=68000 stamps=17000\nout of range: Batt Voltage 51000\n");
}

void TestBatchLimits::summary_countsBeaconsOutOfRange()
{
    QFETCH(QByteArray, limitsIni);
    QFETCH(int, passes);
    QFETCH(QByteArray, summary);
    StationHome home;
    if (!limitsIni.isNull())
        writeLimits(home, limitsIni);
    const Run run =
        decode(home, {QStringLiteral("--summary"), home.writeLog(QStringLiteral("pass.kss"), passLog().repeated(passes))});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, summary);
}

void TestBatchLimits::badLines_saidWithFileAndLine_goodOnesHold()
{
    StationHome home;
    writeLimits(home, "[Batt Voltage]\nred_low = 3,5\nred_high = 8.4\n[Battery Voltage]\nred_low = 1\n");
    const Run run = decode(home, {home.writeLog(QStringLiteral("pass.kss"), passLog())});
    QCOMPARE(run.status, 0);
    const QByteArray path = QDir::toNativeSeparators(limitsPath(home)).toLocal8Bit();
    QCOMPARE(run.err, "quendar-decode: " + path + ":2: \"3,5\" is not a number: the decimal mark is a point\n"
                      "quendar-decode: " + path + ":4: unknown channel \"Battery Voltage\"; the channels are Mode, "
                      "Batt Voltage, Batt Current, 3V3 Bus Current, 5V Bus Current, COMM Temperature, EPS "
                      "Temperature, Battery Temperature\n");
    // Without its red low, 3.0 V is in range; red high holds.
    QCOMPARE(limitsOf(run.out), (QByteArrayList{"", "", "", "{\"Batt Voltage\":\"red_high\"}"}));
}

void TestBatchLimits::exports_unchangedByLimits_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::addRow("CSV") << "--csv" << "pass.csv";
    QTest::addRow("TLM") << "--tlm" << "pass.tlm";
}

void TestBatchLimits::exports_unchangedByLimits()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), passLog());
    // Returns the written file, or empty when the run failed or the file is missing, so the check
    // below catches a failed first export.
    const auto exported = [&] {
        const Run run = decode(home, {option, log});
        QFile written(home.dir.filePath(file));
        return run.status == 0 && written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    const QByteArray without = exported();
    QVERIFY(!without.isEmpty());
    // Limits and mode names together; the export must still match byte for byte.
    writeLimits(home, BatteryLimits + "[Mode]\n3 = nominal\n");
    QCOMPARE(exported(), without);
}

// 4.5 V, then 3.0 V twice, 3.55 V (within the hysteresis of red low), 3.65 V,
// then 4.5 V: red said once when it starts, yellow when it eases, and the end.
void TestBatchLimits::live_limitChangesSaidOnceAndPrintedAsEvents()
{
    StationHome home;
    writeLimits(home, BatteryLimits);
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess live({QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(server.port())},
                           home.environment());
    QVERIFY(server.waitForConnections(1));
    // 2026-12-13 04:12:09 UTC
    QByteArray stream;
    // With (b + 60) / 20 the stream is 4.5, 3.0, 3.0, 3.55, 3.65 and 4.5 V. 3.55 is below red low
    // 3.5 plus the 0.1 hysteresis, that is 3.6, so red holds. 3.65 leaves red but is still below
    // yellow low 3.7. 4.5 is back in range. So events follow slots 2, 5 and 6.
    for (const int b : {30, 0, 0, 11, 13, 30})
        stream += KissBytes::binaryStamp(1797135129000) + beacon(static_cast<unsigned char>(b));
    QVERIFY(server.send(stream));
    // Six beacon lines plus three events.
    QVERIFY2(live.waitForLines(9), live.errors().constData());
    QCOMPARE(live.stop(SIGINT), 0);

    QByteArrayList events;
    int beacons = 0;
    for (const QByteArray &line : live.lines()) {
        if (line.startsWith("{\"event\":"))
            events.append(line);
        else
            beacons += line.startsWith("{\"slot\":");
    }
    QCOMPARE(beacons, 6);
    const QByteArray common = ",\"unit\":\"V\"";
    QCOMPARE(events, (QByteArrayList{
        "{\"event\":\"limit\",\"channel\":\"Batt Voltage\",\"state\":\"red_low\",\"was\":\"in_range\",\"value\":3,"
        "\"limit\":3.5" + common + ",\"slot\":2,\"rx_time\":\"2026-12-13 04:12:09\"}",
        "{\"event\":\"limit\",\"channel\":\"Batt Voltage\",\"state\":\"yellow_low\",\"was\":\"red_low\","
        "\"value\":3.65,\"limit\":3.7" + common + ",\"slot\":5,\"rx_time\":\"2026-12-13 04:12:09\"}",
        "{\"event\":\"limit\",\"channel\":\"Batt Voltage\",\"state\":\"in_range\",\"was\":\"yellow_low\","
        "\"value\":4.5" + common + ",\"slot\":6,\"rx_time\":\"2026-12-13 04:12:09\"}"}));
    // Each event right after its beacon's line.
    QVERIFY(live.lines()[2] == events[0]);
    const QByteArray err = live.errors();
    QCOMPARE(err.count("Batt Voltage 3 V below red low 3.5 V since 2026-12-13 04:12:09"), 1);
    QCOMPARE(err.count("Batt Voltage 3.65 V below yellow low 3.7 V since 2026-12-13 04:12:09"), 1);
    QCOMPARE(err.count("Batt Voltage 4.5 V back within limits since 2026-12-13 04:12:09"), 1);
    // Three mentions in all: each change is said once on stderr, and the second 3.0 V adds none.
    QCOMPARE(err.count("Batt Voltage"), 3);
}

// The team's broker gets the event lines among the beacons', as printed.
void TestBatchLimits::live_eventsPublishedWithTheBeacons()
{
    MosquittoBroker broker;
    // Skipped when no Mosquitto broker can be run on this machine.
    if (!broker.isAvailable())
        QSKIP(qPrintable(broker.errorString()));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    MqttSubscriber subscriber(broker, QStringLiteral("quendar/beacons"));
    QVERIFY(subscriber.start());

    StationHome home;
    writeLimits(home, BatteryLimits);
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess live({QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                            QStringLiteral("--mqtt"),
                            QStringLiteral("mqtt://127.0.0.1:%1/quendar/beacons").arg(broker.port())},
                           home.environment());
    QVERIFY(server.waitForConnections(1));
    // 4.5, 3.0 and 4.5 V: three beacon lines plus red_low after slot 2 and in_range after slot 3,
    // five lines in all.
    QVERIFY(server.send(beacon(30) + beacon(0) + beacon(30)));
    QVERIFY2(live.waitForLines(5), live.errors().constData());
    // The subscriber must receive exactly the printed lines, in order, within 30 seconds.
    QVERIFY2(QTest::qWaitFor([&] { return subscriber.messages() == live.lines(); }, 30000),
             subscriber.received().constData());
    QCOMPARE(live.stop(SIGINT), 0);
    QByteArrayList events;
    for (const QByteArray &line : live.lines()) {
        if (line.startsWith("{\"event\":\"limit\""))
            events.append(line);
    }
    QCOMPARE(events.size(), 2);
    QVERIFY(events[0].contains("\"state\":\"red_low\""));
    QVERIFY(events[1].contains("\"state\":\"in_range\""));
}

QTEST_MAIN(TestBatchLimits)
#include "tst_batch_limits.moc"
