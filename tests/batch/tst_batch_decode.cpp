/*
 * Runs the built quendar-decode program as a separate process and checks its exit status, standard
 * output and standard error. Its inputs are KISS logs built with the KissBytes helpers, shipped
 * sample logs and a SatNOGS-style CSV export. Each test writes its inputs into the one temporary
 * directory owned by the test object, starts the program through run(), and parses output with
 * jsonLines() wherever the program prints one JSON object per beacon. The cases cover beacon
 * fields, the order logs are read in, frame and summary listings, a missing log, bad arguments,
 * and which work the program does itself and which it hands to quendar-decode-station.
 */
#include "kiss_bytes.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestBatchDecode : public QObject
{
    Q_OBJECT

private slots:
    void beacons_printedAsJsonLines();
    void logsDecodedInSortedOrder_data();
    void logsDecodedInSortedOrder();
    void framesAndSummary();
    void unreadableLog_stopsWithStatusOne();
    void satnogsExport_oldestFirst_copiesOnce_badRowsSaid();
    void badArguments_usageWithStatusTwo_data();
    void badArguments_usageWithStatusTwo();
    void decodeStartsAlone_restNeedsTheStationProgram();

private:
    // Outcome of one run: the exit code, or -1 when the process did not exit normally, with
    // everything written to stdout and stderr.
    struct Run
    {
        int status;
        QByteArray out;
        QByteArray err;
    };
    static Run run(const QStringList &arguments);
    QString writeLog(const QString &name, const QByteArray &bytes);
    // Lives as long as the test object, which QTest reuses for every slot, so logs from earlier
    // tests stay beside later ones; only the paths passed to run() are decoded.
    QTemporaryDir m_dir;
};

// Starts the program named by the QUENDAR_DECODE build define and waits up to 60 seconds; a crash
// gives status -1, which no test expects, and output is read only after the wait so it holds all
// of it.
TestBatchDecode::Run TestBatchDecode::run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUENDAR_DECODE), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QString TestBatchDecode::writeLog(const QString &name, const QByteArray &bytes)
{
    // Writing truncates any earlier file of the same name; if the file cannot be opened an empty
    // path is returned, and the program then receives that as its argument.
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return file.fileName();
}

static QList<QJsonObject> jsonLines(const QByteArray &out)
{
    // Empty lines, such as the one after the final newline, are skipped; a line that is not JSON
    // is warned about yet still adds an empty object, so counts follow the output and field checks
    // on that line fail.
    QList<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError)
            qWarning() << "not JSON:" << line;
        objects << doc.object();
    }
    return objects;
}

void TestBatchDecode::beacons_printedAsJsonLines()
{
    QByteArray odd = KissBytes::beacon();
    odd.replace(1, 6, KissBytes::hex("448E 8A 8C 80 1A"));   // " G E F @ and a carriage return
    const QString log = writeLog(QStringLiteral("one.kss"),
                                 KissBytes::stamp("2017-06-21 12:00:00") + KissBytes::framed(KissBytes::beacon())
                                     + KissBytes::framed(odd));
    const Run result = run({log});
    QCOMPARE(result.status, 0);
    const QList<QJsonObject> beacons = jsonLines(result.out);
    QCOMPARE(beacons.size(), 2);
    const QJsonObject first = beacons[0];
    // Slots count the beacons from 1 in the order they are decoded.
    QCOMPARE(first[QStringLiteral("slot")].toInt(), 1);
    QCOMPARE(first[QStringLiteral("address")].toString(), QStringLiteral("CQ     -> N0CALL"));
    QCOMPARE(first[QStringLiteral("rx_time")].toString(), QStringLiteral("2017-06-21 12:00:00"));
    QCOMPARE(first[QStringLiteral("obc_seconds")].toInteger(), 551361600);
    QCOMPARE(first[QStringLiteral("obc_time")].toString(), QStringLiteral("2017-06-21T12:00:00"));
    const QJsonArray values = first[QStringLiteral("values")].toArray();
    // The eight channel values of the default beacon, in output order.
    const QList<double> expected{3, 4.5, 0, 25, 50, 21.25, 20, 19.75};
    QCOMPARE(values.size(), 8);
    for (int c = 0; c < 8; ++c)
        QCOMPARE(values[c].toDouble(), expected[c]);
    QCOMPARE(beacons[1][QStringLiteral("address")].toString(),
             QStringLiteral("\"GEF@\r -> N0CALL"));
    QVERIFY(result.out.contains("\\r"));   // control characters escaped, not raw
}

void TestBatchDecode::logsDecodedInSortedOrder_data()
{
    // Each row names two logs where first sorts before second once letter case is ignored.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // This row holds under case-sensitive order too ('A' < 'b'); since the logs are passed in
    // reverse, it checks that they are sorted at all.
    QTest::addRow("A before b") << "A.kss" << "b.kss";
    // Counting letter case would put "Pass-C" first ('P' < 'p').
    QTest::addRow("pass-b before Pass-C") << "pass-b.kss" << "Pass-C.kss";
}

