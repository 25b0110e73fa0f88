#pragma once

#include <QString>

class KissTcpClient;

// What the live reception does, in plain words: "Connected to
// localhost:8001, 12 beacons", "Connection to localhost:8001 lost (...),
// retrying, 12 beacons".
QString LiveStatusText(const KissTcpClient &client, int beaconCount);
