/*
 * Tests the text forms of numbers, channel values and times. HexByte, NumberText and
 * ChannelDisplayText follow QLocale's default, and FileTextForm turns shown text into bytes for a
 * file. DateTimeText, ObcSecondsToDate and IsoDateTimeText turn a count of seconds into a date and
 * time. Each locale test sets the default locale first, and cleanup puts the C locale back, so
 * that no test carries its locale into the next. The widest checks run DateTimeText in every
 * locale Qt knows and IsoDateTimeText on every day the unsigned 32-bit second count reaches.
 */
#include "beacon/channel_table.h"
#include "export/export_text.h"
#include "text/date_text.h"
#include "text/hex_byte.h"
#include "text/number_text.h"

#include <QRegularExpression>
#include <QTest>

class TestTexts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void hexByte();
    void numberText_data();
    void numberText();
    void displayText_data();
    void displayText();
    void fileText_data();
    void fileText();
    void dateTimeText_data();
    void dateTimeText();
    void dateTimeText_anyLocale_noZoneLeftovers_data();
    void dateTimeText_anyLocale_noZoneLeftovers();
    void isoDateTime_sameAsCalendarEveryDay();
};

// Two upper-case hex digits, with a leading zero below 16.
void TestTexts::hexByte()
{
    QCOMPARE(HexByte(0), QByteArray("00"));
    QCOMPARE(HexByte(15), QByteArray("0F"));
    QCOMPARE(HexByte(16), QByteArray("10"));
    QCOMPARE(HexByte(0xC0), QByteArray("C0"));
}

static const QLocale German(QLocale::German, QLocale::Germany);
static const QLocale English(QLocale::English, QLocale::UnitedStates);

void TestTexts::numberText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("quarter, English") << English << 21.25 << "21.25";
    QTest::addRow("quarter, German") << German << 21.25 << "21,25";
    // Whole values lose the decimal part, so -15.0 prints as "-15" and 0.0 as "0".
    QTest::addRow("negative whole") << German << -15.0 << "-15";
    QTest::addRow("zero") << English << 0.0 << "0";
    QTest::addRow("no grouping") << English << 6375.0 << "6375";
    // Fifteen significant digits and no group separator: 1039.3700787401574 rounds to
    // 1039.37007874016, printed with the German comma.
    QTest::addRow("no grouping, German") << German << 1039.3700787401574 << "1039,37007874016";
    QTest::addRow("15 significant digits") << English << -968.503937007874 << "-968.503937007874";
    // The locale's digits, as the rest of the window shows them; "-" stays.
    QTest::addRow("Arabic-Indic digits") << QLocale(QLocale::Arabic, QLocale::Egypt) << -968.5
                                         << "-\u0669\u0666\u0668\u066B\u0665";
    QTest::addRow("Extended Arabic-Indic digits") << QLocale(QLocale::Persian, QLocale::Iran) << 2017.0
                                                  << "\u06F2\u06F0\u06F1\u06F7";
    QTest::addRow("Devanagari digits") << QLocale(QLocale::Marathi, QLocale::India) << 21.25
                                       << "\u0968\u0967.\u0968\u096B";
    // Each Adlam digit takes two UTF-16 units, so the expected text is built from code points with
    // fromUcs4.
    QTest::addRow("Adlam digits, two units each") << QLocale(QLocale::Fulah, QLocale::AdlamScript, QLocale::Senegal)
                                                  << 30.0 << QString::fromUcs4(U"\U0001E953\U0001E950");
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
    // Channel 0 names modes 0, 1, 3 and 4 and shows any other value, such as 2 or 255, as a plain
    // number.
    QTest::addRow("mode 0") << English << 0 << 0.0 << "SAFE";
    QTest::addRow("mode 1") << English << 0 << 1.0 << "INITIAL";
    QTest::addRow("mode 2") << English << 0 << 2.0 << "2";
    QTest::addRow("mode 3") << English << 0 << 3.0 << "NOMINAL";
    QTest::addRow("mode 4") << English << 0 << 4.0 << "EOP MODE";
    QTest::addRow("mode 255") << English << 0 << 255.0 << "255";
    // Channels 1 to 4 show exactly two decimals, so 4.5 gives "4.50", while channel 7 shows -15
    // with none.
    QTest::addRow("voltage") << English << 1 << 4.5 << "4.50";
    QTest::addRow("voltage, German") << German << 1 << 4.5 << "4,50";
    QTest::addRow("current rounded") << English << 2 << -968.503937007874 << "-968.50";
    // Two decimals, but no group separator even above a thousand.
    QTest::addRow("bus current, no grouping") << German << 3 << 6375.0 << "6375,00";
    QTest::addRow("zero current") << English << 4 << 0.0 << "0.00";
    QTest::addRow("temperature") << German << 5 << 21.25 << "21,25";
    QTest::addRow("negative temperature") << English << 7 << -15.0 << "-15";
    QTest::addRow("voltage, Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << 1 << 4.5
                                     << "\u0664\u066B\u0665\u0660";
    // A mode without a name still uses the locale's digits.
    QTest::addRow("mode 2, Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << 0 << 2.0 << "\u0662";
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

// The file's form of a shown text: a sign without a Latin-1 form becomes its
// ASCII counterpart, everything else stays.
void TestTexts::fileText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("file");
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QTest::addRow("German comma kept") << German << "-968,50" << QByteArray("-968,50");
    QTest::addRow("English point kept") << English << "4.50" << QByteArray("4.50");
    QTest::addRow("Arabic decimal sign") << arabic << "4\u066B" "50" << QByteArray("4.50");
    QTest::addRow("Persian decimal sign") << persian << "-448\u066B" "82" << QByteArray("-448.82");
    QTest::addRow("Arabic-Indic digits") << arabic << "\u0664\u066B\u0665" << QByteArray("4.5");
    QTest::addRow("Extended Arabic-Indic digits") << persian << "\u06F2\u06F0\u06F1\u06F7" << QByteArray("2017");
    QTest::addRow("Bengali digits") << QLocale(QLocale::Bengali, QLocale::Bangladesh) << "\u09E8\u09EB"
                                    << QByteArray("25");
    QTest::addRow("Adlam digits, two units each") << QLocale(QLocale::Fulah, QLocale::AdlamScript, QLocale::Senegal)
                                                  << QString::fromUcs4(U"\U0001E953\U0001E950") << QByteArray("30");
    // A minus sign made of more than one character still comes out as the single ASCII '-'.
    QTest::addRow("Arabic minus sign") << arabic << "\u061C-15" << QByteArray("-15");
    QTest::addRow("Finnish minus sign") << QLocale(QLocale::Finnish, QLocale::Finland) << "\u2212" "15,25"
                                        << QByteArray("-15,25");
    QTest::addRow("mode name") << arabic << "EOP MODE" << QByteArray("EOP MODE");
    // The literal is split so that C is not read as another hex digit of \xB0; the degree sign has
    // a Latin-1 form and is written as its single byte.
    QTest::addRow("Latin-1 unit") << English << "\u00B0" "C" << QByteArray("\xB0" "C");
    QTest::addRow("no Latin-1 form: nothing") << English << "\u2103" << QByteArray();
}

void TestTexts::fileText()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    QFETCH(QByteArray, file);
    const std::optional<QByteArray> bytes = FileTextForm(locale).bytes(shown);
    // An empty expected value stands for no result at all, so no row can expect bytes() to give an
    // empty array.
    QCOMPARE(bytes.has_value(), !file.isEmpty());
    if (bytes)
        QCOMPARE(*bytes, file);
}

