#include "window_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace {
// Without the layout face, the common sans-serif faces run wider: narrowed,
// the captions keep to the widths of their controls.
constexpr int FallbackStretch = 80;
}

QFont SansFont(double points, bool bold)
{
    // Asked once: every control of the window asks for a face at start-up.
    static const bool layoutFaceInstalled = QFontDatabase::hasFamily(LayoutFace);
    QFont font(layoutFaceInstalled ? LayoutFace : QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(std::lround(points * 96 / 72)));
    if (!layoutFaceInstalled)
        font.setStretch(FallbackStretch);
    font.setBold(bold);
    return font;
}

void UseLayoutFaceThroughout()
{
    QApplication::setFont(SansFont(8.25));
}

void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QLineEdit *ReadOnlyBox(QLineEdit *box, bool frame)
{
    box->setReadOnly(true);
    box->setFrame(frame);
    SetColour(box, QPalette::Base, FormBackground);
    return box;
}

void CentreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // The frame is not known before the first showing: the window's own
    // area is centred, the frame grows evenly around it but for the title.
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                            screen->availableGeometry()));
}
