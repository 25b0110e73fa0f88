#include "kiss_tcp_source.h"
#include "decode_bytes.h"
#include "live_decoder.h"
#include "stream_recorder.h"

#include "kiss_bytes.h"
#include "kiss_test_server.h"
#include "reception_fixture.h"

#include "beacon/time_stamp.h"
#include "session/decode_session.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using KissBytes::numberedBeacon;

using KissBytes::hex;

class TestKissTcpSource : public QObject
{
    Q_OBJECT

private slots:
    void receive_data();
    void receive();
    void cutOffFrame_notKept_andReconnects();
    void refused_retriedWithGrowingDelay_saidOnce();
    void retryWaits_doubleToTheCapAndStayThere();
    void lastingFailure_saidAgainAfter1_5_15_60MinutesThenHourly();
    void goodConnection_resetsTheWait();
    void acceptAndClose_retriedWithGrowingWait_saidOnce();
    void changedCause_saidAgain();
    void connected_keepAliveWithShortTimings();
    void overlongFrame_droppedAndCounted();
    void burstOf10000Frames_allDecoded();
    void burstFarAheadOfTheReader_allDecoded();
    void stop_endsReception();
    void hostNames_data();
    void hostNames();
};

namespace {
constexpr int Wait = 30000;

// "Arrival" stands for the second the frame came in.
const QString Arrival = QStringLiteral("arrival");

// Everything one reception needs, on a loopback port of its own.
struct Reception : ReceptionFixture
{
    KissTestServer server;
    std::unique_ptr<KissTcpSource> client;

    bool start()
    {
        if (!server.listen() || !recorder.open(QDateTime::currentMSecsSinceEpoch()))
            return false;
        client = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), server.port()});
        decoder.attach(*client);
        client->start();
        return server.waitForConnections(1);
    }
};

// The values of numberedBeacon(n) decoded alone.
BeaconRecord recordOf(const QByteArray &frame)
{
    DecodeSession one;
    DecodeKissBytes(one, frame);
    return one.beacons().record(1);
}

bool withinSeconds(const QString &rxTime, qint64 fromMsecs, qint64 toMsecs)
{
    for (qint64 s = fromMsecs / 1000; s <= toMsecs / 1000; ++s) {
        if (rxTime == QString::fromLatin1(UtcStampText(s * 1000)))
            return true;
    }
    return false;
}

// The recording without the stamps of arrival between the two instants.
QByteArray withoutArrivalStamps(QByteArray recording, qint64 fromMsecs, qint64 toMsecs)
{
    for (qint64 s = fromMsecs / 1000; s <= toMsecs / 1000; ++s)
        recording.replace(KissBytes::stamp(UtcStampText(s * 1000)), "");
    return recording;
}
}

void TestKissTcpSource::receive_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("byteByByte");
    QTest::addColumn<QStringList>("rxTimes");

    const QByteArray binary = KissBytes::binaryStamp(1687350896789);   // 2023-06-21 12:34:56
    for (const bool byByte : {false, true}) {
        const char *how = byByte ? ", one byte at a time" : "";
        QTest::addRow("TNC beacons%s", how) << numberedBeacon(1) + numberedBeacon(2) << byByte << QStringList{Arrival, Arrival};
        QTest::addRow("binary stamps%s", how)
            << binary + numberedBeacon(1) + KissBytes::binaryStamp(1687350897000) + numberedBeacon(2) << byByte
            << QStringList{"2023-06-21 12:34:56", "2023-06-21 12:34:57"};
        QTest::addRow("binary stamp dates the next frame only%s", how)
            << binary + numberedBeacon(1) + numberedBeacon(2) << byByte << QStringList{"2023-06-21 12:34:56", Arrival};
        QTest::addRow("escaped binary stamp and beacon%s", how)
            << KissBytes::binaryStamp(0x18AC0DB0000)
                   + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 37, 0xC0))
            << byByte << QStringList{"2023-09-23 07:04:52"};
        QTest::addRow("text stamp from the stream is no stamp%s", how)
            << KissBytes::stamp("2017-06-21 12:00:00") + numberedBeacon(1) << byByte << QStringList{Arrival};
        QTest::addRow("other frames between%s", how)
            << hex("C0 00 4142 C0") + binary + hex("C0 00 4344 C0") + numberedBeacon(1) << byByte << QStringList{Arrival};
    }
}

