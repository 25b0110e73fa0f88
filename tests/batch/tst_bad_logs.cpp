// Logs that real stations, disks and users produce: each decodes without a
// crash and with the documented result.
#include "kiss_bytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestBadLogs : public QObject
{
    Q_OBJECT

private slots:
    void batchSummary_data();
    void batchSummary();
    void randomBytes_matchSimpleFramer();
    void brokenEscape_noBeacon_saidInEveryMode_data();
    void brokenEscape_noBeacon_saidInEveryMode();
    void directoryAsLog_reportedWithStatusOne();

private:
    // Each test writes its input file here.
    QTemporaryDir m_dir;
};

// The one line --summary is expected to print.
static QByteArray summary(int frames, int beacons, int stamps)
{
    return QStringLiteral("frames=%1 beacons=%2 stamps=%3\n").arg(frames).arg(beacons).arg(stamps).toUtf8();
}

// Runs the program on the arguments with a two-minute limit and hands the process to the caller,
// who owns and deletes it; whether it finished in time is not checked here.
static QProcess *runBatch(const QStringList &arguments)
{
    auto *process = new QProcess;
    process->start(QStringLiteral(QUENDAR_DECODE), arguments);
    process->waitForFinished(120000);
    return process;
}

void TestBadLogs::batchSummary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("empty file") << "empty.kss" << QByteArray() << summary(0, 0, 0);
    QTest::addRow("no FEND") << "plain.kss" << QByteArray("2017-06-21 12:00:00 no frames here") << summary(0, 0, 0);
    // A mebibyte of FESC with no FEND: no frame is ever opened.
    QTest::addRow("only FESC bytes") << "fesc.kss" << QByteArray(1 << 20, char(0xDB)) << summary(0, 0, 0);
    // After one FEND the stray escapes still make a frame, though not a beacon.
    QTest::addRow("FESC bytes in an open frame") << "open-fesc.kss" << KissBytes::hex("C0") + QByteArray(4096, char(0xDB))
                                                 << summary(1, 0, 0);
    // A frame left open at the end of the file still counts.
    QTest::addRow("single 50 MB frame without closing FEND")
        << "huge.kss" << KissBytes::hex("C0 00") + QByteArray(50 << 20, 'U') << summary(1, 0, 0);
    // The name is passed as one argument, not through a shell; the stamp and the beacon give two
    // frames.
    QTest::addRow("blanks, quotes, semicolon and umlaut in the name")
        << "pass 'one' \"two\"; ü.kss" << KissBytes::stamp("2024-06-21 12:00:00") + KissBytes::framed(KissBytes::beacon())
        << summary(2, 1, 1);
}

void TestBadLogs::batchSummary()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    std::unique_ptr<QProcess> process(runBatch({QStringLiteral("--summary"), file.fileName()}));
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(process->readAllStandardOutput(), expected);
}

// Counts frames the slow, obvious way: every FEND closes a frame and opens the
// next, empty frames do not count, escapes shorten a frame by one byte each,
// and a FESC before any other byte or last damages the frame.
static void simpleFramer(const QByteArray &bytes, int &frames, int &beacons, int &broken)
{
    frames = beacons = broken = 0;
    // Bytes before the first FEND belong to no frame.
    qsizetype first = bytes.indexOf(char(0xC0));
    if (first < 0)
        return;
    // The piece after the last FEND counts even without a closing FEND, as the open-frame rows of
    // batchSummary expect.
    QByteArrayList pieces = bytes.mid(first + 1).split(char(0xC0));
    for (const QByteArray &piece : pieces) {
        if (piece.isEmpty())
            continue;
        qsizetype length = 0;
        bool damaged = false;
        // length counts decoded bytes: FESC followed by 0xDC or 0xDD decodes to one byte, so the
        // piece DB DC 41 has length 2.
        for (qsizetype i = 0; i < piece.size(); ++i, ++length) {
            if (piece[i] == char(0xDB) && i + 1 < piece.size() && (piece[i + 1] == char(0xDC) || piece[i + 1] == char(0xDD)))
                ++i;
            else if (piece[i] == char(0xDB))
                damaged = true;
        }
        ++frames;
        broken += damaged;
        // Beacons are undamaged frames of 47 decoded bytes.
        beacons += length == 47 && !damaged;
    }
}

