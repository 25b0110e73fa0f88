// A KISS TNC on a serial line, played by a socat pseudo-terminal pair: the
// device's path as the user gives it, the bytes as a TNC sends them, and the
// device going away and coming back.
#include "kiss_serial_port.h"
#include "decode_bytes.h"
#include "kiss_serial_source.h"
#include "live_decoder.h"
#include "stream_recorder.h"

#include "kiss_bytes.h"
#include "reception_fixture.h"
#include "socat_pty.h"

#include "beacon/time_stamp.h"
#include "session/decode_session.h"

#include <QDateTime>
#include <QDir>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using KissBytes::numberedBeacon;

// Every test that needs a device skips when SocatPty reports socat unavailable. notATerminal uses
// /dev/null, so it runs without socat.
class TestKissSerialSource : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void beacons_datedAndRecorded_recordingReplays();
    void deviceGoneAndBack_saidOnce_retried_receivedAgain();
    void absentAtStart_saidOnce_receivedOncePresent();
    void notATerminal_saidAsNoSerialPort();
    void stop_closesTheDevice();
};

namespace {
// Milliseconds allowed to every qWaitFor here. This leaves room for retry waits, which the tests
// watch grow from 1000 to 2000 ms.
constexpr int Wait = 30000;

// Everything one reception needs, the device a socat pair of its own.
struct Reception : ReceptionFixture
{
    // A pseudo-terminal pair of this reception's own, so tests do not share a device path.
    SocatPty pty;
    std::unique_ptr<KissSerialSource> source;

    // absentAtStart calls this before pty.start(), so building the source and attaching the
    // decoder need no device present. The decoder is attached before start() is called.
    void make()
    {
        source = std::make_unique<KissSerialSource>(KissSerialPort{pty.device(), 9600});
        decoder.attach(*source);
    }
    // Polls the source's state until it matches or Wait runs out. It returns false on timeout, so
    // callers wrap it in QVERIFY.
    bool waitForState(LiveSource::State state) const
    {
        return QTest::qWaitFor([&] { return source->state() == state; }, Wait);
    }
};
}

void TestKissSerialSource::parse_data()
{
    QTest::addColumn<QString>("text");
    // An empty device column means ParseKissSerialPort must return no value, and baudRate is then
    // not read.
    QTest::addColumn<QString>("device");   // empty: refused
    QTest::addColumn<int>("baudRate");

    // Relative paths resolve against the working folder of the test run, so the expected path is
    // built from it.
    const QString here = QDir::currentPath();
    QTest::addRow("device alone: 9600 baud") << "/dev/ttyUSB0" << "/dev/ttyUSB0" << 9600;
    QTest::addRow("device and speed") << "/dev/ttyUSB0:1200" << "/dev/ttyUSB0" << 1200;
    QTest::addRow("name alone is in /dev") << "rfcomm0:115200" << "/dev/rfcomm0" << 115200;
    QTest::addRow("relative path from the working folder") << "tnc/port:4800" << here + "/tnc/port" << 4800;
    // The text after the last colon is not a number here, so the whole text is the device and the
    // default 9600 applies.
    QTest::addRow("colons in the name")
        << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"
        << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0" << 9600;
    QTest::addRow("colons in the name, and a speed")
        << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0:19200"
        << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0" << 19200;
    // The rows from here are refused: no text, a speed without a device, 0 baud, 9601 (not a
    // standard rate) and a path naming a folder.
    QTest::addRow("empty") << "" << "" << 0;
    QTest::addRow("speed alone") << ":9600" << "" << 0;
    QTest::addRow("speed 0") << "/dev/ttyS0:0" << "" << 0;
    QTest::addRow("no standard speed") << "/dev/ttyS0:9601" << "" << 0;
    QTest::addRow("a folder") << "/dev/" << "" << 0;
}

void TestKissSerialSource::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, device);
    QFETCH(int, baudRate);
    const std::optional<KissSerialPort> port = ParseKissSerialPort(text);
    QCOMPARE(port.has_value(), !device.isEmpty());
    if (port) {
        QCOMPARE(port->device, device);
        QCOMPARE(port->baudRate, baudRate);
        // Every accepted rate must also appear in QSerialPortInfo's standard list.
        QVERIFY(QSerialPortInfo::standardBaudRates().contains(port->baudRate));
    }
}