// Each beacon arrives dated as it should be, and the recording read back
// gives the same beacons with the same reception times.
void TestKissTcpSource::receive()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, byteByByte);
    QFETCH(QStringList, rxTimes);

    Reception r;
    QVERIFY(r.start());
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(byteByByte ? r.server.sendByteByByte(stream) : r.server.send(stream));
    QVERIFY(r.waitForBeacons(int(rxTimes.size())));
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    const BeaconStore &live = r.session.beacons();
    QCOMPARE(live.BeaconCount(), rxTimes.size());
    DecodeSession readBack;
    QVERIFY(readBack.DecodeKissFile(r.recorder.currentPath()));
    QCOMPARE(readBack.beacons().BeaconCount(), live.BeaconCount());
    for (int slot = 1; slot <= live.BeaconCount(); ++slot) {
        const QString &expected = rxTimes[slot - 1];
        if (expected == Arrival)
            QVERIFY2(withinSeconds(live.rxTime(slot), from, to), qPrintable(live.rxTime(slot)));
        else
            QCOMPARE(live.rxTime(slot), expected);
        QCOMPARE(readBack.beacons().record(slot).RxTime, live.record(slot).RxTime);
        QCOMPARE(readBack.beacons().record(slot).Values, live.record(slot).Values);
        QCOMPARE(readBack.beacons().record(slot).AddressText, live.record(slot).AddressText);
    }
    // The stream's frames are recorded as they came, each between its own
    // FENDs, with a stamp of arrival before each frame it did not stamp.
    QCOMPARE(withoutArrivalStamps(r.recording(), from, to), stream);
}

void TestKissTcpSource::cutOffFrame_notKept_andReconnects()
{
    Reception r;
    QVERIFY(r.start());
    QSignalSpy failures(r.client.get(), &LiveSource::failure);
    QVERIFY(r.server.send(numberedBeacon(1) + numberedBeacon(2).left(30)));
    QVERIFY(r.waitForBeacons(1));
    r.server.dropClient();

    QVERIFY(r.server.waitForConnections(2));   // after about a second
    QVERIFY(r.server.send(numberedBeacon(3).mid(5) + numberedBeacon(4)));
    QVERIFY(r.waitForBeacons(2));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0][0].toString().contains(QLatin1String("lost")), qPrintable(failures[0][0].toString()));

    // The store is kept: the beacon after the break is slot 2.
    QCOMPARE(r.session.beacons().BeaconCount(), 2);
    QCOMPARE(r.session.beacons().record(2).Values, recordOf(numberedBeacon(4)).Values);
    // Neither the cut-off beacon nor the tail after the break is recorded.
    DecodeSession readBack;
    QVERIFY(readBack.DecodeKissFile(r.recorder.currentPath()));
    // A stamp of arrival before each, unless the retry (a coarse timer of
    // about a second) brought the second beacon within the first one's second.
    const bool oneSecond = r.session.beacons().rxTime(1) == r.session.beacons().rxTime(2);
    QCOMPARE(readBack.frameLog().count(), oneSecond ? 3 : 4);
    QCOMPARE(readBack.beacons().BeaconCount(), 2);
    QCOMPARE(readBack.beacons().rxTime(2), r.session.beacons().rxTime(2));
}

void TestKissTcpSource::refused_retriedWithGrowingDelay_saidOnce()
{
    KissTestServer server;
    QVERIFY(server.listen());
    const quint16 port = server.port();
    server.stopListening();

    DecodeSession session;
    KissTcpSource client(KissTcpAddress{QStringLiteral("127.0.0.1"), port});
    LiveDecoder decoder(session, nullptr);
    decoder.attach(client);
    QSignalSpy failures(&client, &LiveSource::failure);
    client.start();
    QVERIFY(QTest::qWaitFor([&] { return client.state() == LiveSource::State::Retrying; }, Wait));
    QCOMPARE(client.retryDelayMs(), 1000);
    QVERIFY(QTest::qWaitFor(
        [&] { return client.state() == LiveSource::State::Retrying && client.retryDelayMs() == 2000; }, Wait));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0][0].toString().contains(QLatin1String("no connection")), qPrintable(failures[0][0].toString()));

    QVERIFY(server.listen(port));
    QVERIFY(server.waitForConnections(1));
    QVERIFY(QTest::qWaitFor([&] { return client.state() == LiveSource::State::Connected; }, Wait));
    QVERIFY(server.send(numberedBeacon(1)));
    QVERIFY(QTest::qWaitFor([&] { return session.beacons().BeaconCount() == 1; }, Wait));
}

