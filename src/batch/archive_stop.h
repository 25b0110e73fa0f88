#pragma once

#include <initializer_list>

class BeaconArchive;

// SIGINT and SIGTERM while the archive is written without an event loop
// (--import, --archive-sync): the handler interrupts the archives in hand,
// whose statement at work (or wait for a lock or a server) fails at once,
// and the work asks requested() between its steps and where a step failed.
// One for the program's run; the handlers before it come back after it.
class ArchiveStop
{
public:
    explicit ArchiveStop(std::initializer_list<BeaconArchive *> archives);
    ~ArchiveStop();
    ArchiveStop(const ArchiveStop &) = delete;
    ArchiveStop &operator=(const ArchiveStop &) = delete;

    static bool requested();
};
