/*
 * Helpers for the window's look: a sans-serif font sized in pixels, one palette colour, and
 * centring a window on its screen.
 */
#include "window_look.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

QFont SansFont(double points, bool bold)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // Points are converted to pixels at 96 per inch: 8.25 pt gives 11 px.
    font.setPixelSize(int(std::lround(points * 96 / 72)));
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
    // A window with no screen stays where it is.
    if (!screen)
        return;
    // The frame is centred in the screen's available area.
    window->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->frameSize(),
                                     screen->availableGeometry()).topLeft());
}