// Given in reverse, the logs are read alphabetically without regard to
// letter case: the slots, and the stamp carried from one log to the next.
void TestBatchDecode::logsDecodedInSortedOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Byte 39 sets value 3 at 25 per step, so 1 gives 25 and 2 gives 50, which shows which log was
    // decoded first.
    const QString b = writeLog(second, KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 39, 2)));
    const QString a = writeLog(first, KissBytes::stamp("2024-01-01 00:00:00")
                                          + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 39, 1)));
    // Passed with the later-sorting log first.
    const Run result = run({b, a});
    const QList<QJsonObject> beacons = jsonLines(result.out);
    QCOMPARE(beacons.size(), 2);
    QCOMPARE(beacons[0][QStringLiteral("values")].toArray()[3].toDouble(), 25.0);
    QCOMPARE(beacons[1][QStringLiteral("values")].toArray()[3].toDouble(), 50.0);
    // The time stamp of the first log carries over to the second.
    QCOMPARE(beacons[1][QStringLiteral("rx_time")].toString(), QStringLiteral("2024-01-01 00:00:00"));
}

void TestBatchDecode::framesAndSummary()
{
    // SAMPLES_DIR is a build define for the directory of shipped logs.
    const QString log = QStringLiteral(SAMPLES_DIR "/quendar-2017-06-21.kss");
    const Run frames = run({QStringLiteral("--frames"), log});
    QCOMPARE(frames.status, 0);
    // trimmed() drops the final newline, so split() yields exactly one element per frame line,
    // each a length, a bar and the frame bytes in hex.
    const QByteArrayList lines = frames.out.trimmed().split('\n');
    QCOMPARE(lines.first(), QByteArray("20 | 323031372D30362D32312031323A30303A3030"));
    const Run summary = run({QStringLiteral("--summary"), log});
    // The frame count must equal the number of --frames lines; the beacon and stamp counts are
    // fixed by the sample.
    QCOMPARE(summary.out, "frames=" + QByteArray::number(lines.size()) + " beacons=12 stamps=3\n");
}

void TestBatchDecode::unreadableLog_stopsWithStatusOne()
{
    // Named so that sorted order is a.kss, b-missing.kss, c.kss whatever order they are passed in.
    const QString a = writeLog(QStringLiteral("a.kss"), KissBytes::framed(KissBytes::beacon()));
    const QString missing = m_dir.filePath(QStringLiteral("b-missing.kss"));
    const QString c = writeLog(QStringLiteral("c.kss"), KissBytes::framed(KissBytes::beacon()));
    const Run result = run({c, missing, a});
    // Status 1: decoding stops at the first log that cannot be read, after the logs before it were
    // printed.
    QCOMPARE(result.status, 1);
    QCOMPARE(jsonLines(result.out).size(), 1);   // a.kss only: c.kss comes after the missing log
    // The error names the missing log by its native path.
    QVERIFY(result.err.contains(QDir::toNativeSeparators(missing).toUtf8()));
}

// The fixture of our generator: 30 beacons, each heard by one to three
// stations, every tenth sent again 20 minutes later; newest first, 3 rows
// that do not parse, the first on line 11.
void TestBatchDecode::satnogsExport_oldestFirst_copiesOnce_badRowsSaid()
{
    // SATNOGS_DATA_DIR is a build define for the generated fixture.
    const QString path = QStringLiteral(SATNOGS_DATA_DIR "/frames-export.csv");
    const Run result = run({path});
    QCOMPARE(result.status, 0);
    // One stderr line for the whole file gives the count of skipped rows and the line of the
    // first; the run still ends with 0.
    QCOMPARE(result.err, "quendar-decode: " + QDir::toNativeSeparators(path).toUtf8()
                             + ": rows skipped that are no frame: 3, the first on line 11\n");
    const QList<QJsonObject> beacons = jsonLines(result.out);
    // 30 beacons plus the 3 that were sent again.
    QCOMPARE(beacons.size(), 33);
    QHash<qint64, QStringList> sentAt;   // reception times by on-board clock
    QString previous;
    for (int i = 0; i < beacons.size(); ++i) {
        QCOMPARE(beacons[i][QStringLiteral("slot")].toInt(), i + 1);
        const QString rxTime = beacons[i][QStringLiteral("rx_time")].toString();
        // Text comparison gives time order because rx_time is "yyyy-MM-dd hh:mm:ss"; previous
        // starts empty, which sorts before any time.
        QVERIFY2(rxTime >= previous, qPrintable(rxTime));
        previous = rxTime;
        // A beacon heard by several stations comes out once, listing those stations under
        // observers.
        QVERIFY(!beacons[i][QStringLiteral("observers")].toArray().isEmpty());
        // A beacon sent again keeps its on-board seconds, so both receptions gather under one key,
        // in output order.
        sentAt[beacons[i][QStringLiteral("obc_seconds")].toInteger()] << rxTime;
    }
    QCOMPARE(sentAt.size(), 30);
    int sentAgain = 0;
    for (const QStringList &times : std::as_const(sentAt)) {
        if (times.size() == 1)
            continue;
        ++sentAgain;
        QCOMPARE(times.size(), 2);
        // Parses "yyyy-MM-dd hh:mm:ss" as UTC: the date from the first 10 characters, the time
        // from character 11 on.
        const auto utc = [](const QString &text) {
            return QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime::fromString(text.mid(11), Qt::ISODate),
                             Qt::UTC)
                .toSecsSinceEpoch();
        };
        // times[1] is the later reception because output runs oldest first.
        QCOMPARE(utc(times[1]) - utc(times[0]), 20 * 60);
    }
    QCOMPARE(sentAgain, 3);
    QVERIFY(result.out.contains("\"Zo\xC3\xAB's dish\""));

    // Frames: a binary stamp where the time changes, 33 beacons and a note.
    const Run summary = run({QStringLiteral("--summary"), path});
    // 34 stamps + 33 beacons + 1 note = 68 frames.
    QCOMPARE(summary.out, QByteArray("frames=68 beacons=33 stamps=34\n"));
    const QByteArrayList frames = run({QStringLiteral("--frames"), path}).out.split('\n');
    // The first frame is 9 bytes and the second 47; only the start of their hex is checked.
    QVERIFY(frames[0].startsWith("9 | 0000018E"));
    QVERIFY(frames[1].startsWith("47 | 86A240404040E0"));
}

