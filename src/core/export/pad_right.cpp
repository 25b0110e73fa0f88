/*
 * Right-pads with blanks; passing false for truncate keeps a longer text whole.
 */
#include "pad_right.h"

QString PadRight(const QString &source, int width)
{
    return source.leftJustified(width, QLatin1Char(' '), false);
}
