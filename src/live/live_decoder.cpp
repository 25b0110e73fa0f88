/*
 * Cuts the bytes of any live source into frames, un-escapes each one, lets the session tell it
 * apart and date it, records it and announces its beacon. receive() sets the arrival time and
 * feeds the cutter, which calls frameCut() once for each whole frame. A frame with a broken escape
 * is recorded raw and restarts the session's reception instead of being decoded. hold() and
 * release() put off adding beacons while logs load; release() then announces them from the store.
 */
#include "live_decoder.h"

#include "live_source.h"

#include "kiss/kiss_unescape.h"
#include "session/decode_session.h"

#include "beacon/beacon_source.h"
#include "beacon/time_stamp.h"

#include <QDateTime>
#include <QDir>

LiveDecoder::LiveDecoder(DecodeSession &session, StreamRecorder *recorder, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_recorder(recorder)
    , m_cutter([this](const char *frame, qsizetype length) { frameCut(frame, length); })
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void LiveDecoder::attach(LiveSource &source)
{
    // Every frame cut from one block shares the arrival time the clock gave when that block came
    // in.
    connect(&source, &LiveSource::bytesArrived, this, [this](QByteArrayView bytes) { receive(bytes, m_clock()); });
    // Any state other than Connected starts over: the frame in hand is let go and the session's
    // reception restarts.
    connect(&source, &LiveSource::stateChanged, this, [this](LiveSource::State state) {
        if (state != LiveSource::State::Connected)
            restart();
    });
}

void LiveDecoder::receive(QByteArrayView bytes, qint64 arrivalMsecs)
{
    m_arrivalMsecs = arrivalMsecs;
    // Every frame recorded from one block falls between beginBatch() and endBatch().
    if (m_recorder)
        m_recorder->beginBatch();
    m_cutter.feed(bytes.data(), bytes.size());
    if (m_recorder)
        m_recorder->endBatch();
}

void LiveDecoder::restart()
{
    m_cutter.restart();
    m_session.restartReception();
}

void LiveDecoder::frameCut(const char *frame, qsizetype length)
{
    // m_frame is reused for every frame. A failed un-escape goes to brokenEscape(), and nothing of
    // that frame is decoded.
    if (!KissUnescape(QByteArrayView(frame, length), m_frame)) {
        brokenEscape(QByteArrayView(frame, length));
        return;
    }
    using Kind = DecodeSession::ReceivedFrame::Kind;
    const DecodeSession::ReceivedFrame received = m_session.receiveFrame(
        reinterpret_cast<const unsigned char *>(m_frame.constData()), m_frame.size(), m_arrivalMsecs);
    // Recorded before it is announced: a beacon shown is a beacon kept.
    if (m_recorder) {
        // The raw escaped bytes and the un-escaped frame are both recorded. The reception time is
        // given only for a beacon, else -1, along with whether the frame was a time stamp.
        record(StreamRecorder::Frame{QByteArrayView(frame, length), m_frame, m_arrivalMsecs,
                                     received.kind == Kind::Beacon ? received.rxMsecs : -1,
                                     received.kind == Kind::TimeStamp});
    }
    // Senders are noted only while no beacon source is named.
    if (received.kind == Kind::Beacon && !m_session.beaconSource())
        noteSender(reinterpret_cast<const unsigned char *>(m_frame.constData()));
    // Only a beacon given a slot above zero is announced.
    if (received.kind == Kind::Beacon && received.slot > 0)
        emit beaconReceived(received.slot, m_frame, received.rxMsecs, received.stamped);
}

// Said once, at the second sender; a few more are named on the status line.
void LiveDecoder::noteSender(const unsigned char *frame)
{
    constexpr qsizetype MostNamed = 8;
    // Once eight names are kept, further senders are ignored.
    if (m_senders.size() >= MostNamed)
        return;
    const QString sender = BeaconSource::senderText(frame);
    if (m_senders.contains(sender))
        return;
    m_senders.append(sender);
    // This fires when the list reaches two, and never again, because the list only grows.
    if (m_senders.size() == 2)
        emit sendersMixed(m_senders);
}

// A frame that a broken escape damaged is recorded as it came, as a log
// keeps every byte, but it dates and decodes nothing: read back, a log
// reader drops it the same way.
void LiveDecoder::brokenEscape(QByteArrayView frame)
{
    ++m_brokenEscapeFrames;
    // The session starts over as it would at a break, so nothing before the damaged frame dates
    // what follows it.
    m_session.restartReception();
    if (m_recorder)
        record(StreamRecorder::Frame{frame, QByteArrayView(), m_arrivalMsecs, -1, false});
}

void LiveDecoder::record(const StreamRecorder::Frame &frame)
{
    const Result<> written = m_recorder->record(frame);
    if (!written)
        ++m_unrecordedFrames;
    const QString notice = m_recorder->takeNotice();
    if (!notice.isEmpty())
        emit recordingNotice(notice);
    // A failure is said once: its text is kept, and so is the arrival time it began at. Later
    // failures only add to m_unrecordedFrames.
    if (!written && m_recordingError.isEmpty()) {
        m_recordingError = FailureText(written.failure());
        m_failedSinceMsecs = frame.arrivalMsecs;
        emit recordingFailed(m_recordingError);
    } else if (written && !m_recordingError.isEmpty() && !frame.isStamp) {
        // A stamp is only held for its frame: nothing was written yet.
        m_recordingError.clear();
        emit recordingResumed(QStringLiteral("recording to %1 was interrupted from %2 to %3 UTC and goes on")
                                  .arg(QDir::toNativeSeparators(m_recorder->currentPath()),
                                       QString::fromLatin1(UtcStampText(m_failedSinceMsecs)),
                                       QString::fromLatin1(UtcStampText(frame.arrivalMsecs))));
    }
}

void LiveDecoder::hold()
{
    m_session.holdReception();
}

void LiveDecoder::release(qsizetype alreadyAnnounced)
{
    // The held beacons are the last times.size() slots of the store. For example, with 10 beacons
    // and 3 times, first is 8, so slots 8, 9 and 10 are involved; with alreadyAnnounced 1, only
    // slots 9 and 10 are announced.
    const QList<DecodeSession::ReceptionTime> times = m_session.releaseReception();
    const BeaconStore &store = m_session.beacons();
    const int first = store.BeaconCount() - int(times.size()) + 1;
    for (qsizetype i = alreadyAnnounced; i < times.size(); ++i) {
        const int slot = first + int(i);
        // Each announced frame is read back from the store, FrameLength bytes long.
        emit beaconReceived(slot, QByteArray(reinterpret_cast<const char *>(store.beaconFrame(slot)),
                                             BeaconFormat::FrameLength), times[i].msecs, times[i].stamped);
    }
}
