#pragma once

// The exit statuses of quendar-decode beyond 0.
constexpr int ExitUnreadable = 1;   // a log could not be read
constexpr int ExitUsage = 2;        // the command line asks for nothing it can do
constexpr int ExitUnwritten = 3;    // an export, or the submission spool, could not be written
constexpr int ExitWaiting = 4;      // --submit: frames the server did not take wait in the spool
constexpr int ExitRefused = 5;      // --submit: the server refused frames, set aside
constexpr int ExitArchive = 6;      // the archive cannot be opened or read, or is refused
