#pragma once

// The exit statuses of both programs beyond 0, in one place: a script that
// runs both reads the same numbers the same way.
constexpr int ExitUsage = 2;         // the command line asks for nothing it can do (the window: no window)

// quendar-decode.
constexpr int ExitUnreadable = 1;    // a log could not be read
constexpr int ExitNotRecorded = 1;   // live: the recording cannot be written at start
constexpr int ExitUnwritten = 3;     // an export, standard output or a spool could not be written
constexpr int ExitWaiting = 4;       // --submit: frames the server did not take wait in the spool
constexpr int ExitRefused = 5;       // --submit: the server refused frames, set aside
constexpr int ExitArchive = 6;       // the archive cannot be opened or read, or is refused
constexpr int ExitOrbit = 7;         // no usable orbital element set, or the orbit cannot be computed over the span
constexpr int ExitNoStation = 127;   // quendar-decode-station (live reception, submission, --help) cannot be started

// quendar-decoder.
constexpr int ExitNotStarted = 1;    // the recording or a spool cannot be had
constexpr int ExitNoDisplay = 1;     // there is no display to open the window on
