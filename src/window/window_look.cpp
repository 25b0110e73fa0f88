#include "window_look.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace {
constexpr int LayoutStretch = 80;
}

QFont SansFont(double points, bool bold)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(std::lround(points * 96 / 72)));
    // The common sans-serif faces run wider than the layout's font; narrowed,
    // the captions keep to the widths of their controls.
    font.setStretch(LayoutStretch);
    font.setBold(bold);
    return font;
}

void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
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
