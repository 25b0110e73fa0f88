#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes the file at `path` whole or not at all: `write` streams its content
// into the device it is given, and an older file of that name survives any
// failure. Returns an empty text when done, otherwise the reason.
QString SaveWhole(const QString &path, const std::function<bool(QIODevice &)> &write);

// The same for content already in memory.
QString SaveWhole(const QString &path, const QByteArray &bytes);
