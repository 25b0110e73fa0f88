// quendar-decode --kiss-tcp against a KISS server in this process, over
// loopback: the time from the server's write of a frame to its JSON line on
// the program's standard output, frame after frame; then frames sent as fast
// as the program takes them, none of them to be lost.
// Usage: live_bench QUENDAR_DECODE [LATENCY_FRAMES [BURST_FRAMES [OPTION...]]];
// the options go to quendar-decode (--archive FILE, say). Prints a table and
// one line of JSON.
#include "live_frames.h"
#include "bench_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
// What the command line gives beyond the frame counts, for quendar-decode.
QStringList extraOptions()
{
    return QCoreApplication::arguments().mid(4);
}

struct Connection
{
    QTcpServer server;
    QProcess decode;
    QTcpSocket *socket = nullptr;

    bool start(const QString &program)
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        decode.setProcessChannelMode(QProcess::SeparateChannels);
        decode.setStandardErrorFile(QProcess::nullDevice());
        decode.start(program, QStringList{QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(server.serverPort())}
                                 + extraOptions());
        if (!server.waitForNewConnection(30000))
            return false;
        socket = server.nextPendingConnection();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    void stop()
    {
        decode.terminate();
        decode.waitForFinished(10000);
    }
};

// One frame at a time, each waited for: what a station sees of each beacon.
QList<double> latencies(const QString &program, int frames)
{
    Connection c;
    QList<double> ms;
    if (!c.start(program))
        return ms;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    for (int i = 0; i < frames; ++i) {
        const QByteArray frame = LiveBeacon(i);
        const qint64 written = clock.nsecsElapsed();
        c.socket->write(frame);
        c.socket->flush();
        while (!pending.contains('\n') && c.decode.waitForReadyRead(10000))
            pending += c.decode.readAllStandardOutput();
        if (!pending.contains('\n'))
            break;
        ms << double(clock.nsecsElapsed() - written) / 1e6;
        pending.remove(0, pending.indexOf('\n') + 1);
    }
    c.stop();
    return ms;
}

struct Burst
{
    qint64 lines = 0;
    double seconds = 0;
};

// Frames written as fast as the socket takes them, in blocks, while a thread
// of its own counts the lines from a plain pipe in large reads: the counting
// costs the machine next to nothing beside the program under test.
Burst burst(const QString &program, int frames)
{
    constexpr int BlockFrames = 500;
    Burst result;
    int out[2];
    if (::pipe(out) != 0)
        return result;
    QTcpServer server;
    QProcess decode;
    server.listen(QHostAddress::LocalHost, 0);
    decode.setStandardErrorFile(QProcess::nullDevice());
    decode.setChildProcessModifier([&out] {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
    });
    decode.start(program, QStringList{QStringLiteral("--kiss-tcp"), QStringLiteral("127.0.0.1:%1").arg(server.serverPort())}
                                 + extraOptions());
    ::close(out[1]);
    if (!server.waitForNewConnection(30000)) {
        ::close(out[0]);
        return result;
    }
    QTcpSocket *socket = server.nextPendingConnection();

    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> lines{0};
    std::atomic<bool> counted{false};
    std::thread counter([&] {
        std::vector<char> buffer(1 << 20);
        ssize_t got;
        while (lines < frames && (got = ::read(out[0], buffer.data(), buffer.size())) > 0)
            lines += std::count(buffer.data(), buffer.data() + got, '\n');
        result.seconds = double(clock.nsecsElapsed()) / 1e9;
        counted = true;
    });
    QByteArray block;
    for (int i = 0; i < BlockFrames; ++i)
        block += LiveBeacon(i);
    for (int sent = 0; sent < frames; sent += BlockFrames) {
        const int n = std::min(BlockFrames, frames - sent);
        socket->write(n == BlockFrames ? block : block.left(n * LiveBeacon(0).size()));
        while (socket->bytesToWrite() > 4 * block.size() && socket->waitForBytesWritten(30000)) {
        }
    }
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(30000)) {
    }
    // The counter ends with the last line. The program drops lines when this
    // machine does not let the counter read them fast enough: then no more
    // come, and the burst ends once none has come for 3 s.
    qint64 seen = -1;
    QElapsedTimer quiet;
    while (!counted && clock.elapsed() < 300000) {
        if (lines != seen) {
            seen = lines;
            quiet.start();
        } else if (quiet.elapsed() > 3000) {
            break;
        }
        QThread::msleep(10);
    }
    decode.terminate();
    decode.waitForFinished(10000);
    counter.join();
    result.lines = lines;
    ::close(out[0]);
    return result;
}

double percentile(QList<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? 0 : samples[qsizetype(p * double(samples.size() - 1))];
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: live_bench QUENDAR_DECODE [LATENCY_FRAMES [BURST_FRAMES]]\n");
        return 2;
    }
    const QString program = args[1];
    const int latencyFrames = args.size() > 2 ? args[2].toInt() : 10000;
    const int burstFrames = args.size() > 3 ? args[3].toInt() : 1000000;

    const QList<double> ms = latencies(program, latencyFrames);
    const BenchStats l = BenchStats::of(ms);
    const double p99 = percentile(ms, 0.99);
    std::printf("latency            %lld of %d frames: median %.3f ms, p99 %.3f ms, min %.3f, max %.3f\n",
                qlonglong(ms.size()), latencyFrames, l.median, p99, l.min, l.max);
    // A burst whose lines the counter could not all read is run again, at
    // most three times in all: the rate is of a burst read whole.
    Burst b;
    int attempts = 0;
    while (attempts < 3 && (attempts == 0 || b.lines != burstFrames)) {
        b = burst(program, burstFrames);
        ++attempts;
    }
    if (attempts > 1)
        std::printf("burst              %d attempts: the counter fell behind and lines were dropped\n", attempts);
    const double rate = b.seconds > 0 ? double(b.lines) / b.seconds : 0;
    std::printf("burst              %lld of %d frames in %.2f s: %.0f frames/s\n", qlonglong(b.lines), burstFrames,
                b.seconds, rate);
    std::printf("JSON {\"latency_frames\":%lld,\"latency_ms\":%s,\"latency_p99_ms\":%.4f,"
                "\"burst_frames\":%d,\"burst_lines\":%lld,\"burst_s\":%.3f,\"frames_per_s\":%.0f}\n",
                qlonglong(ms.size()), qPrintable(l.json()), p99, burstFrames, qlonglong(b.lines), b.seconds, rate);
    return ms.size() == latencyFrames && b.lines == burstFrames ? 0 : 1;
}
