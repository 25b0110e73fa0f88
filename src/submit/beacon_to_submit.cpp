#include "beacon_to_submit.h"

#include "beacon/beacon_store.h"

BeaconSubmission BeaconToSubmit(const BeaconStore &store, int slot)
{
    const unsigned char *frame = store.beaconFrame(slot);
    if (store.observers(slot))
        return {std::nullopt, BeaconSubmission::Skipped::HeardByOthers};
    const std::optional<qint64> msecs = store.rxMsecs(slot);
    if (!frame || !msecs || *msecs < 0)
        return {std::nullopt, BeaconSubmission::Skipped::NoReceptionTime};
    // The command byte is the TNC's, not a byte that was on the air.
    return {SubmitSpool::Frame{QByteArray(reinterpret_cast<const char *>(frame) + 1, BeaconFormat::FrameLength - 1),
                               *msecs},
            BeaconSubmission::Skipped::No};
}
