#include "batch_archive.h"
#include "archive_stop.h"
#include "exit_status.h"

#include "archive/archive_import.h"
#include "archive/archive_sync.h"
#include "archive/beacon_archive.h"
#include "archive/sqlite_connection.h"
#include "session/decode_session.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// "PATH: reason", or the sentence of a failure no one path concerns.
void sayFailure(const Failure &failure)
{
    const QString text = failure.path.isEmpty() ? FailureText(failure) : failure.path + QLatin1String(": ") + FailureText(failure);
    std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(text));
}

std::unique_ptr<BeaconArchive> openArchive(const QString &target, BeaconArchive::Access access,
                                           BeaconArchive::Unopened *why = nullptr)
{
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(target, access, why);
    if (!archive) {
        sayFailure(archive.failure());
        return nullptr;
    }
    return std::move(archive.value());
}

// The file being read, unless a stop comes first: it is then left to its
// thread, which the program's end takes with it.
std::optional<Result<ImportRead>> readUnlessStopped(std::future<Result<ImportRead>> &reading)
{
    while (reading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (ArchiveStop::requested()) {
            std::thread([left = std::move(reading)] { left.wait(); }).detach();
            return std::nullopt;
        }
    }
    return reading.get();
}

void sayStopped(qsizetype done, const QStringList &logs)
{
    std::fprintf(stderr, "quendar-decode: stopped: %lld of %lld files imported", qlonglong(done),
                 qlonglong(logs.size()));
    if (done < logs.size())
        std::fprintf(stderr, "; %s and those after it are not in the archive",
                     qPrintable(QDir::toNativeSeparators(logs[done])));
    std::fprintf(stderr, "\n");
}

