/*
 * Checks the plain-text telemetry report byte for byte. The report holds a fixed title block, one
 * line per receive time, a blank line, then the channels in four CRLF lines of two columns each.
 * reportOf writes it into an in-memory QBuffer. The channel texts come from ShownChannelRows for
 * one beacon slot of a DecodeSession that has decoded the fixture KISS log, or are edited by hand
 * to stand for what the window's controls show. The locale is set as the default before decoding,
 * and cleanup restores C.
 */
#include "export/tlm_report.h"

#include "session/decode_session.h"
#include "session/decode_session.h"
#include "export_fixture.h"

#include <QBuffer>
#include <QTest>

class TestTlmReport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void titleLine_is56Characters();
    void fixture_writesReport_data();
    void fixture_writesReport();
    void emptyStore_writesEightLines();
    void windowTexts_longValuePushesUnitAndLatin1IsOneByte();
};

// The title is 56 characters, the rule under it is 56 '=' signs, and every line ends in CRLF.
static const QByteArray Head = "QUENDAR FM Telemetry Decoder   by QUENDAR ground station\r\n"
                               "========================================================\r\n"
                               "\r\n";

// Returns the text "write failed" when WriteTlmReport reports failure, so a failed write shows up
// in the QCOMPARE diff instead of as empty output.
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
    // The title must match the width of the rule below it.
    QCOMPARE(TlmTitleLine().size(), 56);
    QVERIFY(TlmTitleLine().startsWith(QLatin1String("QUENDAR FM Telemetry Decoder   ")));
}

void TestTlmReport::fixture_writesReport_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("shownSlot");
    QTest::addColumn<QByteArray>("report");
    // The receive-time lines are the same in every row whatever the default locale, so the locale
    // does not reformat them.
    const QByteArray rxTimes = "2017-06-21 12:00:00 | \r\n"
                               "2017-06-21 12:00:00 | \r\n"
                               "21.06.2017 12:00:20 | \r\n"
                               "\r\n";
    // Each channel line is a label padded to 20, a value to 10 and a unit to 11, then "|  ", then
    // the right column's label to 20, value to 10 and unit to 8. Slot 1 holds the nominal beacon.
    QTest::addRow("English, nominal beacon shown")
        << QLocale(QLocale::English, QLocale::UnitedStates) << 1
        << Head + rxTimes
               + "Mode                NOMINAL              |  Batt Voltage        4.50      V       \r\n"
                 "Batt Current        0.00      mA         |  3V3 Bus Current     25.00     mA      \r\n"
                 "5V Bus Current      50.00     mA         |  COMM Temperature    21.25     C       \r\n"
                 "EPS Temperature     20        C          |  Battery Temperature 19.75     C       \r\n";
    // Slot 3 has mode 2, which has no name and so is written as the number.
    QTest::addRow("English, unnamed mode shown")
        << QLocale(QLocale::English, QLocale::UnitedStates) << 3
        << Head + rxTimes
               + "Mode                2                    |  Batt Voltage        4.50      V       \r\n"
                 "Batt Current        7.87      mA         |  3V3 Bus Current     25.00     mA      \r\n"
                 "5V Bus Current      50.00     mA         |  COMM Temperature    21.25     C       \r\n"
                 "EPS Temperature     20        C          |  Battery Temperature 19.75     C       \r\n";
    // Slot 2 holds extreme values: German decimals, a negative current, 6375,00 without grouping,
    // and whole temperatures without decimals.
    QTest::addRow("German, extreme beacon shown")
        << QLocale(QLocale::German, QLocale::Germany) << 2
        << Head + rxTimes
               + "Mode                SAFE                 |  Batt Voltage        15,75     V       \r\n"
                 "Batt Current        -968,50   mA         |  3V3 Bus Current     6375,00   mA      \r\n"
                 "5V Bus Current      0,00      mA         |  COMM Temperature    0         C       \r\n"
                 "EPS Temperature     -15       C          |  Battery Temperature 0,25      C       \r\n";
}

void TestTlmReport::fixture_writesReport()
{
    QFETCH(QLocale, locale);
    QFETCH(int, shownSlot);
    QFETCH(QByteArray, report);
    QLocale::setDefault(locale);
    DecodeSession state;
    const QByteArray log = ExportFixtureLog();
    // The whole fixture log is decoded into the store; shownSlot only picks which beacon's values
    // fill the channel lines.
    state.DecodeKissBytes(log.constData(), log.size());
    QCOMPARE(reportOf(state.beacons(), ShownChannelRows(state.beacons(), shownSlot)), report);
}

void TestTlmReport::emptyStore_writesEightLines()
{
    DecodeSession state;
    const QByteArray report = reportOf(state.beacons(), ShownChannelRows(state.beacons(), 1));
    // With no beacons there are no receive-time lines, only the blank line after the head; values
    // are empty, but labels and units keep their padding.
    QCOMPARE(report,
             Head + "\r\n"
                 + "Mode                                     |  Batt Voltage                  V       \r\n"
                   "Batt Current                  mA         |  3V3 Bus Current               mA      \r\n"
                   "5V Bus Current                mA         |  COMM Temperature              C       \r\n"
                   "EPS Temperature               C          |  Battery Temperature           C       \r\n");
    // 3 head lines + 1 blank + 4 channel lines = 8 CRLFs.
    QCOMPARE(report.count("\r\n"), 8);
}

// The window hands over what its controls show, whatever that is.
void TestTlmReport::windowTexts_longValuePushesUnitAndLatin1IsOneByte()
{
    DecodeSession state;
    ChannelRowTexts rows = ShownChannelRows(state.beacons(), 1);
    // rows[3] is the right column of the second channel line: rows run left then right, top to
    // bottom.
    rows[3].value = QStringLiteral("123456789012");
    // U+00B0, the degree sign.
    rows[5].unit = QStringLiteral("\u00B0C");
    const QList<QByteArray> lines = reportOf(state.beacons(), rows).split('\n');
    // A 12-character value is written whole past its 10-wide field and pushes the unit right; the
    // unit is still padded to 8 after it.
    QCOMPARE(lines.at(5), QByteArray("Batt Current                  mA         |  "
                                     "3V3 Bus Current     123456789012mA      \r"));
    // The degree sign becomes the single Latin-1 byte 0xB0 and counts as one character of the
    // 8-wide unit field. The literal is split because C is a hex digit and would otherwise join
    // the \x escape.
    QCOMPARE(lines.at(6), QByteArray("5V Bus Current                mA         |  "
                                     "COMM Temperature              \xB0" "C      \r"));
}

// No QApplication: the report is built without widgets.
QTEST_APPLESS_MAIN(TestTlmReport)
#include "tst_tlm_report.moc"
