// Inputs on which the fuzzers once found a fault. They run in every build;
// the sanitizer build of ./test.sh catches a fault coming back.
#include "session/decode_session.h"

#include "kiss_framing.h"

#include <QDir>
#include <QTest>

// Each file in FUZZ_DATA_DIR whose name starts with kiss- becomes one data row, named after the
// file.
class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void kissLog_decodesAlikeWholeAndSplit_data();
    void kissLog_decodesAlikeWholeAndSplit();
};

void TestFuzzRegressions::kissLog_decodesAlikeWholeAndSplit_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(FUZZ_DATA_DIR));
    const QStringList names = dir.entryList({QStringLiteral("kiss-*")}, QDir::Files);
    // An empty directory would give no rows and pass silently, so the data function fails instead.
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestFuzzRegressions::kissLog_decodesAlikeWholeAndSplit()
{
    QFETCH(QString, path);
    DecodeSession whole;
    QVERIFY(whole.DecodeKissFile(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The bytes are framed as a stream read three bytes at a time, which must match framing them
    // in place. Sorting in three parts must match sorting them whole. The session's frame log must
    // hold the same lines in the same order.
    const FramedLines split = FrameAsStream(bytes, 3);
    QCOMPARE(split, FrameInPlace(bytes));
    QCOMPARE(SortInParts(bytes, {bytes.size() / 3, bytes.size() * 2 / 3}), SortInParts(bytes, {}));
    QCOMPARE(split.lines.size(), whole.frameLog().count());
    for (qsizetype i = 0; i < whole.frameLog().count(); ++i)
        QCOMPARE(split.lines[i], whole.frameLog().line(i));
}

QTEST_APPLESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
