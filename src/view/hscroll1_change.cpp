#include "hscroll1_change.h"

#include "beacon_view.h"
#include "show_beacon.h"
#include "decode/beacon_store.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

void HScroll1_Change(BeaconView &view, const BeaconStore &store)
{
    const int maximum = store.BeaconCount();
    // A scroll bar lowers its minimum to a maximum set below it, and would
    // then show slot 0. It keeps 1 as both while the store is empty; the
    // position check below still reads the store's count as the maximum.
    // Lowering the maximum may move the position and run this update again
    // from inside: both runs show the same.
    view.HScroll1->setMaximum(std::max(maximum, 1));
    const int position = view.HScroll1->value();
    if (position > maximum)
        return;
    view.Text2->setText(QStringLiteral("#%1 / %2").arg(position).arg(maximum));
    ShowBeacon(view, store);
}
