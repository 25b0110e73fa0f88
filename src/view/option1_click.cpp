#include "option1_click.h"

#include "beacon_view.h"
#include "draw_channel_chart.h"
#include "show_beacon.h"
#include "view_colours.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
void setBackground(QLineEdit *box, const QColor &colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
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

void Option1_Click(BeaconView &view, const BeaconStore &store, int Index)
{
    view.SelectedChannel = Index;
    const QString caption = view.Option1[Index]->text();
    const QString unit = view.Label2[Index]->text();
    view.Frame1->setTitle(unit.isEmpty() ? caption : caption + QLatin1String(" (") + unit + QLatin1Char(')'));
    for (int i = 0; i < ChannelCount; ++i) {
        if (i == Index)
            continue;
        setBackground(view.Text1[i], ValueBoxWhite);
        unmark(view.Option1[i]);
    }
    setBackground(view.Text1[Index], ValueBoxSelected);
    ShowBeacon(view, store);
    DrawChannelChart(view, store, Index);
}
