/*
 * These tests check that WriteTlmReport writes a fixed-width, CRLF-ended, one-byte-per-character
 * text report. The report holds a header, the receive-time lines and a two-column channel table
 * built from ChannelRowTexts. reportOf writes into a QBuffer and returns either the bytes or a
 * marker text, so each test compares whole byte arrays. The rows come from ShownChannelRows for a
 * store slot, and some tests edit them to mimic what the window's controls display. Tests that set
 * the default locale rely on cleanup to restore the C locale after each slot.
 */
#include "export/export_formats.h"
#include "decode_bytes.h"

#include "session/decode_session.h"
#include "export_fixture.h"

#include <QBuffer>
#include <QTest>

class TestTlmReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs cleanup after every test function. Without it, a locale set in one test would change
    // the row texts of the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    // The title must be 56 characters, the same width as the row of '=' under it in Head.
    void titleLine_is56Characters();
    void fixture_writesReport_data();
    void fixture_writesReport();
    void emptyStore_writesEightLines();
    void windowTexts_longValuePushesUnitAndLatin1IsOneByte();
    void windowTexts_localeDigitsAndSignsBecomeAscii();
    void windowTexts_characterWithoutLatin1_writesNoReport();
};

// Every report starts with the title, a 56-character underline and a blank line, each ending in
// CRLF.
static const QByteArray Head = "QUENDAR FM Telemetry Decoder   by QUENDAR ground station\r\n"
                               "========================================================\r\n"
                               "\r\n";

// On failure, reportOf returns a short text instead of the bytes, so a QCOMPARE against an
// expected report fails and shows it.
static QByteArray reportOf(const BeaconStore &store, const ChannelRowTexts &rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!WriteTlmReport(buffer, store, rows))
        return "write failed";
    return buffer.data();
}

void TestTlmReport::titleLine_is56Characters()
{
    QCOMPARE(TlmTitleLine().size(), 56);
    QVERIFY(TlmTitleLine().startsWith(QLatin1String("QUENDAR FM Telemetry Decoder   ")));
}

void TestTlmReport::fixture_writesReport_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("shownSlot");
    QTest::addColumn<QByteArray>("report");
    // The receive-time lines and the blank line after them are the same in every row, whatever the
    // locale.
    const QByteArray rxTimes = "2017-06-21 12:00:00 | \r\n"
                               "2017-06-21 12:00:00 | \r\n"
                               "21.06.2017 12:00:20 | \r\n"
                               "\r\n";
    // In the table, names are padded to 20 characters and values to 10. The left unit is padded to
    // 11 characters and the right unit to 8, and the two halves are joined by "|  ".
    QTest::addRow("English, nominal beacon shown")
        << QLocale(QLocale::English, QLocale::UnitedStates) << 1
        << Head + rxTimes
               + "Mode                NOMINAL              |  Batt Voltage        4.50      V       \r\n"
                 "Batt Current        0.00      mA         |  3V3 Bus Current     25.00     mA      \r\n"
                 "5V Bus Current      50.00     mA         |  COMM Temperature    21.25     C       \r\n"
                 "EPS Temperature     20        C          |  Battery Temperature 19.75     C       \r\n";
    // Slot 3's mode has no name, so its number is printed in the mode column.
    QTest::addRow("English, unnamed mode shown")
        << QLocale(QLocale::English, QLocale::UnitedStates) << 3
        << Head + rxTimes
               + "Mode                2                    |  Batt Voltage        4.50      V       \r\n"
                 "Batt Current        7.87      mA         |  3V3 Bus Current     25.00     mA      \r\n"
                 "5V Bus Current      50.00     mA         |  COMM Temperature    21.25     C       \r\n"
                 "EPS Temperature     20        C          |  Battery Temperature 19.75     C       \r\n";
    // German's decimal comma has a Latin-1 form, so it stays in the file.
    QTest::addRow("German, extreme beacon shown")
        << QLocale(QLocale::German, QLocale::Germany) << 2
        << Head + rxTimes
               + "Mode                SAFE                 |  Batt Voltage        15,75     V       \r\n"
                 "Batt Current        -968,50   mA         |  3V3 Bus Current     6375,00   mA      \r\n"
                 "5V Bus Current      0,00      mA         |  COMM Temperature    0         C       \r\n"
                 "EPS Temperature     -15       C          |  Battery Temperature 0,25      C       \r\n";
    // The window shows U+066B, which has no Latin-1 form: the file has ".".
    const QByteArray pointTable =
        "Mode                SAFE                 |  Batt Voltage        15.75     V       \r\n"
        "Batt Current        -968.50   mA         |  3V3 Bus Current     6375.00   mA      \r\n"
        "5V Bus Current      0.00      mA         |  COMM Temperature    0         C       \r\n"
        "EPS Temperature     -15       C          |  Battery Temperature 0.25      C       \r\n";
    QTest::addRow("Arabic, Egypt, extreme beacon shown")
        << QLocale(QLocale::Arabic, QLocale::Egypt) << 2 << Head + rxTimes + pointTable;
    QTest::addRow("Persian, Iran, extreme beacon shown")
        << QLocale(QLocale::Persian, QLocale::Iran) << 2 << Head + rxTimes + pointTable;
}

