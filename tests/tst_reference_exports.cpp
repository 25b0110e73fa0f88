/*
 * Decodes the every-byte.kss log from EXPORTS_DIR, then writes it as CSV, a TLM report and JSON
 * lines under a German and an English default locale. Each result is compared byte for byte with a
 * stored reference file. Each writer is held as a Writer function, so one test body serves all six
 * rows. The locale is set before decoding and is put back to C after every row.
 */
#include "export/channel_rows.h"
#include "export/csv_writer.h"
#include "export/json_lines.h"
#include "export/tlm_report.h"
#include "session/decode_session.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <functional>

// The writers against files they wrote before they were made faster: every
// byte value in every channel and address byte, the on-board clock on both
// sides of each new year to 2136, beacons before the first stamp.
class TestReferenceExports : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every row, even a failed one, so no row leaves its locale to the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void everyByte_writesReferenceBytes_data();
    void everyByte_writesReferenceBytes();
};

using Writer = std::function<bool(QIODevice &, const BeaconStore &)>;
// Lets a std::function be held in a QTest data column.
Q_DECLARE_METATYPE(Writer)

static QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestReferenceExports::everyByte_writesReferenceBytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("reference");
    const Writer csv = [](QIODevice &out, const BeaconStore &store) { return WriteCsv(out, store); };
    const Writer tlm = [](QIODevice &out, const BeaconStore &store) {
        return WriteTlmReport(out, store, ShownChannelRows(store, 5));   // mode byte 4: EOP MODE
    };
    const Writer json = [](QIODevice &out, const BeaconStore &store) { return WriteJsonLines(out, store); };
    // Each row sets one of these as the default locale, so output that follows the locale is
    // checked in both.
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::addRow("CSV, German") << german << csv << "every-byte.de_DE.csv";
    QTest::addRow("CSV, English") << english << csv << "every-byte.en_US.csv";
    QTest::addRow("TLM report of beacon 5, German") << german << tlm << "every-byte.de_DE.tlm";
    QTest::addRow("TLM report of beacon 5, English") << english << tlm << "every-byte.en_US.tlm";
    QTest::addRow("JSON lines, German") << german << json << "every-byte.de_DE.jsonl";
    QTest::addRow("JSON lines, English") << english << json << "every-byte.en_US.jsonl";
}

void TestReferenceExports::everyByte_writesReferenceBytes()
{
    QFETCH(QLocale, locale);
    QFETCH(Writer, writer);
    QFETCH(QString, reference);
    const QString dir = QStringLiteral(EXPORTS_DIR "/");
    const QByteArray expected = readFile(dir + reference);
    // A missing reference file reads as empty and fails here, rather than as a mismatch later.
    QVERIFY2(!expected.isEmpty(), qPrintable(reference));
    QLocale::setDefault(locale);
    DecodeSession session;
    QVERIFY(session.DecodeKissFile(dir + QStringLiteral("every-byte.kss")));
    // 284 beacons are expected. Another count means the decoding changed before any writer ran.
    QCOMPARE(session.beacons().BeaconCount(), 284);

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(writer(buffer, session.beacons()));
    const QByteArray written = buffer.data();
    // The first differing line says more than a megabyte-long comparison.
    const QList<QByteArray> lines = written.split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    // Compares line by line up to the shorter list. The size and full-bytes checks that follow
    // catch extra lines or a missing final line break.
    for (qsizetype i = 0; i < std::min(lines.size(), expectedLines.size()); ++i)
        QCOMPARE(lines[i], expectedLines[i]);
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
}

QTEST_APPLESS_MAIN(TestReferenceExports)
#include "tst_reference_exports.moc"
