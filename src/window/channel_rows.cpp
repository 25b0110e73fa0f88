#include "channel_rows.h"

#include "fitting_line_edit.h"
#include "view_colours.h"
#include "window_look.h"

#include <QLabel>
#include <QRadioButton>

namespace {
// Columns of the channel rows: where option, value and unit begin.
struct RowColumn
{
    int option, value, unit;
};
constexpr RowColumn Columns[] = {{120, 2040, 2880}, {3480, 5400, 6240}, {6840, 8760, 9600}};
// Column and top of each channel row.
struct RowPlace
{
    int column, top;
};
constexpr std::array<RowPlace, 8> RowPlaces = {{
    {0, 240}, {1, 240}, {2, 240}, {0, 480}, {1, 480}, {2, 720}, {0, 720}, {1, 720}}};
static_assert(RowPlaces.size() == Channels.size(), "each channel has its place in the Beacon frame");

QString arrayName(const char *name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// An auto-exclusive button refuses to be unmarked while it is the marked one;
// the selection unmarks the others whether or not one of them is marked.
void unmark(QRadioButton *button)
{
    if (!button->isChecked())
        return;
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}
}

ChannelRows::ChannelRows(QWidget *parent) : FrameBox(QStringLiteral("Beacon"), parent)
{
    // The caption alone is grey and bold: the rows set their own look.
    const QPalette plain = palette();
    setFont(SansFont(8.25, true));
    SetColour(this, QPalette::WindowText, CaptionGrey);
    for (int n = 0; n < ChannelCount; ++n)
        buildRow(n);
    const QFont regular = SansFont(8.25);
    for (int n = 0; n < ChannelCount; ++n) {
        for (QWidget *control : {static_cast<QWidget *>(Option1[n]), static_cast<QWidget *>(Text1[n]),
                                 static_cast<QWidget *>(Label2[n])}) {
            control->setFont(regular);
            QPalette own = control->palette();
            own.setColor(QPalette::WindowText, plain.color(QPalette::WindowText));
            control->setPalette(own);
        }
    }
}

void ChannelRows::buildRow(int n)
{
    const RowColumn &column = Columns[RowPlaces[size_t(n)].column];
    const int top = RowPlaces[size_t(n)].top;

    Option1[n] = Place(new QRadioButton(this), arrayName("Option1", n), TwipsRect(column.option, top, 1815, 255));
    connect(Option1[n], &QRadioButton::clicked, this, [this, n] { emit chosen(n); });

    // "EOP MODE" is wider than its box in the layout's face.
    Text1[n] = Place(ReadOnlyBox(new FittingLineEdit(this), true), arrayName("Text1", n),
                     TwipsRect(column.value, top, 735, 285));
    SetColour(Text1[n], QPalette::Base, ValueBoxInitial);

    Label2[n] = Place(new QLabel(this), arrayName("Label2", n), TwipsRect(column.unit, top, 375, 255));
}

void ChannelRows::labelRows()
{
    for (int n = 0; n < ChannelCount; ++n)
        Option1[n]->setText(QString::fromLatin1(Channels[n].caption));
    // The mode has no unit: its label stays as the window was built.
    for (int n = 1; n < ChannelCount; ++n)
        Label2[n]->setText(QString::fromLatin1(Channels[n].unit));
}

void ChannelRows::clearValues()
{
    for (QLineEdit *box : Text1)
        box->clear();
}

void ChannelRows::showValues(const ChannelRowTexts &rows)
{
    for (int n = 0; n < ChannelCount; ++n) {
        Text1[n]->setText(rows[n].value);
        // "EOP MODE" is wider than its box: show how it begins.
        Text1[n]->setCursorPosition(0);
    }
}

void ChannelRows::highlight(int channel)
{
    m_selected = channel;
    for (int i = 0; i < ChannelCount; ++i) {
        if (i != channel)
            unmark(Option1[i]);
    }
    paintBoxes();
}

void ChannelRows::showLevels(const std::array<LimitLevel, ChannelCount> &levels)
{
    if (levels == m_levels)
        return;
    m_levels = levels;
    paintBoxes();
}

// A limit passed outweighs the selection: it is what the operator must see.
void ChannelRows::paintBoxes()
{
    for (int i = 0; i < ChannelCount; ++i) {
        const LimitLevel level = m_levels[size_t(i)];
        const QColor colour = IsRed(level)                   ? ValueBoxRed
                              : level != LimitLevel::InRange ? ValueBoxYellow
                              : m_selected < 0               ? ValueBoxInitial
                              : i == m_selected              ? (m_limitsSet ? ValueBoxSelectedAmongLimits : ValueBoxSelected)
                                                             : ValueBoxWhite;
        SetColour(Text1[i], QPalette::Base, colour);
    }
}

void ChannelRows::setLimitsSet(bool set)
{
    m_limitsSet = set;
    paintBoxes();
}

void ChannelRows::mark(int channel)
{
    Option1[channel]->setChecked(true);
}
