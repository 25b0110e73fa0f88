#pragma once

#include <QString>

class KissTcpClient;

// What the live reception does, in plain words: "Connected to
// localhost:8001, 12 beacons", "Connection to localhost:8001 lost (...),
// retrying, 12 beacons".
QString LiveStatusText(const KissTcpClient &client, int beaconCount);

// A refused or lost connection, as said once: "connection to
// localhost:8001 lost (...); retrying".
QString LiveFailureText(const KissTcpClient &client);
