#include "kiss_tcp_client.h"

#include "stream_recorder.h"

#include "session/decode_session.h"

#include <QDateTime>

#include <algorithm>

namespace {
constexpr int FirstRetryMs = 1000;
constexpr int LastRetryMs = 30000;
constexpr qsizetype ReadBlock = 64 * 1024;
// What the socket takes from the system ahead of us: a sender faster than
// the decoding is held back by TCP instead of filling memory.
constexpr qint64 SocketBuffer = 1 << 20;
}

KissTcpClient::KissTcpClient(DecodeSession &session, const KissTcpAddress &address, StreamRecorder *recorder,
                             QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_address(address)
    , m_recorder(recorder)
    , m_cutter([this](const char *frame, qsizetype length) { frameArrived(frame, length); })
{
    m_socket.setReadBufferSize(SocketBuffer);
    m_readBuffer.resize(ReadBlock);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &KissTcpClient::connectNow);
    connect(&m_socket, &QTcpSocket::connected, this, &KissTcpClient::connected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &KissTcpClient::readArrived);
    connect(&m_socket, &QTcpSocket::disconnected, this,
            [this] { connectionEnded(QStringLiteral("closed by the server")); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { connectionEnded(m_socket.errorString()); });
}

// The socket outlives the members its notifications would reach.
KissTcpClient::~KissTcpClient()
{
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

void KissTcpClient::start()
{
    m_retryDelayMs = FirstRetryMs;
    m_failureSaid = false;
    connectNow();
}

void KissTcpClient::stop()
{
    m_retryTimer.stop();
    setState(State::Idle);   // first: the abort's notifications find it stopped
    m_socket.abort();
    m_cutter.restart();
    m_dating.restart();
}

void KissTcpClient::connectNow()
{
    m_socket.abort();
    setState(State::Connecting);
    m_socket.connectToHost(m_address.host, m_address.port);
}

void KissTcpClient::connected()
{
    m_retryDelayMs = FirstRetryMs;
    m_failureSaid = false;
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    setState(State::Connected);
}

void KissTcpClient::readArrived()
{
    qint64 got;
    while ((got = m_socket.read(m_readBuffer.data(), ReadBlock)) > 0) {
        m_arrivalMsecs = QDateTime::currentMSecsSinceEpoch();
        m_cutter.feed(m_readBuffer.constData(), qsizetype(got));
    }
}

// The frame is decoded from the same bytes that are recorded, so a recording
// read back gives the same beacons with the same reception times.
void KissTcpClient::frameArrived(const char *frame, qsizetype length)
{
    m_out.resize(0);
    if (m_dating.needsArrivalStamp(frame, length))
        m_out += m_dating.stampFrame(m_arrivalMsecs);
    m_out += char(Fend);
    m_out.append(frame, length);
    m_out += char(Fend);

    if (m_recorder) {
        const bool written = m_recorder->write(m_out, m_arrivalMsecs);
        if (!written && !m_recordingFailureSaid)
            emit recordingFailed(m_recorder->errorString());
        m_recordingFailureSaid = !written;
    }
    const int before = m_session.beacons().BeaconCount();
    m_session.feed(m_out.constData(), m_out.size());
    const int after = m_session.beacons().BeaconCount();
    for (int slot = before + 1; slot <= after; ++slot)
        emit beaconAdded(slot);
}

// Reached from both the error and the disconnection of one loss: the first
// one counts.
void KissTcpClient::connectionEnded(const QString &reason)
{
    if (m_state == State::Idle || m_state == State::Retrying)
        return;
    if (m_state == State::Connected)
        readArrived();   // what came before the end is whole frames still
    m_cutter.restart();
    m_dating.restart();
    m_lastError = reason;
    m_lostAfterConnected = m_state == State::Connected;
    m_retryTimer.start(m_retryDelayMs);
    m_retryDelayMs = std::min(m_retryDelayMs * 2, LastRetryMs);
    setState(State::Retrying);
    if (!m_failureSaid) {
        m_failureSaid = true;
        emit connectionFailed(failureText());
    }
}

QString KissTcpClient::failureText() const
{
    const QString where = m_address.text();
    const QString what = m_lostAfterConnected ? QStringLiteral("connection to %1 lost").arg(where)
                                              : QStringLiteral("no connection to %1").arg(where);
    return QStringLiteral("%1 (%2); retrying").arg(what, m_lastError);
}

void KissTcpClient::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
