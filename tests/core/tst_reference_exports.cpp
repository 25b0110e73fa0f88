#include "export/export_formats.h"
#include "session/decode_session.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

// The writers against files they wrote before they were made faster: every
// byte value in every channel and address byte, the on-board clock on both
// sides of each new year to 2136, beacons before the first stamp.
class TestReferenceExports : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void everyByte_writesReferenceBytes_data();
    void everyByte_writesReferenceBytes();
    void anyLocale_onlyDecimalSignDiffers_data();
    void anyLocale_onlyDecimalSignDiffers();
};

using Format = const ExportFormat *;
Q_DECLARE_METATYPE(Format)

static QByteArray readReference(const QString &name)
{
    QFile file(QStringLiteral(EXPORTS_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What `format` makes of every-byte.kss in the default locale, the report's
// channel table from beacon 5 (mode byte 4: EOP MODE); "(failed)" when the
// log cannot be read or the writer fails.
static QByteArray everyByteExport(const ExportFormat &format)
{
    DecodeSession session;
    if (!session.DecodeKissFile(QStringLiteral(EXPORTS_DIR "/every-byte.kss"))
        || session.beacons().BeaconCount() != 284)
        return "(failed)";
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ChannelRowTexts rows = ShownChannelRows(session.beacons(), 5);
    return format.write(buffer, {session.beacons(), rows}) ? buffer.data() : QByteArray("(failed)");
}

void TestReferenceExports::everyByte_writesReferenceBytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("reference");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const ExportFormat *format : ExportFormats) {
        const QString extension = QString::fromLatin1(format->extension);
        QTest::addRow("%s, German", format->name) << german << format << "every-byte.de_DE" + extension;
        QTest::addRow("%s, English", format->name) << english << format << "every-byte.en_US" + extension;
    }
}

void TestReferenceExports::everyByte_writesReferenceBytes()
{
    QFETCH(QLocale, locale);
    QFETCH(Format, format);
    QFETCH(QString, reference);
    const QByteArray expected = readReference(reference);
    QVERIFY2(!expected.isEmpty(), qPrintable(reference));
    QLocale::setDefault(locale);
    const QByteArray written = everyByteExport(*format);
    // The first differing line says more than a comparison of whole files.
    const QList<QByteArray> lines = written.split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    for (qsizetype i = 0; i < std::min(lines.size(), expectedLines.size()); ++i)
        QCOMPARE(lines[i], expectedLines[i]);
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
}

void TestReferenceExports::anyLocale_onlyDecimalSignDiffers_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const QLocale &locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        QTest::addRow("%s", qPrintable(locale.bcp47Name())) << locale;
}

// The English file with the locale's decimal sign in its numbers: all of the
// CSV file, the channel table at the end of the report.
static QByteArray withDecimalSign(QByteArray english, char sign)
{
    const qsizetype table = english.startsWith("Mode;") ? 0 : english.lastIndexOf("\r\n\r\n");
    return english.left(table) + english.mid(table).replace('.', sign);
}

// In every locale the CSV file and the report are the English ones but for
// the decimal sign, which is the locale's own where Latin-1 has it and "."
// otherwise; the listing does not depend on the locale at all.
void TestReferenceExports::anyLocale_onlyDecimalSignDiffers()
{
    QFETCH(QLocale, locale);
    const QString point = locale.decimalPoint();
    const char sign = point.size() == 1 && point[0].unicode() <= 0xFF ? char(point[0].unicode()) : '.';
    QLocale::setDefault(locale);
    for (const auto &[format, name] :
         {std::pair{&CsvExport, "every-byte.en_US.csv"}, {&TlmExport, "every-byte.en_US.tlm"}}) {
        const QByteArray english = readReference(QString::fromLatin1(name));
        QVERIFY(!english.isEmpty());
        const QByteArray written = everyByteExport(*format);
        QVERIFY2(!written.contains('?'), name);
        QCOMPARE(written, withDecimalSign(english, sign));
    }
    QCOMPARE(everyByteExport(JsonLinesExport), readReference(QStringLiteral("every-byte.en_US.jsonl")));
}

QTEST_APPLESS_MAIN(TestReferenceExports)
#include "tst_reference_exports.moc"
