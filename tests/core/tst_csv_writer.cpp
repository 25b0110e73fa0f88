/*
 * Checks that WriteCsv turns a beacon store into semicolon-separated text: a fixed header line,
 * then one CRLF-ended line per beacon. Each test decodes KISS bytes into a DecodeSession, writes
 * its beacons into a memory buffer through csvOf and compares the bytes. Rows vary the default
 * locale, which sets the decimal sign, and cleanup puts the C locale back after each test. The
 * other tests cover an empty store, a count reset, and a large log whose lines are made in blocks.
 */
#include "export/export_formats.h"
#include "decode_bytes.h"

#include "session/decode_session.h"
#include "export_fixture.h"
#include "kiss_bytes.h"

#include <QBuffer>
#include <QTest>

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a locale set by one data row cannot change the numbers
    // written by the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void fixture_writesHeaderAndValueLines_data();
    void fixture_writesHeaderAndValueLines();
    void emptyStore_writesHeaderAlone();
    void countReset_writesOnlyTheNewLoad();
    void manyBlocks_linesInSlotOrder();
};

// Every export starts with this line, even with no beacons; each field, the last one too, ends in
// a semicolon, and the line ends in CRLF.
static const QByteArray Header =
    "Mode;Batt Voltage;Batt Current;3V3 Bus Current;5V Bus Current;"
    "COMM Temperature;EPS Temperature;Battery Temperature;\r\n";

// Returns the text WriteCsv writes for store. On failure it returns the text "write failed", so a
// failure shows up as a mismatch in QCOMPARE rather than as an empty export.
static QByteArray csvOf(const BeaconStore &store)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!WriteCsv(buffer, store))
        return "write failed";
    return buffer.data();
}

// Each row pairs a default locale with the CSV the fixture log gives under it. The three value
// lines are the same in every row apart from the decimal sign.
void TestCsvWriter::fixture_writesHeaderAndValueLines_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("csv");
    QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << Header + "3;4.5;0;25;50;21.25;20;19.75;\r\n"
                                         "0;15.75;-968.503937007874;6375;0;0;-15;0.25;\r\n"
                                         "2;4.5;7.8740157480315;25;50;21.25;20;19.75;\r\n";
    QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << Header + "3;4,5;0;25;50;21,25;20;19,75;\r\n"
                                        "0;15,75;-968,503937007874;6375;0;0;-15;0,25;\r\n"
                                        "2;4,5;7,8740157480315;25;50;21,25;20;19,75;\r\n";
    // The Arabic decimal sign U+066B has no Latin-1 form: the file has ".".
    const QByteArray pointLines = Header + "3;4.5;0;25;50;21.25;20;19.75;\r\n"
                                           "0;15.75;-968.503937007874;6375;0;0;-15;0.25;\r\n"
                                           "2;4.5;7.8740157480315;25;50;21.25;20;19.75;\r\n";
    // Both rows expect the point, so the Persian row shares the Arabic row's lines.
    QTest::addRow("Arabic, Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt) << pointLines;
    QTest::addRow("Persian, Iran") << QLocale(QLocale::Persian, QLocale::Iran) << pointLines;
}

void TestCsvWriter::fixture_writesHeaderAndValueLines()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, csv);
    // Set before decoding and writing, so the locale applies to every number formatted; cleanup
    // restores it.
    QLocale::setDefault(locale);
    DecodeSession state;
    const QByteArray log = ExportFixtureLog();
    DecodeKissBytes(state, log);
    QCOMPARE(csvOf(state.beacons()), csv);
}

void TestCsvWriter::emptyStore_writesHeaderAlone()
{
    DecodeSession state;
    QCOMPARE(csvOf(state.beacons()), Header);
}

// Slots above the count keep an earlier load's beacons; they are not exported.
void TestCsvWriter::countReset_writesOnlyTheNewLoad()
{
    DecodeSession state;
    const QByteArray log = ExportFixtureLog();
    DecodeKissBytes(state, log);
    // The second load is one beacon with byte 36 set to 4. The only value line expected starts
    // with 4 in its Mode field.
    state.resetCount();
    const QByteArray second = KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 36, 4));
    DecodeKissBytes(state, second);
    QCOMPARE(csvOf(state.beacons()), Header + "4;4.5;0;25;50;21.25;20;19.75;\r\n");
}

// Millions of lines are made in blocks on every core: each line comes out
// whole, in slot order, as the beacon's line alone.
void TestCsvWriter::manyBlocks_linesInSlotOrder()
{
    // Builds the reference lines: each of the 251 numbered beacons is decoded into its own session
    // and written alone, and the header is cut off to leave just its value line.
    QByteArrayList alone;
    for (int n = 0; n < 251; ++n) {
        DecodeSession one;
        DecodeKissBytes(one, KissBytes::numberedBeacon(n));
        alone << csvOf(one.beacons()).mid(Header.size());
    }
    QByteArray log;
    // 10000 slots cycle through the 251 beacons, so each line's expected text is known by slot %
    // 251. A line out of order, or merged with a neighbour, changes the output.
    for (int slot = 0; slot < 10000; ++slot)
        log += KissBytes::numberedBeacon(slot % 251);
    DecodeSession many;
    DecodeKissBytes(many, log);
    QByteArray expected = Header;
    for (int slot = 0; slot < 10000; ++slot)
        expected += alone[slot % 251];
    QCOMPARE(csvOf(many.beacons()), expected);
}

QTEST_APPLESS_MAIN(TestCsvWriter)
#include "tst_csv_writer.moc"
