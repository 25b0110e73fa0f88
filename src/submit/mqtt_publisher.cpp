/*
 * Keeps lines in MqttSpool and hands them to a libmosquitto client, whose network thread reports
 * through three static callbacks. Each callback queues a call on the event loop's thread with the
 * client's generation, and reports of older clients are dropped. connectNow builds a new client
 * for each attempt. onConnected rewinds the cursor and pumps, pump hands out up to Window waiting
 * lines, and onAcknowledged takes one out of the spool and pumps again. failed tears the client
 * down and starts a retry; open must succeed before start.
 */
#include "mqtt_publisher.h"

#include "mosquitto_library.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {
// The system's reason when the library reports a system call's failure.
QString errorText(const MosquittoLibrary &library, int code, int systemError)
{
    // MOSQ_ERR_ERRNO means the reason lies in errno, which each caller reads right after the call
    // that failed.
    if (code == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return QString::fromUtf8(library.strerror(code));
}

// The userdata each client is created with: its publisher and the generation it belongs to;
// tearDown deletes it after destroy.
struct Report
{
    MqttPublisher *publisher;
    quint64 generation;
};
}

MqttPublisher::MqttPublisher(const MqttAddress &address, const Login &login, const QString &spoolDirectory,
                             QObject *parent)
    : QObject(parent)
    , m_address(address)
    , m_login(login)
    , m_spool(spoolDirectory)
    , m_library(LoadMosquitto(&m_libraryError))
{
    // Only one retry waits at a time: failed starts the timer only when it is not already running.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MqttPublisher::connectNow);
}

MqttPublisher::~MqttPublisher()
{
    stop();
}

Result<> MqttPublisher::open()
{
    return m_spool.open();
}

void MqttPublisher::start()
{
    m_running = true;
    connectNow();
}

void MqttPublisher::stop()
{
    m_running = false;
    m_retry.stop();
    tearDown();
}

void MqttPublisher::drain(int timeoutMs)
{
    // With no connection, or nothing handed to the client, there is nothing to wait for.
    if (!m_connected || m_inFlight.isEmpty())
        return;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Every acknowledgement emits countsChanged; the loop ends when the last line in flight is in,
    // the connection drops, a failure is said or the timeout passes.
    connect(this, &MqttPublisher::countsChanged, &loop, [this, &loop] {
        if (!m_connected || m_inFlight.isEmpty())
            loop.quit();
    });
    connect(this, &MqttPublisher::failure, &loop, &QEventLoop::quit);
    loop.exec();
}

bool MqttPublisher::publish(const QByteArray &line)
{
    // The line is on disk before it is offered to the broker; when the spool refuses it, it is
    // counted, said and never published.
    if (const Result<quint64> added = m_spool.add(line); !added) {
        ++m_unspooled;
        emit spoolFailed(FailureText(added.failure()));
        return false;
    }
    emit countsChanged();
    pump();
    return true;
}

// The library's thread calls these; the event loop's thread takes them up,
// with the client's generation, so that a report of a client gone is let be.
void MqttPublisher::connectCallback(mosquitto *, void *self, int code)
{
    const auto *report = static_cast<Report *>(self);
    QMetaObject::invokeMethod(
        report->publisher, [p = report->publisher, g = report->generation, code] { p->onConnected(g, code); },
        Qt::QueuedConnection);
}

void MqttPublisher::disconnectCallback(mosquitto *, void *self, int code)
{
    // errno is read first, before any other call can change it.
    const int systemError = errno;
    const auto *report = static_cast<Report *>(self);
    const QString reason =
        code == 0 ? QStringLiteral("disconnected") : errorText(*report->publisher->m_library, code, systemError);
    QMetaObject::invokeMethod(
        report->publisher, [p = report->publisher, g = report->generation, reason] { p->onLost(g, reason); },
        Qt::QueuedConnection);
}

void MqttPublisher::publishCallback(mosquitto *, void *self, int messageId)
{
    const auto *report = static_cast<Report *>(self);
    QMetaObject::invokeMethod(
        report->publisher, [p = report->publisher, g = report->generation, messageId] { p->onAcknowledged(g, messageId); },
        Qt::QueuedConnection);
}

