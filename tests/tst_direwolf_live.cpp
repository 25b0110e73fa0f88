// Dire Wolf as the station's TNC: beacons sent as audio reach quendar-decode
// over KISS TCP.
#include "decode_listing.h"
#include "direwolf_tnc.h"
#include "kiss_bytes.h"
#include "live_decode_process.h"

#include "stream_recorder.h"

#include "beacon/time_stamp.h"
#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Both tests send beacons as audio through Dire Wolf into the batch program, once over KISS TCP
// and once over a pseudo terminal used as a serial line. Each printed JSON line is compared with
// what DecodeSession makes of the same frame under the same received second. They skip when Dire
// Wolf is unavailable.
class TestDirewolfLive : public QObject
{
    Q_OBJECT

private slots:
    void beaconsFromDirewolf_listedRecorded_programOutlivesIt();
    void beaconsFromDirewolfPty_throughKissSerial_listedRecorded();
};

namespace {
// A beacon gen_packets can make: "CQ" from N0CALL with Dire Wolf's address
// bits, 29 information bytes of which the channel bytes vary, and the line
// feed gen_packets ends it with.
QByteArray direwolfBeacon(const QByteArray &channels)
{
    // The KISS type byte comes first. Then come the destination and source, each six address bytes
    // and an SSID byte, then control 03 and PID F0.
    QByteArray frame = KissBytes::hex("00 86A240404040 E0 9C6086829898 E1 03 F0");
    frame += QByteArray(13, char(0x11));
    // The channels must be eight bytes: 13 filler bytes + 4 + 2 + 8 + 2 = 29 information bytes
    // before the line feed.
    frame += KissBytes::hex("20DD1C40 0000") + channels + KissBytes::hex("0000 0A");
    return frame;
}

}

void TestDirewolfLive::beaconsFromDirewolf_listedRecorded_programOutlivesIt()
{
    DirewolfTnc tnc;
    if (!tnc.isAvailable())
        QSKIP(qPrintable(tnc.errorString()));
    // The second beacon holds C0 and DB, the KISS frame-end and escape bytes, so they must pass
    // through escaping on the way in.
    const QList<QByteArray> frames = {direwolfBeacon(KissBytes::hex("03 1E 7B 01 02 91 8C 8B")),
                                      direwolfBeacon(KissBytes::hex("02 1E C0 01 02 DB 8C 8B")),
                                      direwolfBeacon(KissBytes::hex("00 FF 00 FF 00 3C 00 3D"))};
    QVERIFY2(tnc.makeAudio(frames), qPrintable(tnc.errorString()));
    QVERIFY2(tnc.start(), qPrintable(tnc.errorString()));

    QTemporaryDir dir;
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(tnc.port()),
                              QStringLiteral("--record"), dir.path()});
    // The audio is only played once the decoder has connected, so no frame goes out before anyone
    // listens.
    QVERIFY2(tnc.waitForClient(20000), qPrintable(tnc.errorString()));
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(tnc.sendAudio(), qPrintable(tnc.errorString()));
    QVERIFY2(decode.waitForLines(frames.size(), 60000), decode.errors().constData());
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    // Each line is the listing of the frame sent, under the second it came in.
    const QByteArrayList lines = decode.lines();
    QCOMPARE(lines.size(), frames.size());
    QByteArray sent;
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray rxTime = QJsonDocument::fromJson(lines[i]).object().value("rx_time").toString().toLatin1();
        // from is cut down to its whole second because rx_time has no milliseconds. For example, a
        // start at 12:34:56.789 still allows 12:34:56. Stamps of this form order correctly as
        // bytes.
        QVERIFY2(rxTime >= UtcStampText(from - from % 1000) && rxTime <= UtcStampText(to), rxTime.constData());
        // Rebuilds the stream as the program would have dated it: a text stamp of the printed
        // second before each frame, so the expected decoding gets the same rx_time.
        sent += KissBytes::stamp(rxTime) + KissBytes::framed(frames[i]);
    }
    DecodeSession expected;
    expected.DecodeKissBytes(sent.constData(), sent.size());
    for (int slot = 1; slot <= frames.size(); ++slot) {
        QByteArray line;
        // The listing writer makes the expected line of each slot, and slots count from 1.
        AppendBeaconJson(line, expected.beacons(), slot);
        QCOMPARE(lines[slot - 1], line);
    }

    // Dire Wolf ends; the program says so once and keeps trying.
    QVERIFY(tnc.stop());
    QVERIFY2(decode.waitForError("lost"), decode.errors().constData());
    // Long enough for the program to try again. The loss must still have been reported only once,
    // and the program must still be running.
    QTest::qWait(1500);
    QVERIFY(decode.isRunning());
    QCOMPARE(decode.stop(SIGINT), 0);
    QCOMPARE(decode.errors().count("lost"), 1);

    // The recording is the file for the day of `to`. Read back, it must list the same lines that
    // were printed.
    const QString recording = StreamRecorder::logPath(dir.path(), to);
    QCOMPARE(DecodeListing(recording), lines);
}

