// Inputs on which the fuzzers once found a fault. They run in every build;
// the sanitizer build of ./test.sh catches a fault coming back.
#include "session/decode_session.h"
#include "session/decode_session.h"

#include <QDir>
#include <QTest>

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
    DecodeSession split;
    for (qsizetype i = 0; i < bytes.size(); i += 3)
        split.feed(bytes.constData() + i, std::min<qsizetype>(3, bytes.size() - i));
    split.finish();

    QCOMPARE(split.frameLog().count(), whole.frameLog().count());
    for (qsizetype i = 0; i < whole.frameLog().count(); ++i)
        QCOMPARE(split.frameLog().line(i), whole.frameLog().line(i));
    QCOMPARE(split.beacons().BeaconCount(), whole.beacons().BeaconCount());
    for (int slot = 1; slot <= whole.beacons().BeaconCount(); ++slot)
        QCOMPARE(split.beacons().record(slot).AddressText, whole.beacons().record(slot).AddressText);
}

QTEST_APPLESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