void TestBadLogs::randomBytes_matchSimpleFramer()
{
    // The fixed seed gives the same bytes every run.
    QRandomGenerator random(2017);
    QByteArray bytes(1 << 20, '\0');
    // Special bytes often, so that frames of every length and escapes occur.
    const char special[] = {char(0xC0), char(0xDB), char(0xDC), char(0xDD)};
    for (char &c : bytes)
        c = random.bounded(40) == 0 ? special[random.bounded(4)] : char(random.bounded(256));
    for (int i = 0; i < 500; ++i)   // and some real beacons among them
        bytes.insert(random.bounded(bytes.size()), KissBytes::framed(KissBytes::beacon()));
    QFile file(m_dir.filePath(QStringLiteral("random.kss")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    int frames = 0, beacons = 0, broken = 0;
    simpleFramer(bytes, frames, beacons, broken);
    QVERIFY(beacons >= 400);
    // The data must hold broken escapes for the stderr check to mean anything.
    QVERIFY(broken > 0);
    std::unique_ptr<QProcess> process(runBatch({QStringLiteral("--summary"), file.fileName()}));
    QCOMPARE(process->exitCode(), 0);
    const QByteArray out = process->readAllStandardOutput();
    // simpleFramer does not model stamps, so only frames and beacons are compared.
    QVERIFY2(out.startsWith(QStringLiteral("frames=%1 beacons=%2 ").arg(frames).arg(beacons).toUtf8()), out.constData());
    QCOMPARE(process->readAllStandardError(),
             QStringLiteral("quendar-decode: %1: frames with a broken escape dropped: %2\n")
                 .arg(QDir::toNativeSeparators(file.fileName()))
                 .arg(broken)
                 .toUtf8());
}

void TestBadLogs::brokenEscape_noBeacon_saidInEveryMode_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addRow("listing") << QStringList();
    QTest::addRow("summary") << QStringList{QStringLiteral("--summary")};
    QTest::addRow("frames") << QStringList{QStringLiteral("--frames")};
    QTest::addRow("csv") << QStringList{QStringLiteral("--csv")};
}

// A beacon with a stray FESC is dropped from everything decoded, and said
// per log, whatever is printed or written; the frame log keeps its bytes.
void TestBadLogs::brokenEscape_noBeacon_saidInEveryMode()
{
    QFETCH(QStringList, options);
    const QByteArray b = KissBytes::beacon();
    // Byte 20 of the beacon becomes FESC; the frame keeps its length.
    const QByteArray damaged = b.left(20) + char(0xDB) + b.mid(21);
    QFile file(m_dir.filePath(QStringLiteral("noisy.kss")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A stamp, the good beacon, and the damaged frame between two FENDs.
    file.write(KissBytes::stamp("2024-06-21 12:00:00") + KissBytes::framed(b) + char(0xC0) + damaged + char(0xC0));
    file.close();

    std::unique_ptr<QProcess> process(runBatch(options + QStringList{file.fileName()}));
    QCOMPARE(process->exitCode(), 0);
    const QByteArray out = process->readAllStandardOutput();
    QCOMPARE(process->readAllStandardError(), "quendar-decode: " + QDir::toNativeSeparators(file.fileName()).toUtf8()
                                                  + ": frames with a broken escape dropped: 1\n");
    if (options.contains(QStringLiteral("--summary")))
        QCOMPARE(out, summary(3, 1, 1));
    else if (options.contains(QStringLiteral("--frames")))
        QVERIFY(out.endsWith("47 | " + damaged.mid(1).toHex().toUpper() + "\n"));
    else if (options.isEmpty())
        QCOMPARE(out.count("\"slot\""), 1);
}

void TestBadLogs::directoryAsLog_reportedWithStatusOne()
{
    // The temporary directory itself is passed as a log.
    std::unique_ptr<QProcess> process(runBatch({m_dir.path()}));
    QCOMPARE(process->exitCode(), 1);
    // The error names the directory; nothing is printed on stdout.
    QVERIFY(process->readAllStandardError().contains(QDir::toNativeSeparators(m_dir.path()).toUtf8()));
    QVERIFY(process->readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestBadLogs)
#include "tst_bad_logs.moc"