void TestTexts::dateTimeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // 551361600 seconds are 6381 days and 43200 seconds, which is noon.
    QTest::addRow("German noon") << German << 551361600.0 << "21.06.2017 12:00:00";
    QTest::addRow("English noon") << English << 551361600.0 << "6/21/2017 12:00:00 PM";
    // 86400 seconds are one whole day; at midnight the text carries only the date.
    QTest::addRow("German midnight") << German << 86400.0 << "02.01.2000";
    QTest::addRow("English midnight") << English << 86400.0 << "1/2/2000";
    // 2147483648 is 2^31 seconds, one past the largest signed 32-bit count, and it still converts.
    QTest::addRow("English after 2068") << English << 2147483648.0 << "1/19/2068 3:14:08 AM";
    // 2068-01-19 15:47:28; the zone and what went with it are gone.
    QTest::addRow("Spanish: zone in brackets") << QLocale(QLocale::Spanish, QLocale::Spain) << 2147528848.0
                                               << "19/1/2068 15:47:28";
    // These rows use 2147528848, which is 2^31 plus 45200 seconds (12:33:20), so the English row's
    // 3:14:08 AM becomes 15:47:28, or 3:47:28 on a 12-hour clock.
    QTest::addRow("Chinese, Taiwan: zone in square brackets, day period")
        << QLocale(QLocale::Chinese, QLocale::Taiwan) << 2147528848.0 << "2068/1/19 \u4E0B\u5348" "3:47:28";
    QTest::addRow("Belarusian: zone after a comma") << QLocale(QLocale::Belarusian, QLocale::Belarus)
                                                    << 2147528848.0 << "19.01.2068 15:47:28";
    QTest::addRow("Albanian: zone after a comma") << QLocale(QLocale::Albanian, QLocale::Albania)
                                                  << 2147528848.0 << "19.1.2068 3:47:28 E PASDITES";
}

