#include "frame_box.h"

#include "window_look.h"

#include <QPainter>

namespace {
constexpr int CaptionLeft = 6;      // pixels from the box's left edge
constexpr int CaptionPadding = 2;   // line left out on either side of the caption
}

int FrameBox::lineTop() const
{
    return QFontMetrics(font()).height() / 2;
}

void FrameBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect caption(CaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * CaptionPadding, metrics.height());
    if (!title().isEmpty())
        painter.setClipRegion(QRegion(rect()) - caption);

    // An etched line: the shadow, and the light one pixel inside it.
    const QRect outer(0, lineTop(), width() - 1, height() - 1 - lineTop());
    painter.setPen(FrameShadow);
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(FrameLight);
    painter.drawRect(outer.adjusted(1, 1, 0, 0));

    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption.left() + CaptionPadding, metrics.ascent(), title());
}