// One line that overwrites itself, on a terminal only: a pipe or a file
// gets the lines of the files alone.
class ProgressLine
{
public:
    ProgressLine() : m_shown(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() { clear(); }
    void show(qsizetype done, qsizetype count, const QString &path)
    {
        if (!m_shown)
            return;
        std::fprintf(stderr, "\r\033[Kquendar-decode: importing %lld of %lld: %s", qlonglong(done + 1),
                     qlonglong(count), qPrintable(QFileInfo(path).fileName()));
        std::fflush(stderr);
    }
    void clear()
    {
        if (m_shown)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    bool m_shown;
};
}

int RunImport(const QString &archiveName, const QStringList &logs, const std::optional<BeaconSource> &source)
{
#ifdef __GLIBC__
    // Each file's beacons take tens of megabytes that the next file needs
    // again: the allocator keeps them rather than give them back to the
    // system and fault them in anew.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);   // the most it takes
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    // The archive is written from this thread alone (the file read ahead
    // needs no database).
    UseSqliteConnectionsOfOneThread();
    BeaconArchive::Unopened why = BeaconArchive::Unopened::Refused;
    const std::unique_ptr<BeaconArchive> archive =
        openArchive(archiveName, BeaconArchive::Access::CreateIfMissing, &why);
    if (!archive)
        return why == BeaconArchive::Unopened::NoSpace ? ExitUnwritten : ExitArchive;
    const ArchiveStop stop({archive.get()});
    int status = 0;
    ProgressLine progress;
    // The next file is read while one is written: an export takes about as
    // long to read as to write, and reading it needs no archive.
    const auto readAhead = [&](qsizetype i) {
        return i < logs.size() ? std::async(std::launch::async, ReadForImport, logs[i], source)
                               : std::future<Result<ImportRead>>();
    };
    std::future<Result<ImportRead>> next = readAhead(0);
    for (qsizetype i = 0; i < logs.size(); ++i) {
        const QString &path = logs[i];
        progress.show(i, logs.size(), path);
        const QString shown = QDir::toNativeSeparators(path);
        std::optional<Result<ImportRead>> read = readUnlessStopped(next);
        if (!read) {
            progress.clear();
            sayStopped(i, logs);
            return status;
        }
        next = readAhead(i + 1);
        const Result<FileImport> imported = *read ? AddImportRead(*archive, std::move(read->value()))
                                                  : Result<FileImport>(read->failure());
        progress.clear();
        if (ArchiveStop::requested()) {
            // The file in hand was written whole or not at all.
            const bool whole = imported.ok();
            if (whole)
                std::printf("%s: added %lld, already there %lld, skipped %lld\n", qPrintable(shown),
                            qlonglong(imported->counts.added), qlonglong(imported->counts.alreadyThere),
                            qlonglong(imported->skipped));
            std::fflush(stdout);
            if (next.valid())
                std::thread([left = std::move(next)] { left.wait(); }).detach();
            sayStopped(whole ? i + 1 : i, logs);
            return status;
        }
        if (imported) {
            std::printf("%s: added %lld, already there %lld, skipped %lld\n", qPrintable(shown),
                        qlonglong(imported->counts.added), qlonglong(imported->counts.alreadyThere),
                        qlonglong(imported->skipped));
            std::fflush(stdout);
            continue;
        }
        // A log that cannot be read is passed by; an archive that cannot be
        // written ends the import, every file before it kept.
        if (imported.failure().path == archive->displayName()) {
            sayFailure(imported.failure());
            std::fprintf(stderr, "quendar-decode: %s: not imported\n", qPrintable(shown));
            return ExitUnwritten;
        }
        sayFailure(Failure{{}, imported.failure().reason, shown});
        status = ExitUnreadable;
    }
    return status;
}

int RunArchiveUpkeep(const QString &archiveName, bool redecode, const std::optional<QString> &syncTo)
{
    const std::unique_ptr<BeaconArchive> archive = openArchive(archiveName, BeaconArchive::Access::ExistingOnly);
    if (!archive)
        return ExitArchive;
    if (redecode) {
        const Result<qsizetype> redecoded = archive->redecode();
        if (!redecoded) {
            sayFailure(redecoded.failure());
            return ExitUnwritten;
        }
        std::printf("%s: decoded again %lld\n", qPrintable(archive->displayName()), qlonglong(*redecoded));
    }
    if (syncTo) {
        const std::unique_ptr<BeaconArchive> target = openArchive(*syncTo, BeaconArchive::Access::CreateIfMissing);
        if (!target)
            return ExitArchive;
        const ArchiveStop stop({archive.get(), target.get()});
        BeaconArchive::Counts counts;
        const Result<BeaconArchive::Counts> copied = SyncArchive(*archive, *target, 5000, &counts);
        // Stopped, what was copied is counted; the next copy goes on from there.
        if (!copied && !ArchiveStop::requested()) {
            sayFailure(copied.failure());
            return ExitUnwritten;
        }
        std::printf("%s: added %lld, already there %lld\n", qPrintable(target->displayName()),
                    qlonglong(counts.added), qlonglong(counts.alreadyThere));
        if (!copied)
            std::fprintf(stderr, "quendar-decode: stopped: the next --archive-sync goes on from there\n");
    }
    return 0;
}

std::optional<int> ReadArchiveSpan(const QString &archiveName, const SpanRequest &span, DecodeSession &session)
{
    const std::unique_ptr<BeaconArchive> archive = openArchive(archiveName, BeaconArchive::Access::ReadOnly);
    if (!archive)
        return ExitArchive;
    // Decoded a part at a time: the span's beacons are never all in memory
    // twice over.
    const Result<> read = archive->readSpan(
        span.from, span.to, [&session](std::vector<ArchivedBeacon> &part) { session.DecodeArchivedBeacons(part); });
    if (!read) {
        sayFailure(read.failure());
        return ExitArchive;
    }
    return std::nullopt;
}

std::unique_ptr<DecodeSession> BeaconsWithin(const DecodeSession &session, const SpanRequest &span)
{
    std::vector<ArchivedBeacon> within;
    for (ArchivedBeacon &beacon : SessionBeacons(session, false, QString())) {
        if (beacon.rxMsecs && (!span.from || *beacon.rxMsecs >= *span.from) && (!span.to || *beacon.rxMsecs < *span.to))
            within.push_back(std::move(beacon));
    }
    auto filtered = std::make_unique<DecodeSession>();
    filtered->DecodeArchivedBeacons(within);
    return filtered;
}

QString ArchiveExportBase(const QString &archive)
{
    const Result<ArchiveAddress> address = ParseArchiveAddress(archive);
    if (address && address->postgres)
        return address->database;
    return archive;
}
