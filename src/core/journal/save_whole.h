#pragma once

#include "result/result.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

// Writes the file at `path` whole or not at all: `write` streams its content
// into the device it is given, and an older file of that name survives any
// failure, a full disk at the last byte too. The failure is the system's
// reason, with `path`.
Result<> SaveWhole(const QString &path, const std::function<bool(QIODevice &)> &write);

// The same for content already in memory.
Result<> SaveWhole(const QString &path, QByteArrayView bytes);
