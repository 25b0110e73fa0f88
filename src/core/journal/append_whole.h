#pragma once

#include "result/result.h"

#include <QByteArrayView>

// Appends `bytes` to the open file `fd` (opened for appending), whole or not
// at all: a write cut short (a full disk) is taken back, so that what comes
// next does not run on from a piece. The failure is the system's reason; the
// file's size is then what it was, unless taking back failed too.
Result<> AppendWhole(int fd, QByteArrayView bytes);
