/*
 * Latin1Bytes decides first, so a line that fails leaves the output untouched and gets no line
 * end.
 */
#include "text_line.h"

#include "block_output.h"
#include "file_text.h"

bool AppendTextLine(BlockOutput &out, QStringView line)
{
    const std::optional<QByteArray> bytes = Latin1Bytes(line);
    if (!bytes)
        return false;
    out.append(*bytes);
    out.append("\r\n");
    return true;
}
