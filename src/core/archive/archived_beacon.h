#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Where a beacon's reception time came from: how far it can be trusted.
enum class TimeOrigin { None, BinaryStamp, TextStamp, Arrival, ExportRow };

// The words the archive keeps for each, readable in a query.
QString TimeOriginName(TimeOrigin origin);
const char *TimeOriginKey(TimeOrigin origin);   // the same, as ASCII that lives as long as the program
TimeOrigin TimeOriginFromName(const QString &name);

// One beacon as the archive keeps it. Its values are made from the frame
// when it is written, so that a query needs no decoder.
struct ArchivedBeacon
{
    QByteArray frame;                 // un-escaped, KISS command byte first
    std::optional<qint64> rxMsecs;    // since 1970 UTC; none when the time cannot be trusted
    TimeOrigin timeOrigin = TimeOrigin::None;
    QByteArray timeText;              // the reception time as the source wrote it
    QString sourceKind;               // "log", "export", "live", "archive"
    QString sourceName;               // the file, recording or server it came from
    QStringList stations;             // that heard it, each once
};
