#pragma once

#include "kiss_frame_cutter.h"
#include "stream_recorder.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>

class DecodeSession;
class LiveSource;

// The one path of live reception, whatever the source: bytes are cut into
// whole frames once, un-escaped once, told apart and dated by the session's
// front door, recorded, and each beacon announced. A stream costs memory for
// its beacons only.
class LiveDecoder : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;

    // `recorder` may be null: nothing is recorded.
    LiveDecoder(DecodeSession &session, StreamRecorder *recorder, QObject *parent = nullptr);

    // Takes the bytes `source` delivers, dated by the clock as they arrive,
    // and starts over when its connection breaks.
    void attach(LiveSource &source);
    // Milliseconds since 1970 UTC; the system's clock unless set.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void receive(QByteArrayView bytes, qint64 arrivalMsecs);
    // The stream broke off: the frame in hand is let go, and a stamp before
    // the break dates nothing after it.
    void restart();

    // While logs are loaded: beacons are recorded but wait to be added;
    // release adds them and announces each but the first `alreadyAnnounced`,
    // live beacons kept from before the load (submitted once, not twice).
    void hold();
    void release(qsizetype alreadyAnnounced = 0);

    qsizetype droppedFrames() const { return m_cutter.droppedFrames(); }
    // Frames that a FESC before any byte but TFEND or TFESC (or last)
    // damaged: never decoded.
    qsizetype brokenEscapeFrames() const { return m_brokenEscapeFrames; }
    qsizetype bytesHeld() const { return m_cutter.bytesHeld(); }
    // Frames the recording could not take.
    qsizetype unrecordedFrames() const { return m_unrecordedFrames; }
    const StreamRecorder *recorder() const { return m_recorder; }
    // Why the recording fails, empty while it works.
    QString recordingError() const { return m_recordingError; }
    // With no satellite named, the senders of the data frames taken as
    // beacons, once there are two or more; empty otherwise.
    QStringList mixedSenders() const { return m_senders.size() > 1 ? m_senders : QStringList(); }

signals:
    // A beacon is in the store: its slot, its un-escaped frame (command byte
    // first), its reception time in milliseconds since 1970 UTC, and whether
    // a binary stamp gave that time (else its arrival did).
    void beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs, bool stamped);
    // The recording failed (said once until it works again), works again, or
    // has something to say (a removed file made again).
    void recordingFailed(const QString &message);
    void recordingResumed(const QString &message);
    void recordingNotice(const QString &message);
    // A second sender's data frames are taken for beacons, no satellite
    // being named (a frequency shared with APRS); once per reception.
    void sendersMixed(const QStringList &senders);

private:
    void frameCut(const char *frame, qsizetype length);
    void brokenEscape(QByteArrayView frame);
    void record(const StreamRecorder::Frame &frame);
    void noteSender(const unsigned char *frame);

    DecodeSession &m_session;
    StreamRecorder *m_recorder;
    KissFrameCutter m_cutter;
    Clock m_clock;
    QByteArray m_frame;            // the frame in hand, un-escaped
    qint64 m_arrivalMsecs = 0;     // when the bytes being cut arrived
    QString m_recordingError;
    qint64 m_failedSinceMsecs = -1;   // arrival of the first frame the recording lost
    QStringList m_senders;            // of beacons, while no satellite is named; a few at most
    qsizetype m_brokenEscapeFrames = 0;
    qsizetype m_unrecordedFrames = 0;
};
