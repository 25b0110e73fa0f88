/*
 * Checks the text helpers that turn beacon values into what the user sees: hex bytes, locale-aware
 * numbers, per-channel display texts and date-times counted in seconds from 2000-01-01 00:00. Each
 * data row gives a locale, an input and the exact expected text. The helpers take no locale, so
 * each test sets that locale as the process default first, and cleanup puts C back. The last test
 * walks every day a 32-bit seconds counter reaches and checks the ISO text against QDateTime.
 */
#include "beacon/channel_table.h"
#include "text/date_text.h"
#include "text/hex_byte.h"
#include "text/number_text.h"

#include <QTest>

class TestTexts : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, so a German default set by one row cannot change the expected
    // texts of the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void hexByte();
    void numberText_data();
    void numberText();
    void displayText_data();
    void displayText();
    void dateTimeText_data();
    void dateTimeText();
    void isoDateTime_sameAsCalendarEveryDay();
};

void TestTexts::hexByte()
{
    // Always two upper-case digits, zero-padded: 15 gives "0F", not "F" or "0f".
    QCOMPARE(HexByte(0), QByteArray("00"));
    QCOMPARE(HexByte(15), QByteArray("0F"));
    QCOMPARE(HexByte(16), QByteArray("10"));
    QCOMPARE(HexByte(0xC0), QByteArray("C0"));
}

// The two locales differ in decimal separator and in date order, which is what the rows below tell
// apart.
static const QLocale German(QLocale::German, QLocale::Germany);
static const QLocale English(QLocale::English, QLocale::UnitedStates);

void TestTexts::numberText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("quarter, English") << English << 21.25 << "21.25";
    QTest::addRow("quarter, German") << German << 21.25 << "21,25";
    // Trailing zeros are dropped: -15.0 becomes "-15".
    QTest::addRow("negative whole") << German << -15.0 << "-15";
    QTest::addRow("zero") << English << 0.0 << "0";
    // No group separator, so 6375 stays "6375" rather than "6,375".
    QTest::addRow("no grouping") << English << 6375.0 << "6375";
    // At most 15 significant digits: 1039.3700787401574 keeps four digits before the separator and
    // eleven after, rounded up from ...015|74 to ...016.
    QTest::addRow("no grouping, German") << German << 1039.3700787401574 << "1039,37007874016";
    QTest::addRow("15 significant digits") << English << -968.503937007874 << "-968.503937007874";
}

void TestTexts::numberText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(NumberText(value), text);
}

void TestTexts::displayText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Channel 0 is the mode: 0, 1, 3 and 4 have names, while 2 and 255 fall back to the plain
    // number.
    QTest::addRow("mode 0") << English << 0 << 0.0 << "SAFE";
    QTest::addRow("mode 1") << English << 0 << 1.0 << "INITIAL";
    QTest::addRow("mode 2") << English << 0 << 2.0 << "2";
    QTest::addRow("mode 3") << English << 0 << 3.0 << "NOMINAL";
    QTest::addRow("mode 4") << English << 0 << 4.0 << "EOP MODE";
    QTest::addRow("mode 255") << English << 0 << 255.0 << "255";
    // Channels 1 to 4 keep two decimals in every locale, rounding -968.5039... to -968.50 and
    // padding 0 to 0.00, still without grouping.
    QTest::addRow("voltage") << English << 1 << 4.5 << "4.50";
    QTest::addRow("voltage, German") << German << 1 << 4.5 << "4,50";
    QTest::addRow("current rounded") << English << 2 << -968.503937007874 << "-968.50";
    QTest::addRow("bus current, no grouping") << German << 3 << 6375.0 << "6375,00";
    QTest::addRow("zero current") << English << 4 << 0.0 << "0.00";
    // Channels 5 and 7 use the plain number text instead, so -15 shows no decimals.
    QTest::addRow("temperature") << German << 5 << 21.25 << "21,25";
    QTest::addRow("negative temperature") << English << 7 << -15.0 << "-15";
}

void TestTexts::displayText()
{
    QFETCH(QLocale, locale);
    QFETCH(int, channel);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(ChannelDisplayText(channel, value), text);
}

void TestTexts::dateTimeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // 551361600 s is 6381.5 days after 2000-01-01 00:00, which is noon on 2017-06-21; the time is
    // part of the text.
    QTest::addRow("German noon") << German << 551361600.0 << "21.06.2017 12:00:00";
    QTest::addRow("English noon") << English << 551361600.0 << "6/21/2017 12:00:00 PM";
    // At exactly midnight only the date is written, so 86400 s (one day) gives 2000-01-02 with no
    // time.
    QTest::addRow("German midnight") << German << 86400.0 << "02.01.2000";
    QTest::addRow("English midnight") << English << 86400.0 << "1/2/2000";
    // 2147483648 is 2^31 seconds, one past the largest signed 32-bit count; it must still land in
    // 2068.
    QTest::addRow("English after 2068") << English << 2147483648.0 << "1/19/2068 3:14:08 AM";
}

void TestTexts::dateTimeText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    const std::optional<QDateTime> date = ObcSecondsToDate(seconds);
    // Every row expects ObcSecondsToDate to give a date, not an empty optional.
    QVERIFY(date);
    QCOMPARE(DateTimeText(*date), text);
}

// The ISO text is worked out from the seconds without a date object: it must
// name the calendar's date-time on every day the clock can count, a different
// second of the day each time, up to its last second.
void TestTexts::isoDateTime_sameAsCalendarEveryDay()
{
    constexpr quint32 LastSecond = 0xFFFFFFFF;
    // 4294967295 / 86400 is 49710 remainder 23295, so the loop covers 49711 days.
    constexpr quint32 LastDay = LastSecond / 86400;
    for (quint32 day = 0; day <= LastDay; ++day) {
        // The second within day n is n * 7919 mod 86400, moving the time of day by 7919 s
        // (2:11:59) from day to day. Day 1, for example, gives 86400 + 7919 = 94319, which is
        // 2000-01-02T02:11:59. The largest sum, on day 49709, stays below 2^32, so nothing wraps.
        const quint32 seconds = day == LastDay ? LastSecond : day * 86400 + day * 7919 % 86400;
        const std::optional<QDateTime> date = ObcSecondsToDate(seconds);
        QVERIFY(date);
        const QByteArray calendar = date->toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
        // QFAIL only on a mismatch, so the message names the seconds value that broke; the first
        // failure ends the loop.
        if (IsoDateTimeText(seconds) != calendar)
            QFAIL(qPrintable(QStringLiteral("%1 seconds: %2, not %3").arg(seconds)
                                 .arg(QString::fromLatin1(IsoDateTimeText(seconds)), QString::fromLatin1(calendar))));
    }
    // Pins the last second to a literal as well, so an error shared by both routes still shows.
    QCOMPARE(IsoDateTimeText(LastSecond), QByteArray("2136-02-07T06:28:15"));
}

// No QApplication is created: nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
