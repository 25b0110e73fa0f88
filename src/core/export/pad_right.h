#pragma once

#include <QString>

// `source` followed by blanks up to `width` characters; a text as long or
// longer is returned whole, never shortened.
QString PadRight(const QString &source, int width);
