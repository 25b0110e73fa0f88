// Dire Wolf as the station's TNC: beacons sent as audio reach quendar-decode
// over KISS TCP.
#include "decode_listing.h"
#include "decode_bytes.h"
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

class TestDirewolfLive : public QObject
{
    Q_OBJECT

private slots:
    void beaconsFromDirewolf_listedRecorded_programOutlivesIt();
    void beaconsFromDirewolfPty_throughKissSerial_listedRecorded();
    void aprsBetweenBeacons_timesAreArrivals_sourceFilters_data();
    void aprsBetweenBeacons_timesAreArrivals_sourceFilters();
};

namespace {
// A beacon gen_packets can make: "CQ" from N0CALL with Dire Wolf's address
// bits, 29 information bytes of which the channel bytes vary, and the line
// feed gen_packets ends it with.
QByteArray direwolfBeacon(const QByteArray &channels)
{
    QByteArray frame = KissBytes::hex("00 86A240404040 E0 9C6086829898 E1 03 F0");
    frame += QByteArray(13, char(0x11));
    frame += KissBytes::hex("20DD1C40 0000") + channels + KissBytes::hex("0000 0A");
    return frame;
}

// Each line is the listing of its frame, in the order sent, under the second
// it came in, between `from` and `to`.
bool listedAsArrived(const QByteArrayList &lines, const QList<QByteArray> &frames, qint64 from, qint64 to)
{
    if (lines.size() != frames.size())
        return false;
    QByteArray sent;
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray rxTime = QJsonDocument::fromJson(lines[i]).object().value("rx_time").toString().toLatin1();
        if (rxTime < UtcStampText(from - from % 1000) || rxTime > UtcStampText(to))
            return false;
        sent += KissBytes::stamp(rxTime) + KissBytes::framed(frames[i]);
    }
    DecodeSession expected;
    DecodeKissBytes(expected, sent);
    for (int slot = 1; slot <= frames.size(); ++slot) {
        QByteArray line;
        AppendBeaconJson(line, expected.beacons(), slot);
        if (lines[slot - 1] != line)
            return false;
    }
    return true;
}

// Dire Wolf ends: the program says it lost the TNC once, keeps trying, and
// ends with status 0 on SIGINT.
bool outlivesTnc(DirewolfTnc &tnc, LiveDecodeProcess &decode)
{
    if (!tnc.stop() || !decode.waitForError("lost"))
        return false;
    QTest::qWait(1500);
    return decode.isRunning() && decode.stop(SIGINT) == 0 && decode.errors().count("lost") == 1;
}

}

void TestDirewolfLive::beaconsFromDirewolf_listedRecorded_programOutlivesIt()
{
    DirewolfTnc tnc;
    if (!tnc.isAvailable())
        QSKIP(qPrintable(tnc.errorString()));
    const QList<QByteArray> frames = {direwolfBeacon(KissBytes::hex("03 1E 7B 01 02 91 8C 8B")),
                                      direwolfBeacon(KissBytes::hex("02 1E C0 01 02 DB 8C 8B")),
                                      direwolfBeacon(KissBytes::hex("00 FF 00 FF 00 3C 00 3D"))};
    QVERIFY2(tnc.makeAudio(frames), qPrintable(tnc.errorString()));
    QVERIFY2(tnc.start(), qPrintable(tnc.errorString()));

    QTemporaryDir dir;
    LiveDecodeProcess decode({QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(tnc.port()),
                              QStringLiteral("--record"), dir.path()});
    QVERIFY2(tnc.waitForClient(20000), qPrintable(tnc.errorString()));
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(tnc.sendAudio(), qPrintable(tnc.errorString()));
    QVERIFY2(decode.waitForLines(frames.size(), 60000), decode.errors().constData());
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    const QByteArrayList lines = decode.lines();
    QVERIFY2(listedAsArrived(lines, frames, from, to), lines.join('\n').constData());

    // Dire Wolf ends; the program says so once and keeps trying.
    QVERIFY2(outlivesTnc(tnc, decode), decode.errors().constData());

    const QString recording = StreamRecorder::logPath(dir.path(), to);
    QCOMPARE(DecodeListing(recording), lines);
}

void TestDirewolfLive::aprsBetweenBeacons_timesAreArrivals_sourceFilters_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("expectedLines");
    // The 47-byte APRS frame has the length of a beacon: only the source
    // filter tells it apart.
    QTest::addRow("without --source: the 47-byte APRS frame counts") << QString() << 4;
    QTest::addRow("--source N0CALL: the beacons alone") << QStringLiteral("N0CALL") << 3;
}

