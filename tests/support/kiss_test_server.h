#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

// A KISS server on a loopback port for what a real TNC will not do on
// demand: cut a frame off, go away and come back, send too much or byte by
// byte. It runs in the test's own event loop; the waits turn it.
class KissTestServer : public QObject
{
public:
    KissTestServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                m_clients.append(client);
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                if (onAccepted)
                    onAccepted();
            }
        });
    }

    // On `port`, or on a free one when 0.
    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost)
    {
        return m_server.listen(address, port);
    }
    void stopListening() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    // Clients accepted since the start, gone ones included.
    int connectionCount() const { return int(m_clients.size()); }

    bool waitForConnections(int count, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return connectionCount() >= count; }, timeoutMs);
    }

    // Writes to the client accepted last and waits until the system took it;
    // false when the client went away first.
    bool send(const QByteArray &bytes, int timeoutMs = 20000)
    {
        const QPointer<QTcpSocket> client = current();
        if (!client)
            return false;
        client->write(bytes);
        return QTest::qWaitFor([&client] { return !client || client->bytesToWrite() == 0; }, timeoutMs) && client;
    }

    // The same bytes, one write and one turn of the event loop each.
    bool sendByteByByte(const QByteArray &bytes)
    {
        for (const char c : bytes) {
            if (!send(QByteArray(1, c)))
                return false;
            QTest::qWait(0);
        }
        return true;
    }

    // Closes the connection to the client accepted last, after what was written.
    void dropClient()
    {
        if (QTcpSocket *client = current()) {
            client->flush();
            client->disconnectFromHost();
        }
    }

    QTcpSocket *current() const { return m_clients.isEmpty() ? nullptr : m_clients.last().data(); }

    // Run as each client is accepted; current() is it.
    std::function<void()> onAccepted;

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_clients;
};
