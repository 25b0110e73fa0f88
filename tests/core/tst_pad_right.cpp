/*
 * Tests PadRight, which appends blanks to a text up to a given width and never shortens it; a zero
 * or negative width returns the text unchanged.
 */
#include "export/export_text.h"

#include <QTest>

class TestPadRight : public QObject
{
    Q_OBJECT

private slots:
    void padRight_data();
    void padRight();
};

void TestPadRight::padRight_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");
    QTest::addRow("shorter gets blanks") << "abc" << 5 << "abc  ";
    QTest::addRow("longer stays whole") << "abcdef" << 5 << "abcdef";
    QTest::addRow("exact stays") << "abcde" << 5 << "abcde";
    QTest::addRow("empty to ten blanks") << "" << 10 << "          ";
    QTest::addRow("width zero") << "abc" << 0 << "abc";
    QTest::addRow("negative width") << "abc" << -4 << "abc";
    // The width counts QString characters: the degree sign is one, so two blanks bring the text to
    // four.
    QTest::addRow("counts characters, not bytes") << QString::fromUtf8("\u00B0C") << 4 << QString::fromUtf8("\u00B0C  ");
}

void TestPadRight::padRight()
{
    QFETCH(QString, source);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QCOMPARE(PadRight(source, width), padded);
}

QTEST_APPLESS_MAIN(TestPadRight)
#include "tst_pad_right.moc"