// A frequency shared with APRS: position reports whose text holds digits
// such as "/A=002034" come right before each beacon, and none of them may
// become a reception time.
void TestDirewolfLive::aprsBetweenBeacons_timesAreArrivals_sourceFilters()
{
    QFETCH(QString, source);
    QFETCH(int, expectedLines);
    DirewolfTnc tnc;
    if (!tnc.isAvailable())
        QSKIP(qPrintable(tnc.errorString()));
    const QList<QByteArray> beacons = {direwolfBeacon(KissBytes::hex("03 1E 7B 01 02 91 8C 8B")),
                                       direwolfBeacon(KissBytes::hex("02 1E C0 01 02 DB 8C 8B")),
                                       direwolfBeacon(KissBytes::hex("00 FF 00 FF 00 3C 00 3D"))};
    const QString report = QStringLiteral("DL1ABC-9>APRS,WIDE1-1:!4903.50N/07201.75W>/A=002034");
    // 1 + 16 address, control and PID bytes + 29 characters + the line feed.
    const QString aprs47 = QStringLiteral("DL1ABC-9>APRS:!4903.50N/07201.75W>/A=002034");
    QStringList lines;
    for (const QByteArray &beacon : beacons)
        lines << report << DirewolfTnc::packetLine(beacon, nullptr);
    lines << aprs47;
    QVERIFY2(tnc.makeAudioOfLines(lines), qPrintable(tnc.errorString()));
    QVERIFY2(tnc.start(), qPrintable(tnc.errorString()));

    QTemporaryDir dir;
    QStringList arguments{QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(tnc.port()),
                          QStringLiteral("--record"), dir.path()};
    if (!source.isEmpty())
        arguments << QStringLiteral("--source") << source;
    LiveDecodeProcess decode(arguments);
    QVERIFY2(tnc.waitForClient(20000), qPrintable(tnc.errorString()));
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(tnc.sendAudio(), qPrintable(tnc.errorString()));
    QVERIFY2(decode.waitForLines(expectedLines, 60000), decode.errors().constData());
    QTest::qWait(500);   // nothing more comes
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    tnc.stop();
    QCOMPARE(decode.stop(SIGINT), 0);

    const QByteArrayList listed = decode.lines();
    QCOMPARE(listed.size(), expectedLines);
    for (const QByteArray &line : listed) {
        const QByteArray rxTime = QJsonDocument::fromJson(line).object().value("rx_time").toString().toLatin1();
        QVERIFY2(rxTime >= UtcStampText(from - from % 1000) && rxTime <= UtcStampText(to), line.constData());
    }
    for (int i = 0; i < beacons.size(); ++i) {
        DecodeSession alone;
        const QByteArray framed = KissBytes::framed(beacons[i]);
        DecodeKissBytes(alone, framed);
        const QJsonObject got = QJsonDocument::fromJson(listed[i]).object();
        QByteArray expected;
        AppendBeaconJson(expected, alone.beacons(), 1);
        QCOMPARE(got.value("values"), QJsonDocument::fromJson(expected).object().value("values"));
    }
    // Read back, the recording gives every beacon the time it had live.
    QStringList readBack{StreamRecorder::logPath(dir.path(), to)};
    if (!source.isEmpty())
        readBack << QStringLiteral("--source") << source;
    QCOMPARE(DecodeListing(readBack), listed);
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
    LiveDecodeProcess decode({QStringLiteral("--kiss-serial"), DirewolfTnc::ptyLink(), QStringLiteral("--record"),
                              dir.path()});
    QVERIFY2(decode.waitForError("connected to /tmp/kisstnc at 9600 baud"), decode.errors().constData());
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(tnc.sendAudio(), qPrintable(tnc.errorString()));
    QVERIFY2(decode.waitForLines(frames.size(), 60000), decode.errors().constData());
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    const QByteArrayList lines = decode.lines();
    QVERIFY2(listedAsArrived(lines, frames, from, to), lines.join('\n').constData());

    // Dire Wolf ends and its terminal with it: said once, tried again.
    QVERIFY2(outlivesTnc(tnc, decode), decode.errors().constData());
    QCOMPARE(DecodeListing(StreamRecorder::logPath(dir.path(), to)), lines);
}

QTEST_GUILESS_MAIN(TestDirewolfLive)
#include "tst_direwolf_live.moc"
