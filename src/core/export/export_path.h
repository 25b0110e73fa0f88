#pragma once

#include <QString>

// The export file beside a log: the log's path with the extension of its file
// name (from the last "." of the file name on) replaced by `extension`, which
// starts with its dot (".csv"). A dot in a directory name is no extension; a
// file name without a dot gets `extension` appended. Empty for an empty path.
QString ExportPath(const QString &logPath, const QString &extension);
