#pragma once

#include <QByteArray>
#include <QStringView>

class BlockOutput;

// The bytes of a text in an export file: one byte a character (Latin-1).
QByteArray FileBytes(QStringView text);

// Appends `line` as one line of an export text file, ended by CR LF.
void AppendTextLine(BlockOutput &out, QStringView line);
