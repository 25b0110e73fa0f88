#pragma once

#include <QStringView>

class BlockOutput;

// Appends `line` as one line of an export text file: one byte a character
// (Latin-1), ended by CR LF. False, and nothing appended, when a character has
// no Latin-1 form.
bool AppendTextLine(BlockOutput &out, QStringView line);
