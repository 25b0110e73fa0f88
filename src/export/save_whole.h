#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the file at `path`, whole or not at all: an older file of
// that name survives any failure. Returns an empty text when done, otherwise
// the reason.
QString SaveWhole(const QString &path, const QByteArray &bytes);