namespace {
// A port nothing listens on.
quint16 closedPort()
{
    KissTestServer server;
    if (!server.listen())
        return 0;
    const quint16 port = server.port();
    server.stopListening();
    return port;
}

// The waits of `tries` refused tries in a row, each cut short by retryNow().
QList<int> refusedWaits(KissTcpSource &source, int tries)
{
    QList<int> waits;
    for (int i = 0; i < tries; ++i) {
        if (!QTest::qWaitFor([&] { return source.state() == LiveSource::State::Retrying; }, Wait))
            break;
        waits << source.retryDelayMs();
        source.retryNow();
    }
    return waits;
}
}

void TestKissTcpSource::retryWaits_doubleToTheCapAndStayThere()
{
    KissTcpSource source(KissTcpAddress{QStringLiteral("127.0.0.1"), closedPort()});
    QSignalSpy failures(&source, &LiveSource::failure);
    source.start();
    QCOMPARE(refusedWaits(source, 9), (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000}));
    QCOMPARE(failures.size(), 1);
}

// Three hours and ten minutes without a server, on a clock the test moves on
// by half a minute, the longest wait, before each retry: the failure is said
// at once, then again after 1, 5, 15 and 60 minutes and every hour, with
// how long it has been; a good connection starts the count over.
void TestKissTcpSource::lastingFailure_saidAgainAfter1_5_15_60MinutesThenHourly()
{
    const quint16 port = closedPort();
    KissTcpSource source(KissTcpAddress{QStringLiteral("127.0.0.1"), port});
    qint64 now = 1000000;
    source.setClock([&now] { return now; });
    QSignalSpy failures(&source, &LiveSource::failure);
    source.start();
    for (int step = 0; step < 2 * (3 * 60 + 10); ++step) {
        QVERIFY(QTest::qWaitFor([&] { return source.state() == LiveSource::State::Retrying; }, Wait));
        now += 30000;
        source.retryNow();
    }
    QVERIFY(QTest::qWaitFor([&] { return source.state() == LiveSource::State::Retrying; }, Wait));
    QStringList said;
    for (const QList<QVariant> &failure : failures)
        said << failure[0].toString();
    const QString first = QStringLiteral("no connection to 127.0.0.1:%1 (Connection refused); retrying").arg(port);
    QStringList expected{first};
    for (const char *lasted : {"1 minute", "5 minutes", "15 minutes", "1 hour", "2 hours", "3 hours"})
        expected << first + QStringLiteral(" for %1 now").arg(QLatin1String(lasted));
    QCOMPARE(said, expected);

    // A connection that proves good: the next failure counts from its own start.
    KissTestServer server;
    QVERIFY(server.listen(port));
    source.retryNow();
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(numberedBeacon(1)));
    QVERIFY(QTest::qWaitFor([&] { return failures.size() == 7 && source.state() == LiveSource::State::Connected; }, Wait));
    server.dropClient();
    server.stopListening();
    for (int step = 0; step < 3; ++step) {
        QVERIFY(QTest::qWaitFor([&] { return source.state() == LiveSource::State::Retrying; }, Wait));
        now += 30000;
        source.retryNow();
    }
    QVERIFY(QTest::qWaitFor([&] { return source.state() == LiveSource::State::Retrying; }, Wait));
    QCOMPARE(failures.size(), 9);
    QVERIFY2(failures[7][0].toString().startsWith(QStringLiteral("connection to 127.0.0.1:%1 lost").arg(port)),
             qPrintable(failures[7][0].toString()));
    QVERIFY2(failures[8][0].toString().endsWith(QLatin1String("; retrying for 1 minute now")),
             qPrintable(failures[8][0].toString()));
}

