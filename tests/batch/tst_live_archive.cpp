#include "archive_fixture.h"
#include "kiss_test_server.h"
#include "live_decode_process.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// quendar-decode --kiss-tcp --archive: live beacons into the archive.
class TestLiveArchive : public QObject
{
    Q_OBJECT

private slots:
    void beacons_inTheArchiveAsPrinted_twiceOnce();
    void refusedArchive_saidBeforeConnecting();
};

namespace {
QByteArray listing(const QString &archive)
{
    QProcess process;
    process.start(QStringLiteral(QUENDAR_DECODE), {"--archive", archive});
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

QString address(const KissTestServer &server)
{
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}
}

// The same frames heard again by a second run within the quarter of an hour
// are the beacons kept already.
void TestLiveArchive::beacons_inTheArchiveAsPrinted_twiceOnce()
{
    using namespace ArchiveFixture;
    QTemporaryDir dir;
    const QString archive = dir.filePath("live.sqlite");
    // Each under a stamp of its own: live, a stamp dates the one frame after it.
    const QByteArray stream = KissBytes::binaryStamp(quint64(Day + 1234)) + KissBytes::framed(beaconFrame(1))
                              + KissBytes::binaryStamp(quint64(Day + 1500)) + KissBytes::framed(beaconFrame(2))
                              + KissBytes::binaryStamp(quint64(Day + 5000)) + KissBytes::framed(beaconFrame(3));
    QByteArray printed;
    for (int run = 0; run < 2; ++run) {
        KissTestServer server;
        QVERIFY(server.listen());
        LiveDecodeProcess decode({"--kiss-tcp", address(server), "--archive", archive});
        QVERIFY(server.waitForConnections(1));
        QVERIFY(server.send(stream));
        QVERIFY2(decode.waitForLines(3), decode.errors().constData());
        QCOMPARE(decode.stop(SIGTERM), 0);
        QVERIFY2(!decode.errors().contains("archive"), decode.errors().constData());
        if (run == 0)
            printed = decode.lines().join('\n') + '\n';
    }
    QCOMPARE(listing(archive), printed);
}

void TestLiveArchive::refusedArchive_saidBeforeConnecting()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("notes.txt");
    QVERIFY(ArchiveFixture::writeFile(archive, "not an archive\n"));
    KissTestServer server;
    QVERIFY(server.listen());
    LiveDecodeProcess decode({"--kiss-tcp", address(server), "--archive", archive});
    QCOMPARE(decode.waitForExit(), 6);
    QCOMPARE(decode.errors(), "quendar-decode: " + QDir::toNativeSeparators(archive).toUtf8()
                                  + ": it is no SQLite database; it is left as it is\n");
    QCOMPARE(server.connectionCount(), 0);
    QCOMPARE(ArchiveFixture::fileBytes(archive), QByteArray("not an archive\n"));
}

QTEST_GUILESS_MAIN(TestLiveArchive)
#include "tst_live_archive.moc"
