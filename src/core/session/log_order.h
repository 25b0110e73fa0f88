#pragma once

#include <QStringList>

// Full paths in the order logs are decoded: alphabetical without regard to
// letter case.
QStringList SortLogPaths(const QStringList &paths);
