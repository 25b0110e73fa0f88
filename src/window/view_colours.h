#pragma once

#include <QColor>

// Backgrounds of the value boxes: before any selection, for the selected
// channel and for the others once a channel is selected.
inline const QColor ValueBoxInitial{0xF0, 0xF0, 0xF0};
inline const QColor ValueBoxSelected{0xFF, 0xFF, 0xC0};
inline const QColor ValueBoxWhite{0xFF, 0xFF, 0xFF};
