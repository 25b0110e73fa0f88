#pragma once

#include <QColor>

// Backgrounds of the value boxes: before any selection, for the selected
// channel and for the others once a channel is selected.
inline const QColor ValueBoxInitial{0xF0, 0xF0, 0xF0};
inline const QColor ValueBoxSelected{0xFF, 0xFF, 0xC0};
inline const QColor ValueBoxWhite{0xFF, 0xFF, 0xFF};
// The selected channel's box while a limits file sets limits: pale yellow
// beside the limits' yellow would read as a warning.
inline const QColor ValueBoxSelectedAmongLimits{0xD4, 0xE6, 0xFF};
// A value beyond a yellow or a red limit, whether selected or not.
inline const QColor ValueBoxYellow{0xFF, 0xD8, 0x30};
inline const QColor ValueBoxRed{0xFF, 0x60, 0x60};