// A TNC's beacons under the second they came, a stream's binary stamp
// honoured; read back, the recording gives the same.
void TestKissSerialSource::beacons_datedAndRecorded_recordingReplays()
{
    Reception r;
    if (!r.pty.isAvailable())
        QSKIP(qPrintable(SocatPty::unavailableText()));
    QVERIFY(r.pty.start());
    // The recorder is opened before the source starts, so the recording holds every frame that
    // arrives.
    QVERIFY(r.recorder.open(QDateTime::currentMSecsSinceEpoch()));
    r.make();
    QSignalSpy connected(r.source.get(), &LiveSource::connected);
    r.source->start();
    QVERIFY(r.waitForState(LiveSource::State::Connected));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected[0][0].toString(), "connected to " + r.pty.device() + " at 9600 baud");

    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    // The binary stamp sits between the two beacons, so it dates beacon 2 only. Beacon 1 is dated
    // on arrival.
    QVERIFY(r.pty.write(numberedBeacon(1) + KissBytes::binaryStamp(1687350896789) + numberedBeacon(2)));
    QVERIFY(r.waitForBeacons(2));
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    const BeaconStore &live = r.session.beacons();
    const QByteArray rx1 = live.rxTime(1).toLatin1();
    // Reception times are whole seconds, so the lower bound drops from's milliseconds. For
    // example, 1687350896789 becomes 1687350896000.
    QVERIFY2(rx1 >= UtcStampText(from - from % 1000) && rx1 <= UtcStampText(to), rx1.constData());
    // The stamp's milliseconds are dropped in the shown time.
    QCOMPARE(live.rxTime(2), QStringLiteral("2023-06-21 12:34:56"));
    DecodeSession readBack;
    // Decoding the recording must give back the same times and values as the live decode.
    QVERIFY(readBack.DecodeKissFile(r.recorder.currentPath()));
    QCOMPARE(readBack.beacons().BeaconCount(), 2);
    for (int slot = 1; slot <= 2; ++slot) {
        QCOMPARE(readBack.beacons().record(slot).RxTime, live.record(slot).RxTime);
        QCOMPARE(readBack.beacons().record(slot).Values, live.record(slot).Values);
    }
    // Beacon 1 decoded alone gives the reference values, so the live path must not alter them.
    DecodeSession alone;
    const QByteArray sent = numberedBeacon(1);
    DecodeKissBytes(alone, sent);
    QCOMPARE(live.record(1).Values, alone.beacons().record(1).Values);
}

// Unplugged: said once, tried again with a growing wait while it is away,
// received again under the same path; the slots go on.
void TestKissSerialSource::deviceGoneAndBack_saidOnce_retried_receivedAgain()
{
    Reception r;
    if (!r.pty.isAvailable())
        QSKIP(qPrintable(SocatPty::unavailableText()));
    QVERIFY(r.pty.start());
    r.make();
    QSignalSpy failures(r.source.get(), &LiveSource::failure);
    QSignalSpy connected(r.source.get(), &LiveSource::connected);
    r.source->start();
    QVERIFY(r.waitForState(LiveSource::State::Connected));
    // Beacon 1 arrives whole, but only the first 20 bytes of beacon 2 are sent before the device
    // goes away.
    QVERIFY(r.pty.write(numberedBeacon(1) + numberedBeacon(2).left(20)));
    QVERIFY(r.waitForBeacons(1));

    // Stopping socat removes the device path, which the source sees as a lost connection.
    QVERIFY(r.pty.stop());
    QVERIFY(r.waitForState(LiveSource::State::Retrying));
    // The first retry waits 1000 ms. The wait then doubles to 2000 while the device stays absent.
    QCOMPARE(r.source->retryDelayMs(), 1000);
    QVERIFY(QTest::qWaitFor([&] { return r.source->retryDelayMs() == 2000; }, Wait));
    // Repeated failed retries still produce only one failure signal.
    QCOMPARE(failures.size(), 1);
    const QString said = failures[0][0].toString();
    QVERIFY2(said.startsWith("connection to " + r.pty.device() + " at 9600 baud lost ("), qPrintable(said));
    QVERIFY2(said.endsWith(QLatin1String("); retrying")), qPrintable(said));
    // lastError keeps the system's own reason for the failed open.
    QVERIFY2(r.source->lastError().contains(QLatin1String("No such file or directory")),
             qPrintable(r.source->lastError()));

    QVERIFY(r.pty.start());
    QVERIFY(r.waitForState(LiveSource::State::Connected));
    QVERIFY(r.pty.write(numberedBeacon(3)));
    QVERIFY(r.waitForBeacons(2));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(connected.size(), 2);   // the first time, and once good again after the failure
    // The piece cut off by the loss is no beacon: slot 2 is beacon 3.
    QCOMPARE(r.session.beacons().BeaconCount(), 2);
    QCOMPARE(r.session.beacons().beaconFrame(2)[37], quint8(3));
}

