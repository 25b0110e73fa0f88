/*
 * Turns a recording mark into the one-line text archive_meta keeps and reads it back, and names a
 * recording folder's mark by this host and the folder's absolute path.
 */
#include "recording_mark.h"

#include <QDir>
#include <QSysInfo>

QString RecordingMark::text() const
{
    return QStringLiteral("%1 %2 %3").arg(file).arg(offset).arg(QString::fromLatin1(stamp.toHex()));
}

std::optional<RecordingMark> RecordingMark::fromText(const QString &text)
{
    // The log's name holds no space: the recording names its logs itself.
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 3 || parts[0].isEmpty())
        return std::nullopt;
    bool number = false;
    RecordingMark mark{parts[0], parts[1].toLongLong(&number), QByteArray::fromHex(parts[2].toLatin1())};
    if (!number || mark.offset < 0)
        return std::nullopt;
    // An empty third part, as in "day.log 1024 ", stands for no stamp needed, so the stamp is kept
    // null.
    if (parts[2].isEmpty())
        mark.stamp = QByteArray();
    return mark;
}

QString RecordingMarkName(const QString &directory)
{
    return QStringLiteral("recording %1:%2")
        .arg(QSysInfo::machineHostName(), QDir::cleanPath(QDir(directory).absolutePath()));
}
