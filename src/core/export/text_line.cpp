#include "text_line.h"

#include "block_output.h"

QByteArray FileBytes(QStringView text)
{
    return text.toLatin1();
}

void AppendTextLine(BlockOutput &out, QStringView line)
{
    out.append(FileBytes(line));
    out.append("\r\n");
}
