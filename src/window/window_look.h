#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

class QWidget;

// Layouts are measured in twips, 15 to a pixel at 96 dots per inch.
constexpr int TwipsPerPixel = 15;
constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}

inline const QColor FormBackground{0xF0, 0xF0, 0xF0};
inline const QColor CaptionGrey{0x80, 0x80, 0x80};

// The toolkit's sans-serif at `points`, sized in pixels at 96 dots per inch
// so that the text keeps to the layout's pixel sizes on any screen.
QFont SansFont(double points, bool bold = false);

// Sets the colour of one palette role of a widget.
void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

// Moves a top-level window to the middle of its screen's free area.
void CentreOnScreen(QWidget *window);
