#pragma once

#include <QString>

class LiveDecoder;
class LiveSource;

// What the live reception does, in plain words: "Connected to
// localhost:8001, 12 beacons", "Connection to localhost:8001 lost (...),
// retrying, 12 beacons", and a recording that fails, with why.
QString LiveStatusText(const LiveSource &source, const LiveDecoder &decoder, int beaconCount);
