#pragma once

#include "beacon/beacon_source.h"
#include "beacon/beacon_store.h"
#include "frame_sorter.h"
#include "kiss/frame_log.h"
#include "result/result.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct ArchivedBeacon;
struct SatnogsExport;

// The one way into decoding, for the window and the batch program alike: it
// owns every frame read, the reception time they were read under and the
// beacon store, and knows what a time stamp and a beacon are. The window
// program owns one for its whole run; each test and batch run makes its own.
class DecodeSession
{
public:
    DecodeSession();
    DecodeSession(const DecodeSession &) = delete;
    DecodeSession &operator=(const DecodeSession &) = delete;

    const BeaconStore &beacons() const { return m_beacons; }
    const FrameLog &frameLog() const { return m_frames; }
    qsizetype stampCount() const { return m_sort.stampCount; }
    // The reception time the last time stamp set: a text stamp's bytes from
    // its second on, a binary stamp's instant as "YYYY-MM-DD HH:MM:SS".
    QByteArray RxTimeText() const;

    // The next load fills the store from slot 1 again.
    void resetCount() { m_beacons.resetCount(); }

    // Decodes one file of either kind a station has: a KISS log, or a frame
    // export of the community's database, told apart by their content. When
    // it cannot be opened, nothing has changed and the failure says why.
    Result<> decodeLogFile(const QString &path);
    // The same for a file known to be a KISS log (a recording).
    Result<> DecodeKissFile(const QString &path);
    // A piece of a KISS log (of a recording): its bytes from `from` to `to`,
    // read under `stamp`, the stamp frame (without its FENDs) that a reader of
    // the whole log is under at `from`; none when null.
    Result<> DecodeKissPiece(const QString &path, qint64 from, qint64 to, const QByteArray &stamp);
    // Rows of an export that the last file read skipped as unreadable; none
    // for a KISS log.
    struct SkippedRows
    {
        qsizetype count = 0;
        qsizetype firstLine = 0;   // from 1
    };
    SkippedRows skippedRows() const { return m_skippedRows; }
    // Frames of the last file read (and of bytes fed since) that a broken
    // escape damaged: logged, but neither beacon nor time stamp.
    qsizetype brokenEscapeFrames() const { return m_sort.brokenEscapeFrames; }
    // An export's frames, oldest first, each under a binary time stamp of
    // its reception time: the stream a station would have recorded.
    void DecodeSatnogsExport(const SatnogsExport &frames);
    // Beacons read back from the archive, in the order given, each under the
    // time it was heard: a binary stamp of its instant, or the text a log
    // stamped it with, as decoding that log gave it.
    void DecodeArchivedBeacons(const std::vector<ArchivedBeacon> &beacons);

    // Decodes logs in the window's order (SortLogPaths) and stops at the first
    // that cannot be opened. `beforeEach` runs before each log is read and may end the load
    // by returning false; `afterEach` runs after each log that was read.
    struct LoadSteps
    {
        std::function<bool(const QString &path)> beforeEach;
        std::function<void(const QString &path)> afterEach;
    };
    // Done when every log was read (or the load was ended before one); the
    // failure names the log that could not be.
    Result<> decodeLogs(const QStringList &paths, const LoadSteps &steps = {});

    // Only data frames (command 0 in the low nibble of the first byte) from
    // this sender are beacons, in logs and live alike. Without it a log's
    // every frame of a beacon's length is one.
    void setBeaconSource(const std::optional<BeaconSource> &source) { m_source = source; }
    const std::optional<BeaconSource> &beaconSource() const { return m_source; }

    // What one whole frame of a live stream was, told by receiveFrame().
    struct ReceivedFrame
    {
        enum class Kind { Beacon, TimeStamp, Other };
        Kind kind = Kind::Other;
        qint64 rxMsecs = -1;   // a beacon's reception time, milliseconds since 1970 UTC
        bool stamped = false;  // the time is a binary stamp's, not the arrival's
        int slot = 0;          // a beacon's slot; 0 while reception is held
    };
    // Live reception, one un-escaped frame at a time. Nothing the radio
    // passes on is taken for a time stamp: a beacon is dated by a binary
    // stamp right before it, or else by `arrivalMsecs`. Only beacons are kept
    // (with their times), so memory grows with the beacons alone.
    ReceivedFrame receiveFrame(const unsigned char *frame, qsizetype length, qint64 arrivalMsecs);
    // The stream broke off, or a frame came that was damaged on its way: a
    // stamp before it dates nothing after it.
    void restartReception() { m_pendingStampMsecs = -1; }
    // While logs are loaded, live beacons wait, so that they come after the
    // loaded ones; release adds them and returns their reception times, in
    // the order of their slots, the last at BeaconCount().
    struct ReceptionTime
    {
        qint64 msecs = -1;
        bool stamped = false;   // as ReceivedFrame::stamped
    };
    void holdReception() { m_held = true; }
    QList<ReceptionTime> releaseReception();
    // While held: the live beacons in the store from `firstSlot` on wait
    // again, ahead of those held, so that a load which decodes the same logs
    // again keeps them after the logs. Call before the count is reset.
    void holdLiveBeaconsFrom(int firstSlot);
    // How many of the beacons waiting were in the store before (and were
    // announced then).
    qsizetype liveBeaconsKept() const { return m_keptCount; }
    // Those kept are let go: what was loaded takes their place.
    void dropLiveBeaconsKept();

private:
    void stampAt(qint64 msecsSinceEpoch);
    Result<> openLog(QFile &file, const QString &path);
    void decodeKiss(QFile &file);
    void stampText(const QByteArray &text);
    void streamKissFile(QFile &file);
    int addLiveBeacon(const unsigned char *frame, qint64 rxMsecs);

    FrameLog m_frames;
    BeaconStore m_beacons{m_frames};
    SortState m_sort;   // its stamp frame sets RxTimeText
    SkippedRows m_skippedRows;
    std::optional<BeaconSource> m_source;
    // Live reception.
    qint64 m_pendingStampMsecs = -1;   // the binary stamp just received
    qint64 m_liveStampSecond = -1;     // second of the stamp frame live beacons share
    qsizetype m_liveStampFrame = -1;
    bool m_held = false;
    QByteArray m_heldFrames;           // beacon frames waiting, FrameLength bytes each
    QList<ReceptionTime> m_heldTimes;
    qsizetype m_keptCount = 0;
};
