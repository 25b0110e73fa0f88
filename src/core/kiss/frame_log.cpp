#include "frame_log.h"

#include "text/hex_byte.h"

QByteArray FrameLog::line(qsizetype index) const
{
    const qsizetype n = length(index);
    QByteArray text = QByteArray::number(n);
    text += " | ";
    if (n > 1)
        appendHex(text, bytes(index) + 1, n - 1);
    return text;
}
