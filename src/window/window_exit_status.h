#pragma once

// The exit statuses of quendar-decoder beyond 0.
constexpr int ExitNotStarted = 1;   // the recording or the submission spool cannot be had
constexpr int ExitUsage = 2;        // the command line asks for nothing it can do; no window
