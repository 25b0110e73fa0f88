// Live writes into a SQLite archive as it grows: a burst of one-beacon
// transactions (live reception at 90 beacons a second, each read its own
// write) into archives that already hold 0, 1 and 3 million beacons (ten
// seconds apart, before the burst). CPU time per write, for the first and
// the last hundred of the burst, and the write-ahead log's size after it.
// Usage: archive_write_bench [BURST]; prints a table and one line of JSON.
#include "archive_fixture.h"
#include "bench_stats.h"

#include "archive/beacon_archive.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Beacon n: two bytes of its on-board clock and its time set by n.
ArchivedBeacon beacon(qint64 n, qint64 msecs)
{
    ArchivedBeacon b;
    b.frame = ArchiveFixture::manyFrame(int(n & 0xFFFF));
    b.rxMsecs = msecs;
    b.timeOrigin = TimeOrigin::BinaryStamp;
    b.sourceKind = QStringLiteral("live");
    b.sourceName = QStringLiteral("bench");
    b.stations = {QStringLiteral("N0CALL")};
    return b;
}

// The archive grows to `count` beacons, ten seconds apart from the fixture's day on.
bool growTo(BeaconArchive &archive, qint64 &held, qint64 count)
{
    constexpr qint64 Batch = 100000;
    while (held < count) {
        std::vector<ArchivedBeacon> batch;
        const qint64 end = std::min(count, held + Batch);
        for (qint64 n = held; n < end; ++n)
            batch.push_back(beacon(n, ArchiveFixture::Day + n * 10000));
        if (!archive.add(std::move(batch)))
            return false;
        held = end;
    }
    return true;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int burst = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    Result<std::unique_ptr<BeaconArchive>> opened = BeaconArchive::open(path, BeaconArchive::Access::CreateIfMissing);
    if (!opened) {
        std::fprintf(stderr, "archive_write_bench: %s\n", qPrintable(opened.failure().reason));
        return 1;
    }
    BeaconArchive &archive = *opened.value();
    qint64 held = 0;
    QStringList json;
    std::printf("%-12s %-22s %-22s %s\n", "archive", "first 100 ms/write", "last 100 ms/write", "WAL bytes");
    for (const qint64 size : {qint64(0), qint64(1000000), qint64(3000000)}) {
        if (!growTo(archive, held, size)) {
            std::fprintf(stderr, "archive_write_bench: the archive cannot be grown\n");
            return 1;
        }
        // As the live archive writes.
        if (!archive.keepWriteLogSmall()) {
            std::fprintf(stderr, "archive_write_bench: the log of writes cannot be kept small\n");
            return 1;
        }
        // The burst comes after the archive's last beacon, as live beacons do.
        const qint64 start = ArchiveFixture::Day + held * 10000 + 3600000;
        QList<double> first, last;
        for (int i = 0; i < burst; ++i) {
            const double before = cpuMs();
            if (!archive.add({beacon(held + i, start + i * 11)})) {
                std::fprintf(stderr, "archive_write_bench: a write failed\n");
                return 1;
            }
            const double spent = cpuMs() - before;
            if (i < 100)
                first << spent;
            else if (i >= burst - 100)
                last << spent;
        }
        held += burst;
        const qint64 wal = QFileInfo(path + QStringLiteral("-wal")).size();
        const BenchStats a = BenchStats::of(first);
        const BenchStats b = BenchStats::of(last);
        std::printf("%-12lld %-22.3f %-22.3f %lld\n", qlonglong(size), a.median, b.median, qlonglong(wal));
        json << QStringLiteral("{\"beacons\":%1,\"first_ms\":%2,\"last_ms\":%3,\"wal_bytes\":%4}")
                    .arg(size)
                    .arg(a.json(), b.json())
                    .arg(wal);
    }
    std::printf("JSON {\"burst\":%d,\"archives\":[%s]}\n", burst, qPrintable(json.join(QLatin1Char(','))));
    return 0;
}
