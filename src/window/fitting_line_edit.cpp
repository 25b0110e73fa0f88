/*
 * Narrows and shrinks a line edit's font until its text fits the room inside the frame, and
 * recomputes on each text change, resize and outside font change. m_layoutFont holds the font set
 * from outside, and fitText always starts from it, so the text grows back when it gets shorter.
 * m_fitting stops the widget's own setFont from being taken as a new layout font.
 */
#include "fitting_line_edit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {
// The line edit keeps this margin inside its contents on either side, and
// one pixel for the cursor.
constexpr int InnerMargin = 2;
// Narrower first, down to 70 % of the width; then smaller, down to 8 pixels;
// then narrower still, down to 60 %.
constexpr int NarrowStretch = 70;
constexpr int SmallestPixels = 8;
constexpr int NarrowestStretch = 60;

bool fits(const QFont &font, const QString &text, int room)
{
    // Advances are fractional; rounding up keeps a text that is a fraction over the room from
    // counting as fitting.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text)) <= room;
}
}

FittingLineEdit::FittingLineEdit(QWidget *parent) : QLineEdit(parent), m_layoutFont(font())
{
    connect(this, &QLineEdit::textChanged, this, &FittingLineEdit::fitText);
}

int FittingLineEdit::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    // The subtractions take away the text margins, the inner margin on each side and one pixel for
    // the cursor.
    return contents.width() - margins.left() - margins.right() - 2 * InnerMargin - 1;
}

void FittingLineEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_layoutFont = font();
        fitText();
    }
}

void FittingLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

void FittingLineEdit::fitText()
{
    const QString shown = text();
    const int room = textRoom();
    QFont fitted = m_layoutFont;
    // Only a font sized in pixels is fitted; a point-sized font reports -1 here and is used as
    // laid out.
    if (fitted.pixelSize() > 0) {
        // A stretch of 0 means unset and counts as 100, and anything wider is capped at 100. The
        // loop stops after setting 70, so the size loop starts from stretch 70 at most.
        const int widest = std::min(fitted.stretch() > 0 ? fitted.stretch() : 100, 100);
        for (int stretch = widest; !fits(fitted, shown, room) && stretch >= NarrowStretch; --stretch)
            fitted.setStretch(stretch);
        for (int size = fitted.pixelSize(); !fits(fitted, shown, room) && size > SmallestPixels;)
            fitted.setPixelSize(--size);
        for (int stretch = fitted.stretch(); !fits(fitted, shown, room) && stretch > NarrowestStretch;)
            fitted.setStretch(--stretch);
    }
    // Setting an equal font is skipped; setFont would otherwise send a FontChange event and rerun
    // the fitting.
    if (fitted == font())
        return;
    m_fitting = true;
    setFont(fitted);
    m_fitting = false;
}
