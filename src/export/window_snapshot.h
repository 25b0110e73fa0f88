#pragma once

#include <QString>

struct WindowContext;

// The converter asked for a PNG copy of the snapshot: found by its name alone.
inline const QString ConverterProgram = QStringLiteral("nconvert");

// Fits the snapshot canvas to the client area; run on every resize.
void FitSnapshotCanvas(WindowContext &context);

// The button "S": a picture of the client area, without "B" and "S", saved as
// a bitmap in the picture directory under the log's name, then handed to the
// converter for a PNG copy.
void SaveWindowSnapshot(WindowContext &context);