void TestTexts::dateTimeText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    // ObcSecondsToDate gives an optional; the test fails on an empty one before it is
    // dereferenced.
    const std::optional<QDateTime> date = ObcSecondsToDate(seconds);
    QVERIFY(date);
    QCOMPARE(DateTimeText(*date), text);
}

// The locale's digits for ASCII ones.
static QString localeDigits(const QLocale &locale, const char *ascii)
{
    // The zero digit is taken as one code point, because it can span two UTF-16 units as in Adlam;
    // an empty result falls back to '0'. Every other digit is zero plus its offset, since Unicode
    // places a script's ten decimal digits in consecutive code points.
    const char32_t zero = locale.zeroDigit().toUcs4().value(0, U'0');
    QString text;
    for (const char *c = ascii; *c; ++c) {
        const char32_t digit = zero + char32_t(*c - '0');
        text += QString::fromUcs4(&digit, 1);
    }
    return text;
}

void TestTexts::dateTimeText_anyLocale_noZoneLeftovers_data()
{
    QTest::addColumn<QLocale>("locale");
    // One row for each locale Qt has data for, named by its BCP 47 tag, so a failure names its
    // locale.
    for (const QLocale &locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        QTest::addRow("%s", qPrintable(locale.bcp47Name())) << locale;
}

// 2068-01-19 15:47:28 in every locale: the hour (15, or 3 on a 12-hour
// clock; no other field has a 3), minutes, seconds and a four-digit year
// present, no brackets left empty, no separator left dangling.
void TestTexts::dateTimeText_anyLocale_noZoneLeftovers()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    const QString text = DateTimeText(*ObcSecondsToDate(2147528848.0));
    // Matches ASCII and full-width brackets with nothing but blanks between them, which is what
    // cutting a zone out of brackets can leave.
    static const QRegularExpression emptyBrackets(QStringLiteral("[(\\[{\uFF08\uFF3B]\\s*[)\\]}\uFF09\uFF3D]"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    // Matches a blank or a comma-like sign at either end, two blanks in a row, or a blank before a
    // comma-like sign, the shapes a removed zone can leave behind.
    static const QRegularExpression danglingSeparator(QStringLiteral("^[\\s,;\u060C]|[\\s,;\u060C]$|\\s\\s|\\s[,;\u060C]"),
                                                      QRegularExpression::UseUnicodePropertiesOption);
    QVERIFY2(!text.contains(emptyBrackets), qPrintable(text));
    QVERIFY2(!text.contains(danglingSeparator), qPrintable(text));
    // The year and the time fields are looked for in the locale's own digits, so locales without
    // Latin digits pass too.
    QVERIFY2(text.contains(localeDigits(locale, "2068")), qPrintable(text));
    QVERIFY2(text.contains(localeDigits(locale, "15")) || text.contains(localeDigits(locale, "3")), qPrintable(text));
    QVERIFY2(text.contains(localeDigits(locale, "47")), qPrintable(text));
    QVERIFY2(text.contains(localeDigits(locale, "28")), qPrintable(text));
}

// The ISO text is worked out from the seconds without a date object: it must
// name the calendar's date-time on every day the clock can count, a different
// second of the day each time, up to its last second.
void TestTexts::isoDateTime_sameAsCalendarEveryDay()
{
    // LastDay = 4294967295 / 86400 = 49710, the last day that the unsigned 32-bit count reaches.
    constexpr quint32 LastSecond = 0xFFFFFFFF;
    constexpr quint32 LastDay = LastSecond / 86400;
    for (quint32 day = 0; day <= LastDay; ++day) {
        // Any other day tests second (day * 7919) % 86400 of that day; day 1, for example, gives
        // 86400 + 7919 = 94319. The last day tests the count's final second, 23295 seconds into
        // it, and 49709 * 86400 + 86399 still fits in quint32.
        const quint32 seconds = day == LastDay ? LastSecond : day * 86400 + day * 7919 % 86400;
        const std::optional<QDateTime> date = ObcSecondsToDate(seconds);
        QVERIFY(date);
        const QByteArray calendar = date->toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
        // A message is built only on a mismatch, naming the seconds, the ISO text and the
        // calendar's text.
        if (IsoDateTimeText(seconds) != calendar)
            QFAIL(qPrintable(QStringLiteral("%1 seconds: %2, not %3").arg(seconds)
                                 .arg(QString::fromLatin1(IsoDateTimeText(seconds)), QString::fromLatin1(calendar))));
    }
    // The final second lies 23295 seconds after its midnight, which is 06:28:15, the top of the
    // unsigned range.
    QCOMPARE(IsoDateTimeText(LastSecond), QByteArray("2136-02-07T06:28:15"));
}

QTEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