// After a long outage and a connection that brought bytes, the next loss is
// tried again after a second, not after the long outage's wait.
void TestKissTcpSource::goodConnection_resetsTheWait()
{
    const quint16 port = closedPort();
    DecodeSession session;
    KissTcpSource source(KissTcpAddress{QStringLiteral("127.0.0.1"), port});
    LiveDecoder decoder(session, nullptr);
    decoder.attach(source);
    QSignalSpy failures(&source, &LiveSource::failure);
    QSignalSpy connections(&source, &LiveSource::connected);
    source.start();
    QCOMPARE(refusedWaits(source, 7).last(), 30000);

    KissTestServer server;
    QVERIFY(server.listen(port));
    source.retryNow();
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(numberedBeacon(1)));
    QVERIFY(QTest::qWaitFor([&] { return session.beacons().BeaconCount() == 1; }, Wait));
    QCOMPARE(connections.size(), 1);   // said once the connection proved good
    server.dropClient();
    QVERIFY(QTest::qWaitFor([&] { return source.state() == LiveSource::State::Retrying; }, Wait));
    QCOMPARE(source.retryDelayMs(), 1000);
    QCOMPARE(failures.size(), 2);       // the new loss is said again
}

// A server that takes the connection and closes it at once is no good
// connection: the wait grows as for a refusal, and it is said once.
void TestKissTcpSource::acceptAndClose_retriedWithGrowingWait_saidOnce()
{
    KissTestServer server;
    QVERIFY(server.listen());
    server.onAccepted = [&server] { server.dropClient(); };
    KissTcpSource source(KissTcpAddress{QStringLiteral("127.0.0.1"), server.port()});
    QSignalSpy failures(&source, &LiveSource::failure);
    QSignalSpy connections(&source, &LiveSource::connected);
    source.start();
    QCOMPARE(refusedWaits(source, 4), (QList<int>{1000, 2000, 4000, 8000}));
    QVERIFY(server.connectionCount() >= 4);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0][0].toString().contains(QLatin1String("lost")), qPrintable(failures[0][0].toString()));
    QCOMPARE(connections.size(), 1);   // the first connection only
}

// A server that refused, then takes the connection and closes it at once:
// the new cause is said, not left behind the refusal.
void TestKissTcpSource::changedCause_saidAgain()
{
    const quint16 port = closedPort();
    KissTcpSource source(KissTcpAddress{QStringLiteral("127.0.0.1"), port});
    QSignalSpy failures(&source, &LiveSource::failure);
    source.start();
    QCOMPARE(refusedWaits(source, 2).size(), 2);
    QCOMPARE(failures.size(), 1);

    KissTestServer server;
    QVERIFY(server.listen(port));
    server.onAccepted = [&server] { server.dropClient(); };
    QCOMPARE(refusedWaits(source, 3).size(), 3);
    QVERIFY(server.connectionCount() >= 2);
    QCOMPARE(failures.size(), 2);
    QVERIFY2(failures[0][0].toString().contains(QLatin1String("Connection refused")),
             qPrintable(failures[0][0].toString()));
    QVERIFY2(failures[1][0].toString().contains(QLatin1String("lost")), qPrintable(failures[1][0].toString()));
    QCOMPARE(source.failureText(), failures[1][0].toString());
}

// A host that vanishes without closing is noticed by the system's keep-alive
// probes within two minutes; a quiet but present TNC answers them.
void TestKissTcpSource::connected_keepAliveWithShortTimings()
{
    Reception r;
    QVERIFY(r.start());
    QVERIFY(QTest::qWaitFor([&] { return r.client->state() == LiveSource::State::Connected; }, Wait));
    const int fd = int(r.client->socket().socketDescriptor());
    const auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t size = sizeof value;
        return getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = option(IPPROTO_TCP, TCP_KEEPIDLE);
    const int interval = option(IPPROTO_TCP, TCP_KEEPINTVL);
    const int probes = option(IPPROTO_TCP, TCP_KEEPCNT);
    QVERIFY(idle > 0 && interval > 0 && probes > 0);
    QVERIFY2(idle + interval * probes < 120, qPrintable(QStringLiteral("%1 + %2 x %3 s").arg(idle).arg(interval).arg(probes)));
}

void TestKissTcpSource::overlongFrame_droppedAndCounted()
{
    Reception r;
    QVERIFY(r.start());
    QByteArray longFrame(1, char(0xC0));
    longFrame += QByteArray(200000, 'x');
    QVERIFY(r.server.send(longFrame));
    QVERIFY(QTest::qWaitFor([&] { return r.decoder.droppedFrames() == 1; }, Wait));
    QVERIFY(r.decoder.bytesHeld() <= KissFrameCutter::MaxFrameLength);
    QVERIFY(r.server.send(QByteArray(1, char(0xC0)) + numberedBeacon(1)));
    QVERIFY(r.waitForBeacons(1));
    QCOMPARE(r.decoder.droppedFrames(), 1);
    QCOMPARE(r.session.beacons().BeaconCount(), 1);
}

