#include "text_line.h"

#include <QIODevice>

bool WriteTextLine(QIODevice &out, const QString &line)
{
    const QByteArray bytes = line.toLatin1() + "\r\n";
    return out.write(bytes) == bytes.size();
}
