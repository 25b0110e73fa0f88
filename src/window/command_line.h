#pragma once

#include <QStringList>

#include <optional>

// What the window program was asked for on its command line.
struct WindowCommandLine
{
    QStringList logs;   // absolute paths, loaded as if chosen in the dialog
};

// Reads the arguments (argv[0] first) before any window exists, so that
// --help, --version and a bad option need no display. When the program is
// to end at once, `exitCode` is set and the text has been printed.
std::optional<WindowCommandLine> ParseWindowCommandLine(const QStringList &arguments, int *exitCode);
