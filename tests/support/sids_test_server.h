/*
 * A loopback HTTP server for tests that records each request and answers from a script.
 * MaybeTlsServer accepts each connection as plain TCP, or as a QSslSocket doing server-side
 * encryption when a certificate is set. SidsTestServer owns one such server and keeps a byte
 * buffer per client. It cuts complete requests out of that buffer by their Content-Length, stores
 * them, and answers each one from the queued answers, then from the standing answer. Everything
 * runs on the test's event loop, so the waits must turn it. listen() comes before port() or url()
 * mean anything.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

// A loopback server that speaks TLS with the certificate it is given, and
// plain TCP without one.
class MaybeTlsServer : public QTcpServer
{
public:
    // A null certificate means plain TCP; it is read at each new connection, so a change applies
    // only to later ones.
    QSslCertificate certificate;
    QSslKey key;
    // Why handshakes failed, as the server saw it.
    QStringList handshakeErrors;

protected:
    void incomingConnection(qintptr handle) override
    {
        // The base class wraps the handle in a plain socket and queues it.
        if (certificate.isNull()) {
            QTcpServer::incomingConnection(handle);
            return;
        }
        // The socket is a child of this server, so SidsTestServer's destructor finds it among the
        // direct children.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // Any socket error is collected, handshake failures included, with the socket's own
        // wording.
        connect(socket, &QSslSocket::errorOccurred, this,
                [this, socket] { handshakeErrors << socket->errorString(); });
        // Queued before the handshake so the newConnection handler wires it at once; readyRead on
        // a QSslSocket carries decrypted bytes, so read() sees plain HTTP either way.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

// A telemetry server on a loopback port that keeps every request it reads
// and answers as the test tells it: take the frame (201), fail (500, 503),
// refuse it (400, 422), ask to slow down (429), send it elsewhere (300, 301,
// 302, 303, 307, 308 to the redirect path), say the address or the account is
// wrong (401, 403, 404, 405, 410), close without a word, or never answer.
// It runs in the test's own event loop; the waits turn it.
class SidsTestServer : public QObject
{
public:
    // answer() maps each value to its status line; the enum's order carries no meaning.
    enum class Answer {
        Created,
        ServerError,
        BadRequest,
        Close,
        Hang,
        Unavailable,       // 503, with Retry-After when set
        TooManyRequests,   // 429, with Retry-After when set
        Unprocessable,     // 422
        MultipleChoices,   // 300
        Moved,             // 301
        Found,             // 302
        SeeOther,          // 303
        TemporaryRedirect, // 307
        PermanentRedirect, // 308
        Unauthorized,      // 401
        Forbidden,         // 403
        NotFound,          // 404
        NotAllowed,        // 405
        Gone,              // 410
    };

    struct Request
    {
        QByteArray requestLine;   // "POST /api/telemetry/ HTTP/1.1"
        // With no space, indexOf gives -1 and left(-1) returns the whole line.
        QByteArray method() const { return requestLine.left(requestLine.indexOf(' ')); }
        // The second space-separated word; empty when the line has fewer.
        QByteArray path() const { return requestLine.split(' ').value(1); }
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header matching case-insensitively; an absent header and an empty value both
        // give an empty array.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return QByteArray();
        }
    };

    SidsTestServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one signal may stand for several.
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                connect(client, &QTcpSocket::readyRead, this, [this, client] { read(client); });
                // Drops the client's partial buffer and frees the socket once the event loop
                // returns.
                connect(client, &QTcpSocket::disconnected, this, [this, client] {
                    m_buffers.remove(client);
                    client->deleteLater();
                });
            }
        });
    }

    // The connections go before the members their notifications reach.
    ~SidsTestServer() override
    {
        // m_buffers is destroyed before m_server, whose child sockets would then emit disconnected
        // into a lambda touching the dead hash. So the sockets are cut off and deleted first.
        for (QTcpSocket *client : m_server.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
            disconnect(client, nullptr, this, nullptr);
            delete client;
        }
    }

    // Port 0 lets the system choose a free port; port() reports it.
    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    // Speaks https with this certificate from the next connection on.
    void useTls(const QSslCertificate &certificate, const QSslKey &key)
    {
        // Existing connections keep their mode, but url() and urlOf() switch to https at once.
        m_server.certificate = certificate;
        m_server.key = key;
    }
    QStringList handshakeErrors() const { return m_server.handshakeErrors; }
    // Only new connections are refused; open ones keep being read and answered.
    void stopListening() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2/api/telemetry/")
            .arg(m_server.certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https"))
            .arg(port());
    }

    // The answers to the next requests, in turn; 201 once they are used up.
    void answerWith(const QList<Answer> &answers) { m_answers += answers; }
    // From now on, this answer to every request.
    void answerAlways(Answer answer) { m_always = answer; }
    // The body of each 400 answer; its Content-Length follows its size.
    void setRefusal(const QByteArray &body) { m_refusal = body; }
    // The Retry-After header of 429 and 503; none when empty.
    void setRetryAfter(const QByteArray &value) { m_retryAfter = value; }
    // Where the redirects point: a path on this server, or a whole URL.
    void setRedirectTarget(const QByteArray &target) { m_redirectTarget = target; }
    // The path is appended as given, so it needs its leading slash.
    QString urlOf(const QString &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(m_server.certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https"))
            .arg(port())
            .arg(path);
    }

    const QList<Request> &requests() const { return m_requests; }
    bool waitForRequests(qsizetype count, int timeoutMs = 30000)
    {
        // qWaitFor turns the event loop, which is what lets the server accept, read and answer
        // meanwhile.
        return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
    }

    // The form's fields in their order, their values decoded.
    static QList<QPair<QByteArray, QByteArray>> formFields(const QByteArray &body)
    {
        QList<QPair<QByteArray, QByteArray>> fields;
        for (const QByteArray &pair : body.split('&')) {
            const qsizetype equals = pair.indexOf('=');
            QByteArray value = pair.mid(equals + 1);
            // '+' becomes a space before percent-decoding, so an encoded plus survives: "1+%2B"
            // gives "1 +".
            value.replace('+', ' ');
            fields.append({pair.left(equals), QByteArray::fromPercentEncoding(value)});
        }
        return fields;
    }
    static QByteArray field(const QByteArray &body, const QByteArray &name)
    {
        // The first field of that name; empty when it is missing.
        for (const auto &[key, value] : formFields(body)) {
            if (key == name)
                return value;
        }
        return QByteArray();
    }
    // The frames of the requests, in the order they came.
    QByteArrayList frames() const
    {
        // One entry per request, empty for a request without a frame field, so indexes match
        // requests().
        QByteArrayList list;
        for (const Request &request : m_requests)
            list << field(request.body, "frame");
        return list;
    }

private:
    // Requests may come several on one connection, and in pieces.
    void read(QTcpSocket *client)
    {
        // The buffer lives across readyRead calls until a whole request has arrived.
        QByteArray &buffer = m_buffers[client];
        buffer += client->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            // Splitting on '\n' and trimming each line also removes the '\r'.
            const QByteArrayList lines = buffer.left(headEnd).split('\n');
            request.requestLine = lines.value(0).trimmed();
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
                // A later Content-Length overrides an earlier one; none means an empty body.
                if (request.headers.last().first.compare("content-length", Qt::CaseInsensitive) == 0)
                    length = request.headers.last().second.toLongLong();
            }
            // The body is incomplete: with the head ending at 100 and a length of 20, 124 bytes
            // are needed before going on.
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            // Removing exactly one request lets a pipelined next one be parsed on the next turn of
            // the loop.
            buffer.remove(0, headEnd + 4 + length);
            m_requests.append(request);
            // After Close the buffer reference above is gone, so the loop must not touch it again.
            if (!answer(client))
                return;
        }
    }

    // False when the connection is gone.
    bool answer(QTcpSocket *client)
    {
        // Queued answers are used once each, in order; after them every request gets m_always.
        const Answer answer = !m_answers.isEmpty() ? m_answers.takeFirst() : m_always;
        switch (answer) {
        case Answer::Created:
            // The length 2 matches the "{}" body.
            client->write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            break;
        case Answer::ServerError:
            client->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops");
            break;
        case Answer::BadRequest:
            client->write("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(m_refusal.size()) + "\r\n\r\n" + m_refusal);
            break;
        case Answer::Close:
            // The buffer is removed before abort so that none is left behind for this client.
            m_buffers.remove(client);
            client->abort();
            return false;
        // The request stays recorded, but nothing is written and the connection stays open, so the
        // client waits.
        case Answer::Hang:
            break;
        case Answer::Unavailable:
            client->write(status("503 Service Unavailable", retryAfter()));
            break;
        case Answer::TooManyRequests:
            client->write(status("429 Too Many Requests", retryAfter()));
            break;
        case Answer::Unprocessable:
            // A fixed body, independent of setRefusal().
            client->write(status("422 Unprocessable Entity", {}, "{\"frame\":[\"too short\"]}"));
            break;
        case Answer::MultipleChoices:
            // Every redirect code carries the same Location, taken from m_redirectTarget at answer
            // time.
            client->write(status("300 Multiple Choices", "Location: " + m_redirectTarget + "\r\n"));
            break;
        case Answer::Moved:
            client->write(status("301 Moved Permanently", "Location: " + m_redirectTarget + "\r\n"));
            break;
        case Answer::Found:
            client->write(status("302 Found", "Location: " + m_redirectTarget + "\r\n"));
            break;
        case Answer::SeeOther:
            client->write(status("303 See Other", "Location: " + m_redirectTarget + "\r\n"));
            break;
        case Answer::TemporaryRedirect:
            client->write(status("307 Temporary Redirect", "Location: " + m_redirectTarget + "\r\n"));
            break;
        case Answer::PermanentRedirect:
            client->write(status("308 Permanent Redirect", "Location: " + m_redirectTarget + "\r\n"));
            break;
        case Answer::Unauthorized:
            client->write(status("401 Unauthorized", {}, "{\"detail\":\"Authentication credentials were not provided.\"}"));
            break;
        case Answer::Forbidden:
            client->write(status("403 Forbidden", {}, "{\"detail\":\"You do not have permission.\"}"));
            break;
        case Answer::NotFound:
            client->write(status("404 Not Found", {}, "Not Found"));
            break;
        case Answer::NotAllowed:
            // An Allow header and an empty body.
            client->write(status("405 Method Not Allowed", "Allow: GET\r\n"));
            break;
        case Answer::Gone:
            client->write(status("410 Gone"));
            break;
        }
        return true;
    }

    QByteArray retryAfter() const
    {
        // With "120" set this gives "Retry-After: 120\r\n"; empty adds no header.
        return m_retryAfter.isEmpty() ? QByteArray() : "Retry-After: " + m_retryAfter + "\r\n";
    }
    static QByteArray status(const QByteArray &line, const QByteArray &headers = {}, const QByteArray &body = {})
    {
        // status("410 Gone") gives "HTTP/1.1 410 Gone\r\nContent-Length: 0\r\n\r\n"; any extra
        // headers must end in "\r\n".
        return "HTTP/1.1 " + line + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
               + "\r\n\r\n" + body;
    }

    // Declared first, so it is destroyed last, after the hash its handlers use.
    MaybeTlsServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<Answer> m_answers;
    Answer m_always = Answer::Created;
    QByteArray m_refusal = "{\"frame\":[\"Frame is not a valid hex string.\"]}";
    QByteArray m_retryAfter;
    QByteArray m_redirectTarget = "/api/telemetry/moved/";
};
// This lets Answer serve as the type of a QTest data column.
Q_DECLARE_METATYPE(SidsTestServer::Answer)
