// Decodes a KISS log into a fresh state several times and sets the time
// against `cat LOG >/dev/null` measured in the same run.
// Usage: decode_bench LOG [RUNS]; prints a table and one line of JSON.
#include "bench_stats.h"

#include "session/decode_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

#include <cstdio>

namespace {
// Wall time for an outside cat to read the whole log into the null device, waiting with no time
// limit.
double catSeconds(const QString &log)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cat.start(QStringLiteral("cat"), {log});
    cat.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

// ru_maxrss is the process's peak resident size so far, in kilobytes on Linux; it never falls, so
// a difference shows only growth beyond an earlier peak.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: decode_bench LOG [RUNS]\n");
        return 2;
    }
    const QString log = args[1];
    const int runs = args.size() > 2 ? args[2].toInt() : 5;
    const double megabytes = double(QFileInfo(log).size()) / 1e6;

    catSeconds(log);   // bring the log into the page cache
    // Taken after start-up and the first cat, so the reported peak counts only what decoding adds.
    const long baseKilobytes = peakKilobytes();
    QList<double> decode, cat, ratio;   // ratio: decoding speed over cat's, run by run
    qsizetype frames = 0;
    for (int run = 0; run < runs; ++run) {
        // cat runs again right before each decode, so each run's ratio compares the two under the
        // same conditions.
        cat << catSeconds(log);
        // A fresh session each run, so no run decodes on top of an earlier run's frames.
        DecodeSession state;
        QElapsedTimer timer;
        timer.start();
        if (!state.DecodeKissFile(log)) {
            std::fprintf(stderr, "decode_bench: cannot open %s\n", qPrintable(log));
            return 1;
        }
        decode << double(timer.nsecsElapsed()) / 1e9;
        // Above 1 means decoding outran cat: cat 0.5 s against decode 0.25 s gives 2.
        ratio << cat.last() / decode.last();
        frames = state.frameLog().count();
    }
    const BenchStats d = BenchStats::of(decode);
    const BenchStats c = BenchStats::of(cat);
    // Kilobytes to bytes, then decimal megabytes: 51200 kB above the base gives 52.4 MB.
    const double peakMb = double((peakKilobytes() - baseKilobytes) * 1024) / 1e6;

    std::printf("log                %.1f MB, %lld frames, %d runs\n", megabytes, qlonglong(frames), runs);
    std::printf("decode             %.3f s (min %.3f, max %.3f)  %.0f MB/s  %.2f M frames/s\n", d.median, d.min,
                d.max, megabytes / d.median, double(frames) / d.median / 1e6);
    std::printf("cat LOG >/dev/null %.3f s (min %.3f, max %.3f)  %.0f MB/s\n", c.median, c.min, c.max,
                megabytes / c.median);
    // A ratio of medians, unlike the JSON "ratio", which is the median of the per-run ratios.
    std::printf("decode / cat speed %.2f\n", c.median / d.median);
    std::printf("peak memory        %.0f MB above start-up, %.2f x the log\n", peakMb, peakMb / megabytes);
    std::printf("JSON {\"log_mb\":%.1f,\"frames\":%lld,\"decode_s\":%s,\"cat_s\":%s,\"ratio\":%s,\"peak_mb\":%.0f}\n",
                megabytes, qlonglong(frames), qPrintable(d.json()), qPrintable(c.json()),
                qPrintable(BenchStats::of(ratio).json()), peakMb);
    return 0;
}
