/*
 * Paints a satellite at any pixel size. A gradient sky with stars fills the whole pixmap. The
 * painter is then moved to the centre, scaled to fit a drawing of about 100 by 72 units, and
 * turned. The body and wings are drawn in those units. Each helper wraps its own transforms in
 * save and restore, so the caller's transform holds afterwards. SatelliteIcon builds the same
 * picture at three square sizes.
 */
#include "satellite_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
void drawSky(QPainter &painter, const QRectF &area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x06, 0x0B, 0x24));
    sky.setColorAt(1, QColor(0x16, 0x2A, 0x5C));
    painter.fillRect(area, sky);
    // A fixed scatter of stars, the same on every drawing.
    quint32 seed = 20170621;
    painter.setPen(Qt::NoPen);
    // One star per 300 square pixels, plus three so the smallest icon still gets some: 16*16/300
    // truncates to 0, giving 3 stars.
    const int stars = int(area.width() * area.height() / 300) + 3;
    for (int i = 0; i < stars; ++i) {
        // Each coordinate takes its own step of a linear congruential generator in unsigned 32-bit
        // arithmetic, where wraparound is defined. The bits above the lowest 8 give a fraction in
        // steps of 1/10000.
        seed = seed * 1664525u + 1013904223u;
        const double x = area.left() + (seed >> 8) % 10000 / 10000.0 * area.width();
        seed = seed * 1664525u + 1013904223u;
        const double y = area.top() + (seed >> 8) % 10000 / 10000.0 * area.height();
        // Size and alpha reuse the low bits of the y step: one star in four is larger, and about
        // half are brighter.
        const double size = (seed & 3) == 0 ? 1.6 : 0.9;
        painter.setBrush(QColor(255, 255, 255, (seed & 4) ? 230 : 140));
        painter.drawEllipse(QPointF(x, y), size / 2, size / 2);
    }
}

// A wing of solar cells, 34 by 18 units, its inner edge at x = 0.
void drawWing(QPainter &painter, double direction)
{
    painter.save();
    // A direction of -1 mirrors the x axis, so the same wing points away from the body on either
    // side.
    painter.scale(direction, 1);
    painter.setPen(QPen(QColor(0xB8, 0xC4, 0xD8), 1.2));
    painter.drawLine(QPointF(0, 0), QPointF(4, 0));   // strut
    const QRectF wing(4, -9, 34, 18);
    QLinearGradient cells(wing.topLeft(), wing.bottomRight());
    cells.setColorAt(0, QColor(0x27, 0x4C, 0xA8));
    cells.setColorAt(1, QColor(0x12, 0x24, 0x66));
    painter.setBrush(cells);
    painter.setPen(QPen(QColor(0xC8, 0xD0, 0xE0), 1));
    painter.drawRect(wing);
    painter.setPen(QPen(QColor(0x8F, 0xA8, 0xE0, 170), 0.5));
    for (int i = 1; i < 4; ++i)
        painter.drawLine(QPointF(4 + i * 8.5, -9), QPointF(4 + i * 8.5, 9));
    painter.drawLine(QPointF(4, 0), QPointF(38, 0));
    painter.restore();
}

void drawSatellite(QPainter &painter)
{
    // Whip antennas behind the body.
    painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.9));
    painter.drawLine(QPointF(-6, -10), QPointF(-16, -34));
    painter.drawLine(QPointF(6, 10), QPointF(16, 34));

    // The wings sit at the cube's faces at x = -11 and 11. They are drawn before the cube, which
    // paints over them where they meet.
    painter.save();
    painter.translate(-11, 0);
    drawWing(painter, -1);
    painter.restore();
    painter.save();
    painter.translate(11, 0);
    drawWing(painter, 1);
    painter.restore();

    // The cube: front, top and side faces.
    const QColor edge(0x40, 0x40, 0x48);
    painter.setPen(QPen(edge, 0.8));
    // The top and side faces are the front square's edges shifted by (6, -5), giving an oblique
    // view. The front is drawn last so it lies over both.
    QPainterPath top;
    top.moveTo(-11, -11);
    top.lineTo(-5, -16);
    top.lineTo(17, -16);
    top.lineTo(11, -11);
    top.closeSubpath();
    painter.setBrush(QColor(0xE8, 0xE4, 0xD8));
    painter.drawPath(top);
    QPainterPath side;
    side.moveTo(11, -11);
    side.lineTo(17, -16);
    side.lineTo(17, 6);
    side.lineTo(11, 11);
    side.closeSubpath();
    painter.setBrush(QColor(0x9A, 0x96, 0x8C));
    painter.drawPath(side);
    QLinearGradient foil(QPointF(-11, -11), QPointF(11, 11));
    foil.setColorAt(0, QColor(0xF2, 0xC9, 0x4C));
    foil.setColorAt(1, QColor(0xB8, 0x86, 0x1C));
    painter.setBrush(foil);
    painter.drawRect(QRectF(-11, -11, 22, 22));
    // A camera port and a patch antenna on the front face.
    painter.setBrush(QColor(0x20, 0x20, 0x28));
    painter.drawEllipse(QPointF(-4, -3), 3.2, 3.2);
    painter.setBrush(QColor(0xD8, 0xD8, 0xD8));
    painter.drawRect(QRectF(2, 2, 6, 6));
}
}

QPixmap SatellitePicture(int width, int height)
{
    // The pixmap starts uninitialised, so the sky must fill all of it first.
    QPixmap picture(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSky(painter, QRectF(0, 0, width, height));
    // The drawing spans about 100 by 72 units around its middle.
    const double scale = std::min(width / 100.0, height / 72.0);
    painter.translate(width / 2.0, height / 2.0);
    painter.scale(scale, scale);
    painter.rotate(-12);
    drawSatellite(painter);
    return picture;
}

QIcon SatelliteIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 64})
        icon.addPixmap(SatellitePicture(size, size));
    return icon;
}
