#pragma once

#include "arrival_dating.h"
#include "kiss_frame_cutter.h"
#include "kiss_tcp_address.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

class DecodeSession;
class StreamRecorder;

// Live reception from a KISS TNC over TCP. It connects out to the server,
// cuts what arrives into whole frames, dates each frame the stream did not
// stamp by its arrival, records the frames and decodes them into the
// session's store. A refused or lost connection is tried again, after 1 s
// growing to 30 s, until stop(); the store is kept across connections.
class KissTcpClient : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Connecting, Connected, Retrying };

    // `recorder` may be null: nothing is recorded.
    KissTcpClient(DecodeSession &session, const KissTcpAddress &address, StreamRecorder *recorder,
                  QObject *parent = nullptr);
    ~KissTcpClient() override;

    void start();
    // Ends the reception; a frame in hand and not finished is let go.
    void stop();

    State state() const { return m_state; }
    const KissTcpAddress &address() const { return m_address; }
    qsizetype droppedFrames() const { return m_cutter.droppedFrames(); }
    // Bytes kept of an unfinished frame.
    qsizetype bytesHeld() const { return m_cutter.bytesHeld(); }
    // Why the connection failed last, and whether it had been up, for the status.
    QString lastError() const { return m_lastError; }
    bool lostAfterConnected() const { return m_lostAfterConnected; }
    // The last refused or lost connection, as said once: "connection to
    // localhost:8001 lost (...); retrying".
    QString failureText() const;
    // The wait before the next try.
    int retryDelayMs() const { return m_retryTimer.interval(); }

signals:
    // A beacon was decoded into `slot` of the store.
    void beaconAdded(int slot);
    void stateChanged(KissTcpClient::State state);
    // The connection was refused or lost; said once until connected again.
    void connectionFailed(const QString &message);
    // Frames could not be recorded; said once until a write succeeds.
    void recordingFailed(const QString &message);

private:
    void connectNow();
    void connected();
    void readArrived();
    void frameArrived(const char *frame, qsizetype length);
    void connectionEnded(const QString &reason);
    void setState(State state);

    DecodeSession &m_session;
    KissTcpAddress m_address;
    StreamRecorder *m_recorder;
    QTcpSocket m_socket;
    QTimer m_retryTimer;
    KissFrameCutter m_cutter;
    ArrivalDating m_dating;
    QByteArray m_readBuffer;
    QByteArray m_out;             // what one frame adds to the log: its stamp, then the frame
    qint64 m_arrivalMsecs = 0;    // when the bytes being cut arrived
    State m_state = State::Idle;
    int m_retryDelayMs = 0;
    bool m_failureSaid = false;
    bool m_lostAfterConnected = false;
    bool m_recordingFailureSaid = false;
    QString m_lastError;
};
