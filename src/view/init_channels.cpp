#include "init_channels.h"

#include "beacon_view.h"
#include "decode/beacon_store.h"

#include <QLabel>
#include <QRadioButton>

void InitChannels(BeaconView &view, BeaconStore &store)
{
    store.resetCount();
    const auto &channels = ChannelTable();
    for (int n = 0; n < ChannelCount; ++n)
        view.Option1[n]->setText(QString::fromLatin1(channels[n].caption));
    // The mode has no unit: its label stays as the window was built.
    for (int n = 1; n < ChannelCount; ++n)
        view.Label2[n]->setText(QString::fromLatin1(channels[n].unit));
}
