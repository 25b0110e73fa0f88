#include "beacon_to_submit.h"

#include "beacon/beacon_store.h"

std::optional<SubmitSpool::Frame> BeaconToSubmit(const BeaconStore &store, int slot)
{
    const unsigned char *frame = store.beaconFrame(slot);
    const std::optional<qint64> msecs = store.rxMsecs(slot);
    if (!frame || !msecs || *msecs < 0)
        return std::nullopt;
    // The command byte is the TNC's, not a byte that was on the air.
    return SubmitSpool::Frame{QByteArray(reinterpret_cast<const char *>(frame) + 1, BeaconFormat::FrameLength - 1),
                              *msecs};
}
