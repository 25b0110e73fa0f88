/*
 * Writes and reads the lines of the set-aside list: a UTC timestamp, the frame in upper-case hex,
 * then the reason. ReadSetAsideLine takes only the first two fields, so the reason may hold blanks
 * and is never read back.
 */
#include "set_aside_format.h"

#include "sids_form.h"
#include "spool_format.h"

#include "journal/crc_checked_line.h"

#include <QDateTime>

QByteArray SetAsideLine(const SetAsideFrame &frame, const QString &reason)
{
    return SidsTimestamp(frame.receivedMsecs) + ' ' + frame.frame.toHex().toUpper() + ' ' + reason.toUtf8() + '\n';
}

std::optional<SetAsideFrame> ReadSetAsideLine(QByteArrayView line)
{
    const qsizetype timeEnd = line.indexOf(' ');
    if (timeEnd < 0)
        return std::nullopt;
    qsizetype hexEnd = line.indexOf(' ', timeEnd + 1);
    // With no blank after the hex, the hex runs to the end of the line.
    if (hexEnd < 0)
        hexEnd = line.size();
    const QByteArrayView time = line.first(timeEnd);
    const QByteArrayView hex = line.sliced(timeEnd + 1, hexEnd - timeEnd - 1);
    // Only the form the program writes: 24 characters, UTC, milliseconds.
    if (time.size() != 24 || !time.endsWith('Z') || hex.isEmpty() || hex.size() > 2 * MaxSpoolFrameLength || !IsUpperHex(hex))
        return std::nullopt;
    QDateTime when = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODateWithMs);
    // Writing the parsed time back must give the same 24 characters, so any other spelling is
    // refused, as is a time before 1970.
    if (!when.isValid() || when.toMSecsSinceEpoch() < 0 || SidsTimestamp(when.toMSecsSinceEpoch()) != time)
        return std::nullopt;
    return SetAsideFrame{when.toMSecsSinceEpoch(), QByteArray::fromHex(hex.toByteArray())};
}
