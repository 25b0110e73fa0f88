#pragma once

#include <QString>

// The converter asked for a PNG copy of the snapshot: found by its name alone.
inline const QString ConverterProgram = QStringLiteral("nconvert");