void TestKissTcpSource::burstOf10000Frames_allDecoded()
{
    Reception r;
    QVERIFY(r.start());
    QByteArray burst;
    for (int i = 0; i < 10000; ++i)
        burst += numberedBeacon(i);
    QVERIFY(r.server.send(burst));
    QVERIFY(r.waitForBeacons(10000));
    for (const int slot : {1, 5000, 10000})
        QCOMPARE(r.session.beacons().record(slot).Values, recordOf(numberedBeacon(slot - 1)).Values);
    DecodeSession readBack;
    QVERIFY(readBack.DecodeKissFile(r.recorder.currentPath()));
    QCOMPARE(readBack.beacons().BeaconCount(), 10000);
}

// A sender in a thread of its own writes megabytes while the reader is still
// busy: they pile up ahead of it, as when a TNC hands over a whole pass at once.
void TestKissTcpSource::burstFarAheadOfTheReader_allDecoded()
{
    constexpr int Frames = 100000;   // 4.9 MB, many times any buffer on the way
    QByteArray burst;
    for (int i = 0; i < Frames; ++i)
        burst += numberedBeacon(i);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0);
    QVERIFY(::listen(listener, 1) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    std::promise<qsizetype> sent;
    std::thread sender([&] {
        const int client = ::accept(listener, nullptr, nullptr);
        qsizetype done = 0;
        while (client >= 0 && done < burst.size()) {
            const ssize_t n = ::send(client, burst.constData() + done, size_t(burst.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += n;
        }
        sent.set_value(done);
        if (client >= 0)
            ::close(client);
    });

    DecodeSession session;
    LiveDecoder decoder{session, nullptr};
    KissTcpSource source(KissTcpAddress{QStringLiteral("127.0.0.1"), ntohs(address.sin_port)});
    decoder.attach(source);
    source.start();
    const bool allDecoded =
        QTest::qWaitFor([&] { return session.beacons().BeaconCount() >= Frames; }, Wait);
    source.stop();
    sender.join();
    ::close(listener);
    QCOMPARE(sent.get_future().get(), burst.size());
    QVERIFY2(allDecoded, qPrintable(QStringLiteral("%1 of %2").arg(session.beacons().BeaconCount()).arg(Frames)));
    QCOMPARE(session.beacons().record(Frames).Values, recordOf(numberedBeacon(Frames - 1)).Values);
}

void TestKissTcpSource::stop_endsReception()
{
    Reception r;
    QVERIFY(r.start());
    QVERIFY(r.server.send(numberedBeacon(1)));
    QVERIFY(r.waitForBeacons(1));
    r.client->stop();
    QCOMPARE(r.client->state(), LiveSource::State::Idle);
    r.server.send(numberedBeacon(2));
    QTest::qWait(1500);   // past the first retry, were there one
    QCOMPARE(r.server.connectionCount(), 1);
    QCOMPARE(r.session.beacons().BeaconCount(), 1);
}

void TestKissTcpSource::hostNames_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("listenOn");
    QTest::addRow("localhost") << "localhost" << "127.0.0.1";
    QTest::addRow("IPv4") << "127.0.0.1" << "127.0.0.1";
    QTest::addRow("IPv6") << "::1" << "::1";
}

void TestKissTcpSource::hostNames()
{
    QFETCH(QString, host);
    QFETCH(QString, listenOn);
    KissTestServer server;
    if (!server.listen(0, QHostAddress(listenOn)))
        QSKIP("no loopback for this address family");
    DecodeSession session;
    KissTcpSource client(KissTcpAddress{host, server.port()});
    LiveDecoder decoder(session, nullptr);
    decoder.attach(client);
    client.start();
    QVERIFY(server.waitForConnections(1));
    QVERIFY(server.send(numberedBeacon(1)));
    QVERIFY(QTest::qWaitFor([&] { return session.beacons().BeaconCount() == 1; }, Wait));
}

QTEST_MAIN(TestKissTcpSource)
#include "tst_kiss_tcp_source.moc"
