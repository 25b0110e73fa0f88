#pragma once

// The exit statuses of quendar-decode beyond 0.
constexpr int ExitUnreadable = 1;   // a log could not be read
constexpr int ExitUsage = 2;        // the command line asks for nothing it can do
constexpr int ExitUnwritten = 3;    // an export could not be written