void MqttPublisher::connectNow()
{
    tearDown();
    if (!m_running)
        return;
    if (!m_library) {
        failed(QStringLiteral("libmosquitto: ") + m_libraryError);
        return;
    }
    ++m_generation;
    // "quendar-" followed by 15 characters of a fresh random UUID, new for each client.
    const QByteArray clientId = "quendar-" + QUuid::createUuid().toByteArray(QUuid::Id128).left(15);
    // Clean session is true, so the broker keeps no state between clients and lines not
    // acknowledged are sent again from the spool; the Report lives until tearDown deletes it.
    m_client = m_library->create(clientId.constData(), true, new Report{this, m_generation});
    if (!m_client) {
        failed(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Speaks MQTT 3.1.1.
    m_library->int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The window is ours; the library is not to hold back what it is given.
    m_library->max_inflight_messages_set(m_client, 0);
    m_library->connect_callback_set(m_client, &MqttPublisher::connectCallback);
    m_library->disconnect_callback_set(m_client, &MqttPublisher::disconnectCallback);
    m_library->publish_callback_set(m_client, &MqttPublisher::publishCallback);
    if (!m_address.user.isEmpty()) {
        const QByteArray user = m_address.user.toUtf8();
        const QByteArray password = m_login.password.toUtf8();
        // A user without a password logs in with a null password.
        m_library->username_pw_set(m_client, user.constData(), m_login.password.isEmpty() ? nullptr : password.constData());
    }
    if (m_address.tls) {
        const QByteArray caFile = m_login.caFile.toLocal8Bit();
        // With no CA file, the certificates in the system's directory are trusted.
        const int tls = m_login.caFile.isEmpty() ? m_library->tls_set(m_client, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                                                 : m_library->tls_set(m_client, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        if (tls != MOSQ_ERR_SUCCESS) {
            failed(QStringLiteral("TLS: ") + errorText(*m_library, tls, errno));
            return;
        }
    }
    const QByteArray host = m_address.host.toUtf8();
    // The network thread starts first, and connect_async then connects on it with a 30-second
    // keepalive.
    int code = m_library->loop_start(m_client);
    if (code == MOSQ_ERR_SUCCESS)
        code = m_library->connect_async(m_client, host.constData(), m_address.port, 30);
    // A failure of either call goes to failed, which starts a retry.
    if (code != MOSQ_ERR_SUCCESS)
        failed(errorText(*m_library, code, errno));
}

void MqttPublisher::tearDown()
{
    // In-flight ids belong to the client being dropped; the next client starts again from the
    // cursor that onConnected sets to 0.
    m_connected = false;
    m_inFlight.clear();
    if (!m_client)
        return;
    mosquitto *client = std::exchange(m_client, nullptr);
    // The client is disconnected, its network thread is stopped by force, and only then is it
    // destroyed.
    m_library->disconnect(client);
    m_library->loop_stop(client, true);
    // The report of this client, which its callbacks were given.
    void *report = m_library->userdata(client);
    m_library->destroy(client);
    // The Report goes last; calls already queued carry copies of its fields, and their generation
    // no longer matches.
    delete static_cast<Report *>(report);
}

void MqttPublisher::onConnected(quint64 generation, int code)
{
    // A late report from a client that was replaced or torn down is ignored.
    if (generation != m_generation || !m_client)
        return;
    if (code != 0) {
        // A nonzero code means the broker refused the connection, and connack_string gives its
        // reason.
        failed(QString::fromUtf8(m_library->connack_string(code)));
        return;
    }
    m_connected = true;
    m_wait.reset();
    // healed is true when a failure had been said; the connection is then said again.
    const bool healed = m_failing.clear();
    // Said for the first connection of the run and for each connection after a failure was said.
    if (!std::exchange(m_connectedSaid, true) || healed)
        emit connected(QStringLiteral("publishing to %1").arg(m_address.text()));
    // Whatever the last client had not got acknowledged goes again, first.
    m_cursor = 0;
    pump();
}

void MqttPublisher::onLost(quint64 generation, const QString &reason)
{
    if (generation != m_generation || !m_client)
        return;
    failed(reason);
}

void MqttPublisher::onAcknowledged(quint64 generation, int messageId)
{
    if (generation != m_generation)
        return;
    // An id not in m_inFlight, because tearDown cleared it or it was already taken, is ignored.
    const auto found = m_inFlight.constFind(messageId);
    if (found == m_inFlight.cend())
        return;
    const quint64 id = found.value();
    m_inFlight.erase(found);
    // A failed mark is only said: the line is no longer waiting, so it still counts as published.
    if (const Result<> written = m_spool.acknowledge(id); !written)
        emit spoolFailed(FailureText(written.failure()));
    ++m_published;
    emit countsChanged();
    pump();
}

// Said once until a connection works; the client goes, and a new one tries
// after the growing wait.
void MqttPublisher::failed(const QString &reason)
{
    // Said only when raise reports the latch newly raised; onConnected clears it, so it is said
    // once per outage.
    if (m_failing.raise()) {
        emit failure(QStringLiteral("the MQTT broker %1 cannot be reached (%2); lines wait in %3")
                         .arg(m_address.text(), reason, m_spool.path()));
    }
    // Not from inside a report of the client being torn down.
    QTimer::singleShot(0, this, [this] { tearDown(); });
    // Cleared at once so that pump hands out nothing more before the deferred tearDown runs.
    m_connected = false;
    // failed can come several times in one outage, such as a publish error and then a loss; only
    // one timer runs, and each start takes the next, longer wait.
    if (m_running && !m_retry.isActive())
        m_retry.start(m_wait.next());
}

void MqttPublisher::pump()
{
    if (!m_connected || !m_client)
        return;
    const auto &waiting = m_spool.waiting();
    // upper_bound skips ids already handed to this client: with cursor 4 and waiting {3, 5, 6},
    // only 5 and 6 go out, while 3, still in flight, waits for its acknowledgement or for a
    // reconnect that rewinds the cursor to 0.
    for (auto it = waiting.upper_bound(m_cursor); it != waiting.end() && m_inFlight.size() < Window; ++it) {
        int messageId = 0;
        const QByteArray topic = m_address.topic.toUtf8();
        // QoS 1 and not retained.
        const int code = m_library->publish(m_client, &messageId, topic.constData(), int(it->second.size()),
                                           it->second.constData(), 1, false);
        if (code != MOSQ_ERR_SUCCESS) {
            failed(errorText(*m_library, code, errno));
            return;
        }
        // The client's message id maps back to the spool id, so the acknowledgement can remove the
        // right line.
        m_inFlight.insert(messageId, it->first);
        m_cursor = it->first;
    }
}
