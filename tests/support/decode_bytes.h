#pragma once

#include "session/decode_session.h"

#include <QByteArray>
#include <QTemporaryFile>

// A KISS log's bytes decoded as the program decodes a log: written to a
// file, then read from it.
inline void DecodeKissBytes(DecodeSession &session, const QByteArray &log)
{
    QTemporaryFile file;
    if (!file.open() || file.write(log) != log.size() || !file.flush())
        qFatal("cannot write the log %s", qPrintable(file.fileName()));
    if (!session.DecodeKissFile(file.fileName()))
        qFatal("cannot read the log %s", qPrintable(file.fileName()));
}