void TestBatchDecode::badArguments_usageWithStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Giving no log at all must fail the same way as an unknown option.
    QTest::addRow("no log") << QStringList{};
    QTest::addRow("unknown option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("x.kss")};
}

void TestBatchDecode::badArguments_usageWithStatusTwo()
{
    QFETCH(QStringList, arguments);
    const Run result = run(arguments);
    QCOMPARE(result.status, 2);
    // Exactly two lines on stderr: the message, then the pointer to --help.
    QVERIFY2(result.err.endsWith("\nTry 'quendar-decode --help'.\n") && result.err.count('\n') == 2,
             result.err.constData());
    QVERIFY(result.out.isEmpty());
}

// quendar-decode decodes and keeps the archive with nothing beside it, and
// hands live reception and --help to quendar-decode-station: where that
// cannot be found, it says so and ends with 127, as a shell does.
void TestBatchDecode::decodeStartsAlone_restNeedsTheStationProgram()
{
    // A directory holding only a copy of the program, so no station program lies beside it.
    QTemporaryDir alone;
    const QString program = alone.filePath(QStringLiteral("quendar-decode"));
    QVERIFY(QFile::copy(QStringLiteral(QUENDAR_DECODE), program));
    // One stamp and one beacon: two frames.
    const QString log = writeLog(QStringLiteral("alone.kss"), KissBytes::stamp("2017-06-21 12:00:00")
                                                                  + KissBytes::numberedBeacon(1));

    QProcess decode;
    decode.start(program, {QStringLiteral("--summary"), log});
    QVERIFY(decode.waitForFinished(60000));
    QCOMPARE(decode.exitCode(), 0);
    QCOMPARE(decode.readAllStandardOutput(), QByteArray("frames=2 beacons=1 stamps=1\n"));

    // The archive is its own work too.
    const QString archive = alone.filePath(QStringLiteral("alone.sqlite"));
    // --import stores the log in the SQLite file named by --archive; a later --summary with only
    // --archive must read it back from there.
    QProcess import;
    import.start(program, {QStringLiteral("--archive"), archive, QStringLiteral("--import"), log});
    QVERIFY(import.waitForFinished(60000));
    QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
    QProcess read;
    read.start(program, {QStringLiteral("--archive"), archive, QStringLiteral("--summary")});
    QVERIFY(read.waitForFinished(60000));
    QVERIFY(read.readAllStandardOutput().contains("beacons=1"));

    // Both of these need the station program; port 1 on the loopback is never contacted, because
    // that program cannot start.
    for (const QStringList &arguments : {QStringList{QStringLiteral("--help")},
                                         QStringList{QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:1")}}) {
        QProcess station;
        station.start(program, arguments);
        QVERIFY(station.waitForFinished(60000));
        // 127 is what a shell returns for a command it cannot run.
        QCOMPARE(station.exitCode(), 127);
        const QByteArray err = station.readAllStandardError();
        QVERIFY2(err.startsWith("quendar-decode: ") && err.contains("quendar-decode-station cannot be started: "),
                 err.constData());
        QVERIFY(station.readAllStandardOutput().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestBatchDecode)
#include "tst_batch_decode.moc"