// Dire Wolf's pseudo terminal stands for a hardware TNC on a serial line.
void TestDirewolfLive::beaconsFromDirewolfPty_throughKissSerial_listedRecorded()
{
    DirewolfTnc tnc;
    if (!tnc.isAvailable())
        QSKIP(qPrintable(tnc.errorString()));
    const QList<QByteArray> frames = {direwolfBeacon(KissBytes::hex("03 1E 7B 01 02 91 8C 8B")),
                                      direwolfBeacon(KissBytes::hex("01 20 40 60 80 A0 C0 DB"))};
    QVERIFY2(tnc.makeAudio(frames), qPrintable(tnc.errorString()));
    QVERIFY2(tnc.startPty(), qPrintable(tnc.errorString()));

    QTemporaryDir dir;
    // ptyLink is the path the decoder opens as a serial line. It leads to Dire Wolf's pseudo
    // terminal.
    LiveDecodeProcess decode({QStringLiteral("--kiss-serial"), DirewolfTnc::ptyLink(), QStringLiteral("--record"),
                              dir.path()});
    // Sending waits for the decoder to report the link open. The message names the path and the
    // baud rate it used.
    QVERIFY2(decode.waitForError("connected to /tmp/kisstnc at 9600 baud"), decode.errors().constData());
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(tnc.sendAudio(), qPrintable(tnc.errorString()));
    QVERIFY2(decode.waitForLines(frames.size(), 60000), decode.errors().constData());
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    const QByteArrayList lines = decode.lines();
    QCOMPARE(lines.size(), frames.size());
    QByteArray sent;
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray rxTime = QJsonDocument::fromJson(lines[i]).object().value("rx_time").toString().toLatin1();
        QVERIFY2(rxTime >= UtcStampText(from - from % 1000) && rxTime <= UtcStampText(to), rxTime.constData());
        sent += KissBytes::stamp(rxTime) + KissBytes::framed(frames[i]);
    }
    DecodeSession expected;
    expected.DecodeKissBytes(sent.constData(), sent.size());
    for (int slot = 1; slot <= frames.size(); ++slot) {
        QByteArray line;
        AppendBeaconJson(line, expected.beacons(), slot);
        QCOMPARE(lines[slot - 1], line);
    }

    // Dire Wolf ends and its terminal with it: said once, tried again.
    QVERIFY(tnc.stop());
    QVERIFY2(decode.waitForError("lost"), decode.errors().constData());
    QTest::qWait(1500);
    QVERIFY(decode.isRunning());
    QCOMPARE(decode.stop(SIGINT), 0);
    QCOMPARE(decode.errors().count("lost"), 1);
    QCOMPARE(DecodeListing(StreamRecorder::logPath(dir.path(), to)), lines);
}

QTEST_GUILESS_MAIN(TestDirewolfLive)
#include "tst_direwolf_live.moc"