void TestKissSerialSource::absentAtStart_saidOnce_receivedOncePresent()
{
    Reception r;
    if (!r.pty.isAvailable())
        QSKIP(qPrintable(SocatPty::unavailableText()));
    r.make();
    QSignalSpy failures(r.source.get(), &LiveSource::failure);
    r.source->start();
    // With no device, start() fails at once: the state is Retrying and the failure is already
    // emitted without any waiting.
    QCOMPARE(r.source->state(), LiveSource::State::Retrying);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0][0].toString(),
             "no connection to " + r.pty.device() + " at 9600 baud (No such file or directory); retrying");
    // Waiting for the 2000 ms delay means at least one retry has failed before the device appears.
    QVERIFY(QTest::qWaitFor([&] { return r.source->retryDelayMs() == 2000; }, Wait));

    QVERIFY(r.pty.start());
    QVERIFY(r.waitForState(LiveSource::State::Connected));
    QVERIFY(r.pty.write(numberedBeacon(1)));
    QVERIFY(r.waitForBeacons(1));
    // Connecting later emits no further failure.
    QCOMPARE(failures.size(), 1);
}

void TestKissSerialSource::notATerminal_saidAsNoSerialPort()
{
    // /dev/null exists but is not a terminal, so the failure text must say that no serial port was
    // found.
    KissSerialSource source(KissSerialPort{QStringLiteral("/dev/null"), 9600});
    QSignalSpy failures(&source, &LiveSource::failure);
    source.start();
    QCOMPARE(source.state(), LiveSource::State::Retrying);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0][0].toString().contains(QLatin1String("(no serial port: ")),
             qPrintable(failures[0][0].toString()));
    // stop() ends the retrying before the source goes out of scope.
    source.stop();
}

// Stopped: nothing more is read, the device is free for another program, and
// nothing is tried again.
void TestKissSerialSource::stop_closesTheDevice()
{
    Reception r;
    if (!r.pty.isAvailable())
        QSKIP(qPrintable(SocatPty::unavailableText()));
    QVERIFY(r.pty.start());
    r.make();
    r.source->start();
    QVERIFY(r.waitForState(LiveSource::State::Connected));
    r.source->stop();
    // stop() takes effect at once: the state is Idle with no event loop turn in between.
    QCOMPARE(r.source->state(), LiveSource::State::Idle);
    QVERIFY(r.pty.write(numberedBeacon(1)));
    // 300 ms gives any bytes still on their way time to be read. The beacon count must stay 0.
    QTest::qWait(300);
    QCOMPARE(r.session.beacons().BeaconCount(), 0);

    KissSerialSource other(KissSerialPort{r.pty.device(), 9600});
    other.start();
    // A second source connects to the same path at once, which shows the first one released the
    // device.
    QCOMPARE(other.state(), LiveSource::State::Connected);
    // 1.5 s is past the first 1000 ms retry wait, so a retry by the stopped source would show up
    // in its state.
    QTest::qWait(1500);
    QCOMPARE(r.source->state(), LiveSource::State::Idle);
}

QTEST_GUILESS_MAIN(TestKissSerialSource)
#include "tst_kiss_serial_source.moc"
