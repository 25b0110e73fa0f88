#pragma once

#include <QString>

struct WindowContext;

// Reads conf.ini in `programDir` once at start-up: it may replace ImagePath
// and show or hide the snapshot button. Without the file nothing changes.
void ReadSettings(WindowContext &context, const QString &programDir);
