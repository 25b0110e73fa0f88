#pragma once

#include "limits/beacon_levels.h"
#include "limits/limit_watch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

class LiveDecoder;

// The limits during live reception, for both programs: the levels a beacon's
// JSON line names, and the watch that tells when a channel leaves its range
// and when it is back, in words and as a JSON line of its own kind.
class LiveLimits : public QObject
{
    Q_OBJECT

public:
    explicit LiveLimits(const LimitSet &limits, QObject *parent = nullptr);

    // Watches the beacons `decoder` announces. Connected after whatever
    // prints or publishes a beacon's line, so that an event follows its beacon.
    void attach(LiveDecoder &decoder);
    // For AppendBeaconJson: null when no channel has limits.
    const BeaconLevels *levels() const { return m_levels.any() ? &m_levels : nullptr; }
    // The limits as they stand now, for a status line: each channel out of
    // its range with the event that put it there, or "all channels within
    // limits again since ..." once every one is back; empty before any event.
    QString stateText() const;

signals:
    // A channel left its range or came back: the sentence for standard
    // error and the status line, and the line for the JSON output.
    void changed(const QString &text, const QByteArray &line);

private:
    void beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs);

    BeaconLevels m_levels;
    LimitWatch m_watch;
    std::array<std::optional<LimitEvent>, ChannelCount> m_out;   // the newest event of each channel out of range
    std::optional<qint64> m_allBackMsecs;   // when the last channel came back; none while one is out or before any event
};
