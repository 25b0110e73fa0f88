/*
 * Installs one handler for SIGINT and SIGTERM that sets a process-wide flag and interrupts the
 * registered archives. The constructor saves the previous handlers, and the destructor restores
 * them and empties the slots.
 */
#include "archive_stop.h"

#include "archive/beacon_archive.h"

#include <array>
#include <atomic>
#include <csignal>

namespace {
// The handler can reach nothing but plain globals.
std::atomic<bool> g_requested{false};
// There are two slots; any archive beyond the second is not registered.
std::array<std::atomic<BeaconArchive *>, 2> g_archives{};
struct sigaction g_before[2];
constexpr int Signals[2] = {SIGINT, SIGTERM};

extern "C" void stopArchives(int)
{
    // The flag is never reset once set.
    g_requested.store(true);
    // interrupt() only stores a flag and shuts a socket down.
    for (std::atomic<BeaconArchive *> &archive : g_archives) {
        if (BeaconArchive *a = archive.load())
            a->interrupt();
    }
}
}

ArchiveStop::ArchiveStop(std::initializer_list<BeaconArchive *> archives)
{
    size_t i = 0;
    for (BeaconArchive *archive : archives) {
        if (i < g_archives.size())
            g_archives[i++].store(archive);
    }
    struct sigaction action = {};
    action.sa_handler = stopArchives;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted system calls instead of failing them.
    action.sa_flags = SA_RESTART;
    for (size_t s = 0; s < 2; ++s)
        sigaction(Signals[s], &action, &g_before[s]);
}

ArchiveStop::~ArchiveStop()
{
    for (size_t s = 0; s < 2; ++s)
        sigaction(Signals[s], &g_before[s], nullptr);
    for (std::atomic<BeaconArchive *> &archive : g_archives)
        archive.store(nullptr);
}

bool ArchiveStop::requested()
{
    return g_requested.load();
}
