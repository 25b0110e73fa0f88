#include "read_only_folder.h"
#include "stream_recorder.h"
#include "test_files.h"

#include <QDateTime>
#include <QDir>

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
    void directory_data();
    void directory();
    void openToday_dayFileMadeWithTheFirstFrame();
    void openToday_folderNotWritable_refused();
};

namespace {
// 2023-06-21 12:34:56.789 UTC.
constexpr qint64 Noon = 1687350896789;
constexpr qint64 Day = 86400000;

}

void TestStreamRecorder::logPath_isUtcDay_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("name");
    QTest::addRow("noon") << Noon << "quendar-2023-06-21.kss";
    QTest::addRow("first millisecond of the day") << qint64(1687305600000) << "quendar-2023-06-21.kss";
    QTest::addRow("last millisecond of the day") << qint64(1687391999999) << "quendar-2023-06-21.kss";
    QTest::addRow("1970") << qint64(0) << "quendar-1970-01-01.kss";
    // Local midnight in Tokyo and in Los Angeles.
    QTest::addRow("15:00 UTC") << qint64(1687359600000) << "quendar-2023-06-21.kss";
    QTest::addRow("07:00 UTC") << qint64(1687330800000) << "quendar-2023-06-21.kss";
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
    QVERIFY(recorder.record(StreamRecorder::Frame{frame.mid(1, 4), frame.mid(1, 4), Noon}));
    // Written through to the system: another reader sees it at once.
    QCOMPARE(FileBytesOrMissing(path), before + frame);
}

void TestStreamRecorder::dayChange_startsNewLog()
{
    QTemporaryDir dir;
    StreamRecorder recorder(dir.path());
    QVERIFY(recorder.open(Noon));
    QVERIFY(recorder.record(StreamRecorder::Frame{"a", "a", Noon}));
    QVERIFY(recorder.record(StreamRecorder::Frame{"b", "b", Noon + Day}));
    QCOMPARE(recorder.currentPath(), StreamRecorder::logPath(dir.path(), Noon + Day));
    QCOMPARE(FileBytesOrMissing(StreamRecorder::logPath(dir.path(), Noon)), QByteArray("\xC0" "a\xC0"));
    QCOMPARE(FileBytesOrMissing(StreamRecorder::logPath(dir.path(), Noon + Day)), QByteArray("\xC0" "b\xC0"));
}

void TestStreamRecorder::directory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::addRow("existing") << "." << "";
    QTest::addRow("missing, made") << "missing" << "";
    QTest::addRow("missing with its parents, made") << "a/b/c" << "";
    QTest::addRow("a file") << "file" << "file is not a directory";
    QTest::addRow("below a file") << "file/sub" << "file/sub cannot be made: Not a directory";
}

// --record DIR: a folder that is missing is made; only one that cannot be
// made or is no folder is an error, worded as such.
void TestStreamRecorder::directory()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    StreamRecorder recorder(dir.filePath(name));
    const Result<> opened = recorder.open(Noon);
    QCOMPARE(opened.ok(), error.isEmpty());
    if (!opened)
        QVERIFY2(FailureText(opened.failure()).endsWith(error), qPrintable(FailureText(opened.failure())));
    if (error.isEmpty())
        QVERIFY(QFile::exists(StreamRecorder::logPath(dir.filePath(name), Noon)));
}


// A station that never connects leaves no empty log: the folder is made at
// once, the day's file with the first frame.
void TestStreamRecorder::openToday_dayFileMadeWithTheFirstFrame()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("recordings"));
    auto opened = StreamRecorder::openToday(folder);
    QVERIFY(opened);
    StreamRecorder &recorder = *opened.value();
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QCOMPARE(recorder.currentPath(), QString());

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(recorder.record(StreamRecorder::Frame{"a", "a", now}));
    QCOMPARE(recorder.currentPath(), StreamRecorder::logPath(folder, now));
    QCOMPARE(FileBytesOrMissing(recorder.currentPath()), QByteArray("\xC0" "a\xC0"));
}

// Whether the day's file could be made is known before any connection.
void TestStreamRecorder::openToday_folderNotWritable_refused()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    const ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.active())
        QSKIP("no read-only folder can be had here");
    const auto opened = StreamRecorder::openToday(dir.path());
    QVERIFY(!opened);
    QVERIFY2(FailureText(opened.failure()).startsWith(QDir::toNativeSeparators(dir.path()) + QLatin1String(" cannot be written: ")),
             qPrintable(FailureText(opened.failure())));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
#else
    QSKIP("the read-only folder uses Linux mounts");
#endif
}

QTEST_APPLESS_MAIN(TestStreamRecorder)
#include "tst_stream_recorder.moc"
