// A backlog in the spool sent to a telemetry server that answers at once:
// the requests per second the sender makes, one frame at a time, each marked
// in the spool and the ledger as it is taken. The server is the tests' own,
// in this process and on its event loop, over loopback.
// Usage: submit_bench [FRAMES [RUNS]]; prints a table and one line of JSON.
#include "bench_stats.h"

#include "sids_sender.h"
#include "sids_test_server.h"
#include "submit_spool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {
const StationIdentity Station{QStringLiteral("99999"), QStringLiteral("N0CALL"), 48.1, -11.5};

// Seconds to send `frames` frames; negative when they did not all go.
double drainSeconds(int frames)
{
    SidsTestServer server;
    QTemporaryDir dir;
    SubmitSpool spool(dir.path());
    if (!server.listen() || !spool.open())
        return -1;
    QList<SubmitSpool::Frame> backlog;
    for (int n = 0; n < frames; ++n) {
        QByteArray frame = QByteArray::fromHex("86A240404040E09C60868298986103F0") + QByteArray(30, '\0');
        frame[20] = char(n & 0xFF);
        backlog.append({frame, 1498046400000 + qint64(n) * 1000});
    }
    if (!spool.add(backlog))
        return -1;
    SidsSender sender(spool, Station, QUrl(server.url()));
    bool drained = false;
    QObject::connect(&sender, &SidsSender::drained, &sender, [&drained] {
        drained = true;
        QCoreApplication::quit();
    });
    QElapsedTimer timer;
    timer.start();
    sender.start();
    QCoreApplication::exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return drained && sender.counts().sent == frames && server.requests().size() == frames ? seconds : -1;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    QList<double> rates;
    for (int run = 0; run < runs; ++run) {
        const double seconds = drainSeconds(frames);
        if (seconds <= 0) {
            std::fprintf(stderr, "submit_bench: the backlog did not drain\n");
            return 1;
        }
        rates << frames / seconds;
        std::printf("run %d: %d frames in %.2f s, %.0f requests/s\n", run + 1, frames, seconds, frames / seconds);
    }
    const BenchStats stats = BenchStats::of(rates);
    std::printf("JSON {\"frames\":%d,\"runs\":%d,\"requests_per_s\":%s}\n", frames, runs, qPrintable(stats.json()));
    return 0;
}
