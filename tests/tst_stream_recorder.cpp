/*
 * Tests StreamRecorder, which appends received bytes to one log file per UTC day inside a given
 * folder. logPath names the file for a moment. open picks the file for a time, and write appends,
 * switching files when the time passed to it falls on another day. An existing file is kept and
 * added to, and a folder that is missing or is a plain file makes open fail with an error that
 * names it.
 */
#include "stream_recorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStreamRecorder : public QObject
{
    Q_OBJECT

private slots:
    void logPath_isUtcDay_data();
    void logPath_isUtcDay();
    void existingLog_appendedNeverTruncated();
    void dayChange_startsNewLog();
    void notADirectory_cannotOpen_data();
    void notADirectory_cannotOpen();
};

namespace {
// 2023-06-21 12:34:56.789 UTC.
constexpr qint64 Noon = 1687350896789;
// Milliseconds in a day, so Noon + Day is the same moment one day later.
constexpr qint64 Day = 86400000;

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unreadable file gives "(missing)", which never equals an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
}

void TestStreamRecorder::logPath_isUtcDay_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("name");
    QTest::addRow("noon") << Noon << "quendar-2023-06-21.kss";
    // Noon minus 12:34:56.789 is 1687305600000, the day's first millisecond. Adding 86400000 - 1
    // gives 1687391999999, its last. Both name the same file as Noon.
    QTest::addRow("first millisecond of the day") << qint64(1687305600000) << "quendar-2023-06-21.kss";
    QTest::addRow("last millisecond of the day") << qint64(1687391999999) << "quendar-2023-06-21.kss";
    QTest::addRow("1970") << qint64(0) << "quendar-1970-01-01.kss";
}

void TestStreamRecorder::logPath_isUtcDay()
{
    QFETCH(qint64, msecs);
    QFETCH(QString, name);
    QCOMPARE(StreamRecorder::logPath(QStringLiteral("/rec"), msecs), QLatin1String("/rec/") + name);
}

void TestStreamRecorder::existingLog_appendedNeverTruncated()
{
    QTemporaryDir dir;
    const QString path = StreamRecorder::logPath(dir.path(), Noon);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    const QByteArray before = QByteArray::fromHex("C0 00") + "earlier\xC0";
    earlier.write(before);
    earlier.close();

    StreamRecorder recorder(dir.path());
    QVERIFY(recorder.open(Noon));
    QCOMPARE(recorder.currentPath(), path);
    const QByteArray frame = QByteArray::fromHex("C0 00") + "one\xC0";
    QVERIFY(recorder.write(frame, Noon));
    // Written through to the system: another reader sees it at once.
    QCOMPARE(contents(path), before + frame);
}

void TestStreamRecorder::dayChange_startsNewLog()
{
    QTemporaryDir dir;
    StreamRecorder recorder(dir.path());
    QVERIFY(recorder.open(Noon));
    QVERIFY(recorder.write("a", Noon));
    // The time passed to write, not the clock, picks the file: a time one day later leaves "a" in
    // the first log and starts the next one with "b".
    QVERIFY(recorder.write("b", Noon + Day));
    QCOMPARE(recorder.currentPath(), StreamRecorder::logPath(dir.path(), Noon + Day));
    QCOMPARE(contents(StreamRecorder::logPath(dir.path(), Noon)), QByteArray("a"));
    QCOMPARE(contents(StreamRecorder::logPath(dir.path(), Noon + Day)), QByteArray("b"));
}

void TestStreamRecorder::notADirectory_cannotOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("missing") << "missing";
    QTest::addRow("a file") << "file";
}

void TestStreamRecorder::notADirectory_cannotOpen()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // Makes "file" a plain file, which the "a file" row uses. The "missing" row names nothing that
    // exists in the folder.
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    StreamRecorder recorder(dir.filePath(name));
    QVERIFY(!recorder.open(Noon));
    QVERIFY2(recorder.errorString().contains(name), qPrintable(recorder.errorString()));
}

QTEST_APPLESS_MAIN(TestStreamRecorder)
#include "tst_stream_recorder.moc"
