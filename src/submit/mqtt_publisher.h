#pragma once

#include "mqtt_address.h"
#include "mqtt_spool.h"

#include "result/said_once_latch.h"
#include "timing/retry_wait.h"

#include <QHash>
#include <QObject>
#include <QTimer>

struct mosquitto;
struct MosquittoLibrary;

// Publishes lines to an MQTT broker with QoS 1 through libmosquitto, the
// broker's own client library (Debian libmosquitto1), whose network thread
// runs beside the event loop: nothing here waits for the broker. Every line
// goes into a spool on disk first and leaves it once the broker acknowledged
// it; while the broker is away the spool grows, and once it is back the
// lines go out in their order. Each connection has a client of its own, so
// that after a loss the lines not acknowledged are sent again by us alone,
// oldest first: at least once, in order, as QoS 1 promises.
class MqttPublisher : public QObject
{
    Q_OBJECT

public:
    struct Login
    {
        QString password;   // empty: none
        QString caFile;     // mqtts: the authorities to trust; empty: the system's
    };
    // Messages handed to the client and not yet acknowledged, at most.
    static constexpr int Window = 64;

    MqttPublisher(const MqttAddress &address, const Login &login, const QString &spoolDirectory,
                  QObject *parent = nullptr);
    ~MqttPublisher() override;

    // Takes the spool; then connects and publishes, what an earlier run left first.
    Result<> open();
    void start();
    // No more publishing; what is not acknowledged stays in the spool.
    void stop();
    // Waits up to `timeoutMs` for the broker to acknowledge what it was
    // handed, so that a program ending leaves as little as may go twice.
    void drain(int timeoutMs);
    // Spools a line and publishes it in its turn. False, said by spoolFailed()
    // and counted, when the spool could not take it.
    bool publish(const QByteArray &line);

    qsizetype publishedCount() const { return m_published; }
    // Lines the spool could not take, and so never published.
    qsizetype unspooledCount() const { return m_unspooled; }
    qsizetype waitingCount() const { return qsizetype(m_spool.waiting().size()); }
    bool isConnected() const { return m_connected; }
    QString spoolPath() const { return m_spool.path(); }
    const MqttAddress &address() const { return m_address; }

signals:
    // Connected; after a failure, connected again. Said once each.
    void connected(const QString &message);
    // The broker cannot be reached or refused us; said once until connected.
    void failure(const QString &message);
    void spoolFailed(const QString &message);
    void countsChanged();

private:
    void connectNow();
    void tearDown();
    void onConnected(quint64 generation, int code);
    void onLost(quint64 generation, const QString &reason);
    void onAcknowledged(quint64 generation, int messageId);
    void failed(const QString &reason);
    void pump();

    static void connectCallback(mosquitto *client, void *self, int code);
    static void disconnectCallback(mosquitto *client, void *self, int code);
    static void publishCallback(mosquitto *client, void *self, int messageId);

    MqttAddress m_address;
    Login m_login;
    MqttSpool m_spool;
    QString m_libraryError;
    const MosquittoLibrary *m_library;   // null when it cannot be loaded, for m_libraryError
    mosquitto *m_client = nullptr;
    quint64 m_generation = 0;   // of the client in hand; reports of older ones are late
    bool m_running = false;
    bool m_connected = false;
    SaidOnceLatch m_failing;
    bool m_connectedSaid = false;   // the first connection of the run was said
    quint64 m_cursor = 0;                 // the last id handed to this connection's client
    QHash<int, quint64> m_inFlight;       // message id of the client -> spool id
    qsizetype m_published = 0;
    qsizetype m_unspooled = 0;
    RetryWait m_wait;
    QTimer m_retry;
};
