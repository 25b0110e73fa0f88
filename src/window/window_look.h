#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

// Layouts are measured in twips, 15 to a pixel at 96 dots per inch.
constexpr int TwipsPerPixel = 15;
constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}

inline const QColor FormBackground{0xF0, 0xF0, 0xF0};
inline const QColor CaptionGrey{0x80, 0x80, 0x80};
// The etched line of a group box: its shadow, and the light line inside it.
inline const QColor FrameShadow{0xA0, 0xA0, 0xA0};
inline const QColor FrameLight{0xFF, 0xFF, 0xFF};

// The face the layouts were measured with (a sans-serif of the usual desktop
// UI widths, Liberation Sans where installed) at `points`, sized in pixels at
// 96 dots per inch so that the text keeps to the layout's pixel sizes on any
// screen.
QFont SansFont(double points, bool bold = false);

// Liberation Sans, metric-compatible with the faces the layouts name.
inline const QString LayoutFace = QStringLiteral("Liberation Sans");

// The layout face for every window of the program, the toolkit's dialogs
// (file dialog, message boxes) and our own among them, which do not take the
// main window's font: one face throughout.
void UseLayoutFaceThroughout();

// Sets the colour of one palette role of a widget.
void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

// Names a control and puts it where the layout has it (a TwipsRect).
template <typename Control>
Control *Place(Control *control, const QString &name, const QRect &geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

// A single-line box that shows a value the user cannot edit, on the window's
// background; `frame` gives it the toolkit's border.
QLineEdit *ReadOnlyBox(QLineEdit *box, bool frame);

// Moves a top-level window to the middle of its screen's free area.
void CentreOnScreen(QWidget *window);
