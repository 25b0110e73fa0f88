#include "show_beacon.h"

#include "beacon_view.h"
#include "decode/beacon_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

void ShowBeacon(BeaconView &view, const BeaconStore &store)
{
    const int slot = view.HScroll1->value();
    // A slot outside the stored beacons shows empty boxes: an empty or stale
    // slot would otherwise read as a beacon in SAFE mode with zero values.
    const bool stored = slot >= 1 && slot <= store.BeaconCount();
    const BeaconRecord record = stored ? store.record(slot) : BeaconRecord();
    for (int n = 0; n < ChannelCount; ++n) {
        view.Text1[n]->setText(stored ? ChannelDisplayText(n, record.Values[n]) : QString());
        // "EOP MODE" is wider than its box: show how it begins.
        view.Text1[n]->setCursorPosition(0);
    }
    view.Label1->setText(record.AddressText);
    view.Label3->setText(record.RxTime);
    view.Label4->setText(record.ObcTime);
}
