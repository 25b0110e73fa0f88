#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How far into a live run's recording the archive is known to hold every
// beacon: the day's log, the offset after the last frame whose beacon it
// holds, and the stamp frame a reader of that log is under there (as
// written, without its FENDs; null when none is needed, the next beacon
// having a stamp of its own). Kept in archive_meta in the transaction of the
// beacons it vouches for.
struct RecordingMark
{
    QString file;   // the log's name in the recording's folder
    qint64 offset = 0;
    QByteArray stamp;

    // As archive_meta keeps it: "FILE OFFSET HEX-OF-STAMP".
    QString text() const;
    static std::optional<RecordingMark> fromText(const QString &text);
    bool operator==(const RecordingMark &) const = default;
};

// The name in archive_meta of the mark of the recording in `directory` of
// this machine: the stations of a team's archive each have their own.
QString RecordingMarkName(const QString &directory);
