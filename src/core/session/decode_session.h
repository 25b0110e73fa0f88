#pragma once

#include "beacon/beacon_store.h"
#include "kiss/frame_log.h"
#include "kiss/kiss_framer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct SatnogsExport;

// The one way into decoding, for the window and the batch program alike: it
// owns every frame read, the reception time they were read under and the
// beacon store, and knows what a time stamp and a beacon are. The window
// program owns one for its whole run; each test and batch run makes its own.
class DecodeSession : private FrameSink
{
public:
    DecodeSession();
    DecodeSession(const DecodeSession &) = delete;
    DecodeSession &operator=(const DecodeSession &) = delete;

    const BeaconStore &beacons() const { return m_beacons; }
    const FrameLog &frameLog() const { return m_frames; }
    qsizetype stampCount() const { return m_stampCount; }
    // The reception time the last time stamp set: a text stamp's bytes from
    // its second on, a binary stamp's instant as "YYYY-MM-DD HH:MM:SS".
    QByteArray RxTimeText() const;

    // The next load fills the store from slot 1 again.
    void resetCount() { m_beacons.resetCount(); }

    // Decodes one log file: a KISS log, or a frame export of the community's
    // database, told apart by their content. False when it cannot be opened;
    // then nothing has changed and `error` says why.
    bool DecodeKissFile(const QString &path, QString *error = nullptr);
    // Rows of an export that the last file read skipped as unreadable; none
    // for a KISS log.
    struct SkippedRows
    {
        qsizetype count = 0;
        qsizetype firstLine = 0;   // from 1
    };
    SkippedRows skippedRows() const { return m_skippedRows; }
    // An export's frames, oldest first, each under a binary time stamp of
    // its reception time: the stream a station would have recorded.
    void DecodeSatnogsExport(const SatnogsExport &frames);
    // The same decoding over bytes in memory, a whole log at once.
    void DecodeKissBytes(const char *data, qsizetype size);

    // Decodes logs in the window's order (SortLogPaths) and stops at the first
    // that cannot be opened. `beforeEach` runs before each log is read and may end the load
    // by returning false; `afterEach` runs after each log that was read.
    struct LoadSteps
    {
        std::function<bool(const QString &path)> beforeEach;
        std::function<void(const QString &path)> afterEach;
    };
    struct LoadFailure
    {
        QString path;
        QString error;
    };
    // Nothing when every log was read (or the load was ended before one).
    std::optional<LoadFailure> decodeLogs(const QStringList &paths, const LoadSteps &steps = {});

    // Bytes as they arrive from a stream: frames may span calls.
    void feed(const char *data, qsizetype size);
    // The stream ended as a file ends: a frame cut off counts with the bytes
    // it has, and the next bytes fed start a new stream.
    void finish();

private:
    void frameEnded(qsizetype index) override;
    void stampAt(qint64 msecsSinceEpoch);

    FrameLog m_frames;
    BeaconStore m_beacons{m_frames};
    KissFramer m_stream{m_frames, *this};
    qsizetype m_stampFrame = -1;   // frame that set RxTimeText; -1 before any
    qsizetype m_stampCount = 0;
    SkippedRows m_skippedRows;
};
