// What a long live reception costs: quendar-decode --kiss-tcp --record
// against a KISS server in this process, fed what a busy shared frequency
// may bring, measured from the program's own /proc entry. Each case is a
// process of its own: its resident size once connected, its peak after the
// traffic (a beacon sent last and waited for: everything before it has been
// read), and the size of the recording it wrote.
// Usage: live_memory_bench QUENDAR_DECODE [NONBEACON_MB [ONE_BYTE_FRAMES [SMALL_MIB]]];
// prints a table and one line of JSON.
#include "live_frames.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

struct Result
{
    double startMb = 0;
    double peakMb = 0;
    double recordingMb = 0;
    bool ok = false;
};

// Sends what `traffic` writes, then one beacon, and waits for its line.
Result run(const QString &program, const std::function<void(QTcpSocket &)> &traffic)
{
    Result r;
    QTemporaryDir record;
    QTcpServer server;
    QProcess decode;
    if (!record.isValid() || !server.listen(QHostAddress::LocalHost, 0))
        return r;
    decode.setStandardErrorFile(QProcess::nullDevice());
    decode.start(program, {QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(server.serverPort()),
                           QStringLiteral("--record"), record.path()});
    if (!server.waitForNewConnection(30000))
        return r;
    QTcpSocket *socket = server.nextPendingConnection();
    QThread::msleep(300);
    const qint64 pid = decode.processId();
    r.startMb = double(statusKb(pid, "VmRSS")) / 1024;

    traffic(*socket);
    socket->write(LiveBeacon(7));
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(30000)) {
    }
    QByteArray out;
    while (!out.contains('\n') && decode.waitForReadyRead(120000))
        out += decode.readAllStandardOutput();
    r.peakMb = double(statusKb(pid, "VmHWM")) / 1024;
    decode.terminate();
    decode.waitForFinished(10000);
    r.recordingMb = double(folderBytes(record.path())) / (1024 * 1024);
    r.ok = out.contains('\n');
    return r;
}

// Writes `block` until `total` bytes have gone, never far ahead of the reader.
void sendRepeated(QTcpSocket &socket, const QByteArray &block, qint64 total)
{
    for (qint64 sent = 0; sent < total; sent += block.size()) {
        socket.write(block);
        while (socket.bytesToWrite() > 4 * block.size() && socket.waitForBytesWritten(30000)) {
        }
    }
}

// Frames of `frames` bytes each (command byte 0 included) that are no
// beacon, between their FENDs, in a block of about a megabyte.
QByteArray frameBlock(int frameLength)
{
    QByteArray frame;
    frame += char(0xC0);
    frame += char(0x00);
    frame += QByteArray(frameLength - 1, 'A');
    frame += char(0xC0);
    QByteArray block;
    while (block.size() < (1 << 20))
        block += frame;
    return block;
}

void print(const char *caption, const Result &r)
{
    std::printf("%-44s start %.1f MB, peak %.1f MB, growth %.1f MB, recording %.2f MiB%s\n", caption, r.startMb,
                r.peakMb, r.peakMb - r.startMb, r.recordingMb, r.ok ? "" : " (the last beacon never came)");
}

QString json(const Result &r)
{
    return QStringLiteral("{\"start_mb\":%1,\"peak_mb\":%2,\"growth_mb\":%3,\"recording_mib\":%4,\"ok\":%5}")
        .arg(r.startMb, 0, 'f', 1)
        .arg(r.peakMb, 0, 'f', 1)
        .arg(r.peakMb - r.startMb, 0, 'f', 1)
        .arg(r.recordingMb, 0, 'f', 2)
        .arg(r.ok ? "true" : "false");
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: live_memory_bench QUENDAR_DECODE [NONBEACON_MB [ONE_BYTE_FRAMES [SMALL_MIB]]]\n");
        return 2;
    }
    const QString program = args[1];
    const qint64 nonBeaconMb = args.size() > 2 ? args[2].toLongLong() : 300;
    const qint64 oneByteFrames = args.size() > 3 ? args[3].toLongLong() : 2000000;
    const qint64 smallMib = args.size() > 4 ? args[4].toLongLong() : 5;

    // Long frames that are no beacons: APRS and other stations' traffic.
    const Result big = run(program, [&](QTcpSocket &s) { sendRepeated(s, frameBlock(200), nonBeaconMb * 1000000); });
    print("non-beacon frames of 200 bytes", big);
    // The smallest frames there are: a command byte alone, 3 bytes each.
    const Result tiny = run(program, [&](QTcpSocket &s) { sendRepeated(s, frameBlock(1), oneByteFrames * 3); });
    print("one-byte frames", tiny);
    // Small frames of 16 bytes: what the recording adds to them.
    const Result small = run(program, [&](QTcpSocket &s) { sendRepeated(s, frameBlock(16), smallMib << 20); });
    print("16-byte frames, recording", small);

    std::printf("JSON {\"nonbeacon_mb\":%lld,\"nonbeacon\":%s,\"one_byte_frames\":%lld,\"one_byte\":%s,"
                "\"small_mib\":%lld,\"small\":%s}\n",
                nonBeaconMb, qPrintable(json(big)), oneByteFrames, qPrintable(json(tiny)), smallMib,
                qPrintable(json(small)));
    return big.ok && tiny.ok && small.ok ? 0 : 1;
}
