#pragma once

#include <QString>

#include <QColor>
#include <QImage>

// The converter asked for a PNG copy of the snapshot: found by its name alone.
// Where it is not installed, the copy is written by TransparentCopy.
inline const QString ConverterProgram = QStringLiteral("nconvert");

// The PNG copy's picture: the snapshot with every pixel of the window's
// background colour `transparent` see-through, the others as they are.
QImage TransparentCopy(const QImage &picture, const QColor &transparent);
