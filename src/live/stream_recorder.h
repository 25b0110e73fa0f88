#pragma once

#include "result/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

// Keeps what a live stream brought in one log per UTC day,
// DIR/quendar-YYYY-MM-DD.kss, appended to and never truncated, each frame as
// it came. Read back as a log, it gives every beacon the reception time it
// had live: where the log's own rules would date a beacon otherwise (no stamp
// yet in this file, another frame between that looks like a stamp, a new
// second), a text stamp of its time is written right before it. A binary
// stamp is written together with the frame it dates, so both land in the
// same day file.
//
// Each frame is one write to the system, whole or not at all: what a full
// disk cut off is taken back. Each frame goes to the path the recording
// names: a day file or folder removed, moved away or replaced while running
// is noticed at the next frame (the open file's device and inode against the
// path's), made again or taken as it now is, and said.
class StreamRecorder
{
public:
    explicit StreamRecorder(const QString &directory) : m_directory(directory) {}
    ~StreamRecorder();
    StreamRecorder(const StreamRecorder &) = delete;
    StreamRecorder &operator=(const StreamRecorder &) = delete;

    // Makes the folder (and its parents) when missing and opens the log of the
    // day of `msecsSinceEpoch`. A failure's reason is the whole sentence
    // ("DIR is not a directory").
    Result<> open(qint64 msecsSinceEpoch);
    // A recorder into `directory`, as both programs start one: the folder
    // made and found writable, so that a recording that cannot be written
    // starts no reception; the day's log is made with the first frame.
    static Result<std::unique_ptr<StreamRecorder>> openToday(const QString &directory);

    struct Frame
    {
        QByteArrayView escaped;     // as it came, without its FENDs
        QByteArrayView bytes;       // un-escaped, command byte first
        qint64 arrivalMsecs = 0;    // picks the day file
        qint64 beaconRxMsecs = -1;  // a beacon's reception time; -1 for any other frame
        bool isStamp = false;       // a binary stamp that dates the next frame
    };
    // Records one whole frame; a stamp waits for the frame it dates.
    Result<> record(const Frame &frame);
    // The frames of one read from the source: the path is looked at once
    // for all of them (two calls to the system), not once a frame.
    void beginBatch() { m_inBatch = true; m_pathChecked = false; }
    void endBatch() { m_inBatch = false; }

    // What happened that is worth saying ("... was removed; made again"),
    // once; empty when nothing.
    QString takeNotice();

    // The log being written, empty before open() or the first frame.
    QString currentPath() const { return m_path; }
    QString directory() const { return m_directory; }

    // Where the recording stands after the last frame: the day's log, its
    // size, and the stamp frame (as written, without its FENDs) that a reader
    // of the log is under there; null when the reader's time is known to be
    // set again before the next beacon. What follows `offset` read after
    // `stamp` dates each beacon as the whole log read from its start would.
    struct Position
    {
        QString path;
        qint64 offset = 0;
        QByteArray stamp;
    };
    Position position() const { return {m_path, m_size, m_readerStamp}; }

    // "DIR/quendar-2024-06-21.kss", of the UTC day.
    static QString logPath(const QString &directory, qint64 msecsSinceEpoch);
    // The names of the day logs in `directory`, oldest day first.
    static QStringList dayLogs(const QString &directory);

private:
    enum class PathState { Same, Removed, MovedAway, Replaced };
    PathState pathState() const;
    QString pathNotice(PathState state, const QString &path, qint64 sinceMsecs, qint64 nowMsecs) const;
    Result<> prepareFolder();
    Result<> openDay(qint64 msecsSinceEpoch);
    Result<> ensureOpen(qint64 msecsSinceEpoch);
    Result<> writeWhole(QByteArrayView bytes);
    void closeDay();

    QString m_directory;
    QString m_path;
    int m_fd = -1;
    qint64 m_day = -1;          // days since 1970 of the open log
    qint64 m_firstWriteMsecs = -1;   // arrival of the first frame written into the open log
    bool m_inBatch = false;
    bool m_pathChecked = false;      // within the batch
    QString m_notice;
    // The reception time a reader of the open log would have reached at its
    // end, as "YYYY-MM-DD HH:MM:SS"; null when unknown.
    QByteArray m_readerTime;
    QByteArray m_readerStamp;   // the frame that set m_readerTime, as written
    qint64 m_size = 0;          // of the open log
    QByteArray m_heldStamp;     // a binary stamp waiting for its frame, as it came
    QByteArray m_heldStampBytes;   // the same, un-escaped
    QByteArray m_unit;          // what one record() writes
};
