#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Appends `bytes` to a file opened for appending, whole or not at all: a
// write cut short (a full disk) is taken back, so the next line does not run
// on from it. Nothing when written; the system's reason otherwise.
std::optional<QString> AppendWhole(QFile &file, const QByteArray &bytes);
