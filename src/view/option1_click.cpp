#include "option1_click.h"

#include "beacon_view.h"
#include "draw_channel_chart.h"
#include "show_beacon.h"
#include "view_colours.h"
#include "app/window_look.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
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
        SetColour(view.Text1[i], QPalette::Base, ValueBoxWhite);
        unmark(view.Option1[i]);
    }
    SetColour(view.Text1[Index], QPalette::Base, ValueBoxSelected);
    ShowBeacon(view, store);
    DrawChannelChart(view, store, Index);
}
