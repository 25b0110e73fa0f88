/*
 * Connects out to a KISS TNC over TCP as one kind of live source and passes each block it reads to
 * the base class through deliver(). openConnection() drops any earlier socket, reports connecting
 * and starts the connection. Once it is up, low delay and keep-alive are set on the socket before
 * connectionUp(). Both the disconnection and the error of one loss go to socketEnded(), which
 * drains what is still readable and then hands the reason to connectionEnded(). KissTcpKind
 * describes the "kiss-tcp" option: two fields joined into a HOST:PORT text, accepted when
 * ParseKissTcpAddress reads it, and made into a source from that same parse.
 */
#include "kiss_tcp_source.h"

#include "live_source_kind.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {
constexpr qsizetype ReadBlock = 64 * 1024;
// What the socket takes from the system ahead of us: a sender faster than
// the decoding is held back by TCP instead of filling memory.
constexpr qint64 SocketBuffer = 1 << 20;

// With the class's timings, a peer that stops answering ends the connection after 45 s idle plus 6
// probes 10 s apart, 105 s in all.
void setKeepAlive(qintptr fd)
{
    const int on = 1;
    const int idle = KissTcpSource::KeepAliveIdleS;
    const int interval = KissTcpSource::KeepAliveIntervalS;
    const int probes = KissTcpSource::KeepAliveProbes;
    // setsockopt takes an int descriptor, while Qt hands it over as a qintptr.
    const int socket = int(fd);
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}
}

KissTcpSource::KissTcpSource(const KissTcpAddress &address, QObject *parent)
    : LiveSource(parent), m_address(address)
{
    m_socket.setReadBufferSize(SocketBuffer);
    m_readBuffer.resize(ReadBlock);
    connect(&m_socket, &QTcpSocket::connected, this, &KissTcpSource::socketConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &KissTcpSource::readArrived);
    connect(&m_socket, &QTcpSocket::disconnected, this,
            [this] { socketEnded(QStringLiteral("closed by the server")); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { socketEnded(m_socket.errorString()); });
}

// The socket outlives the members its notifications would reach.
KissTcpSource::~KissTcpSource()
{
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

void KissTcpSource::openConnection()
{
    m_socket.abort();
    connecting();
    m_socket.connectToHost(m_address.host, m_address.port);
}

void KissTcpSource::closeConnection()
{
    m_socket.abort();
}

void KissTcpSource::socketConnected()
{
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Only after connected() does the socket have a descriptor these options can be set on.
    setKeepAlive(m_socket.socketDescriptor());
    connectionUp();
}

void KissTcpSource::readArrived()
{
    qint64 got;
    // The state is checked before every read, so reading stops as soon as the source leaves
    // Connected, even with bytes still in the socket. Each delivered view points into the one read
    // buffer and is good only until the next read.
    while (state() == State::Connected && (got = m_socket.read(m_readBuffer.data(), ReadBlock)) > 0)
        deliver(QByteArrayView(m_readBuffer.constData(), qsizetype(got)));
}

// Reached from both the error and the disconnection of one loss: the first
// one counts.
void KissTcpSource::socketEnded(const QString &reason)
{
    if (state() == State::Connected)
        readArrived();   // what came before the end is whole frames still
    connectionEnded(reason);
}

extern const LiveSourceKind KissTcpKind;
const LiveSourceKind KissTcpKind{
    .name = QStringLiteral("tcp"),
    .option = QStringLiteral("kiss-tcp"),
    .valueName = QStringLiteral("HOST:PORT"),
    .heard = QStringLiteral("from a KISS TNC over TCP"),
    .detail = QStringLiteral("PORT alone: localhost; an IPv6 address in brackets"),
    .notValue = QStringLiteral("is no HOST:PORT"),
    .title = QStringLiteral("KISS over TCP"),
    .fieldsLabel = QStringLiteral("Host and port:"),
    .missing = QStringLiteral("no host chosen"),
    .fields = {{QStringLiteral("host"), QStringLiteral("tcpHost"), LiveSourceField::Input::Text,
                QStringLiteral("localhost")},
               {QStringLiteral("port"), QStringLiteral("tcpPort"), LiveSourceField::Input::Port,
                QStringLiteral("8001")}},
    .valueOf = [](const QStringList &fields) {
        // An empty host gives an empty value; a port that is no number becomes 0 through
        // toUShort(). For example, "localhost" and "8001" give "localhost:8001".
        const QString host = fields.value(0).trimmed();
        return host.isEmpty() ? QString() : KissTcpAddress{host, fields.value(1).toUShort()}.text();
    },
    .accepts = [](const QString &value) { return ParseKissTcpAddress(value).has_value(); },
    .make = [](const QString &value) -> std::unique_ptr<LiveSource> {
        // The optional is dereferenced without a check: make() needs a value that accepts() took.
        return std::make_unique<KissTcpSource>(*ParseKissTcpAddress(value));
    },
};