void TestTlmReport::fixture_writesReport()
{
    QFETCH(QLocale, locale);
    QFETCH(int, shownSlot);
    QFETCH(QByteArray, report);
    // The default locale is set before the rows are made, so the row texts follow it. Only the
    // expected tables differ between rows.
    QLocale::setDefault(locale);
    DecodeSession state;
    const QByteArray log = ExportFixtureLog();
    DecodeKissBytes(state, log);
    QCOMPARE(reportOf(state.beacons(), ShownChannelRows(state.beacons(), shownSlot)), report);
}

// With no beacons, a single blank line takes the place of the receive times, and the table keeps
// its four lines with empty values. The count is 3 header lines, plus 1 blank line, plus 4 table
// lines, making 8 CRLFs.
void TestTlmReport::emptyStore_writesEightLines()
{
    DecodeSession state;
    const QByteArray report = reportOf(state.beacons(), ShownChannelRows(state.beacons(), 1));
    QCOMPARE(report,
             Head + "\r\n"
                 + "Mode                                     |  Batt Voltage                  V       \r\n"
                   "Batt Current                  mA         |  3V3 Bus Current               mA      \r\n"
                   "5V Bus Current                mA         |  COMM Temperature              C       \r\n"
                   "EPS Temperature               C          |  Battery Temperature           C       \r\n");
    QCOMPARE(report.count("\r\n"), 8);
}

// The window hands over what its controls show, whatever that is.
void TestTlmReport::windowTexts_longValuePushesUnitAndLatin1IsOneByte()
{
    DecodeSession state;
    ChannelRowTexts rows = ShownChannelRows(state.beacons(), 1);
    // rows[3] is the right half of the second table line, 3V3 Bus Current. Its twelve-character
    // value overflows the ten-character field and pushes the unit right, but the unit is still
    // padded to 8 characters.
    rows[3].value = QStringLiteral("123456789012");
    // U+00B0 becomes the single byte 0xB0. The unit therefore takes two bytes and is padded with
    // six spaces.
    rows[5].unit = QStringLiteral("\u00B0C");
    // Splitting on '\n' leaves the '\r' on each line. Index 4 is the first table line, because the
    // header takes three lines and the empty receive-time block takes one.
    const QList<QByteArray> lines = reportOf(state.beacons(), rows).split('\n');
    QCOMPARE(lines.at(5), QByteArray("Batt Current                  mA         |  "
                                     "3V3 Bus Current     123456789012mA      \r"));
    QCOMPARE(lines.at(6), QByteArray("5V Bus Current                mA         |  "
                                     "COMM Temperature              \xB0" "C      \r"));
}

// Whatever digits and signs the window's texts use, the file's table keeps
// its columns and holds plain ASCII numbers.
void TestTlmReport::windowTexts_localeDigitsAndSignsBecomeAscii()
{
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    DecodeSession state;
    ChannelRowTexts rows = ShownChannelRows(state.beacons(), 1);
    // rows[1] is Batt Voltage and rows[2] is Batt Current. The file must show their values as
    // ASCII "4.50" and "-968.50", with the mark before the minus dropped.
    rows[1].value = QStringLiteral("\u0664\u066B\u0665\u0660");          // 4.50 in Arabic-Indic digits
    rows[2].value = QStringLiteral("\u061C-\u0669\u0666\u0668\u066B\u0665\u0660");   // the locale's minus sign
    const QList<QByteArray> lines = reportOf(state.beacons(), rows).split('\n');
    QCOMPARE(lines.at(4), QByteArray("Mode                                     |  "
                                     "Batt Voltage        4.50      V       \r"));
    QCOMPARE(lines.at(5), QByteArray("Batt Current        -968.50   mA         |  "
                                     "3V3 Bus Current               mA      \r"));
}

// A character the file cannot hold fails the report rather than turn into "?".
void TestTlmReport::windowTexts_characterWithoutLatin1_writesNoReport()
{
    DecodeSession state;
    ChannelRowTexts rows = ShownChannelRows(state.beacons(), 1);
    // rows[6] is EPS Temperature, and U+2103 has no Latin-1 form.
    rows[6].unit = QStringLiteral("\u2103");   // DEGREE CELSIUS
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(!WriteTlmReport(buffer, state.beacons(), rows));
    // Whatever reached the buffer before the failure holds no '?' that replaced the character.
    QVERIFY(!buffer.data().contains('?'));
}

QTEST_APPLESS_MAIN(TestTlmReport)
#include "tst_tlm_report.moc"
