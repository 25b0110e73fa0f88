#include "append_whole.h"

#include <QFile>

std::optional<QString> AppendWhole(QFile &file, const QByteArray &bytes)
{
    const qint64 before = file.size();
    qint64 done = 0;
    // A write the disk cut short reports no error of its own; the next one,
    // for the rest, gets the system's reason ("No space left on device").
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.unsetError();
            file.resize(before);
            return reason;
        }
        done += written;
    }
    return std::nullopt;
}
