#pragma once

#include <QString>
#include <QStringList>

class LiveDecoder;
class LiveSource;

// What the live reception does, in plain words: "Connected to
// localhost:8001, 12 beacons", "Connection to localhost:8001 lost (...),
// retrying, 12 beacons", and a recording that fails, with why.
QString LiveStatusText(const LiveSource &source, const LiveDecoder &decoder, int beaconCount);

// Data frames of a beacon's length from more than one sender, no satellite
// being named: who they are, and how to name it (`remedy` adds where a
// program offers more than the option and conf.ini).
QString MixedSendersText(const QStringList &senders, const QString &remedy = QString());
