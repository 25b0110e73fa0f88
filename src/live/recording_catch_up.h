#pragma once

#include "stream_recorder.h"

#include "archive/archive_import.h"
#include "archive/recording_mark.h"
#include "beacon/beacon_source.h"
#include "result/result.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class BeaconArchive;

// What the archive lacks of a recording: the beacons of its day logs from
// the archive's mark up to where this run's recording begins, which an
// earlier run recorded but could not write (its archive failing when it was
// stopped or killed). Each log's piece is one transaction together with the
// mark after it: a catch-up cut off goes on from there, and nothing is taken
// twice. An archive without a mark for the recording begins to follow it
// here: what was recorded before is --import's.
class RecordingCatchUp
{
public:
    // `start`: the day's log and its size as this run's recording begins.
    RecordingCatchUp(const QString &directory, const RecordingMark &start, std::optional<BeaconSource> source);

    struct Outcome
    {
        qsizetype added = 0;
        QStringList unreadable;   // "LOG: reason" of logs passed by
    };
    // Takes what is left, and says what all calls took once done. When the
    // archive fails, what is left waits for the next call.
    Result<Outcome> run(BeaconArchive &archive);
    bool done() const { return m_done; }
    // What the calls so far took.
    const Outcome &outcome() const { return m_outcome; }

    QString directory() const { return m_directory; }
    QString markName() const { return m_markName; }

private:
    void listPieces(const RecordingMark &mark);

    QString m_directory;
    QString m_markName;
    RecordingMark m_start;
    std::optional<BeaconSource> m_source;
    std::optional<std::deque<LogPiece>> m_pieces;   // none before the mark is read
    Outcome m_outcome;
    bool m_done = false;
};
