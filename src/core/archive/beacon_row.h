#pragma once

#include "archived_beacon.h"

#include "beacon/beacon_format.h"
#include "beacon/channel_table.h"

#include <QByteArrayView>
#include <QString>

// What a row of the beacons table holds, spelled once for every way a row is
// written: `to` is a binder that takes the values in column order
// (blob, integer, null, text, latin1, real).

// The columns BindBeaconRow fills, in its order, then the value columns.
inline constexpr const char *BeaconRowColumns =
    "frame, rx_ms, time_from, time_text, source_kind, source_name, stations, port, obc_seconds, decoded_by";

// The port, the on-board seconds, the decoding and the values a frame decodes
// to; a frame of another length than a beacon's decodes to zeros.
template <typename Binder>
void BindDecoded(Binder &to, QByteArrayView frame)
{
    const bool beacon = frame.size() == BeaconFormat::FrameLength;
    const auto *bytes = reinterpret_cast<const unsigned char *>(frame.data());
    to.integer(frame.isEmpty() ? 0 : bytes[0] >> 4);
    to.integer(beacon ? qint64(ObcSeconds(bytes)) : 0);
    to.integer(DecoderRevision);
    for (int c = 0; c < ChannelCount; ++c)
        to.real(beacon ? ChannelValueIn(bytes, c) : 0.0);
}

// Stations are kept one a line: no station name of an export holds a line break.
inline constexpr QChar StationSeparator = QLatin1Char('\n');

template <typename Binder>
void BindBeaconRow(Binder &to, const ArchivedBeacon &beacon)
{
    to.blob(beacon.frame);
    if (beacon.rxMsecs)
        to.integer(*beacon.rxMsecs);
    else
        to.null();
    to.latin1(QByteArrayView(TimeOriginKey(beacon.timeOrigin)));
    to.latin1(beacon.timeText);
    to.text(beacon.sourceKind);
    to.text(beacon.sourceName);
    to.text(beacon.stations.join(StationSeparator));
    BindDecoded(to, beacon.frame);
}
