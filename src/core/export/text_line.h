#pragma once

#include <QString>

class QIODevice;

// Writes `line` as one line of an export text file: one byte per character
// (Latin-1), ended by CR LF. False when the device took fewer bytes.
bool WriteTextLine(QIODevice &out, const QString &line);
