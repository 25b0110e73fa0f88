#pragma once

#include "mosquitto_broker.h"

#include <QByteArrayList>
#include <QProcess>
#include <QStringList>
#include <QTest>

// mosquitto_sub on a topic of the test's broker, its output gathered as the
// test's event loop turns; `more` adds its own options (a kept session, TLS).
class MqttSubscriber
{
public:
    MqttSubscriber(const MosquittoBroker &broker, const QString &topic, const QStringList &more = {})
    {
        m_process.setProgram(MosquittoBroker::stdbufProgram());
        m_process.setArguments(broker.subscriberArguments(topic) + more);
    }
    ~MqttSubscriber()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Until the broker has confirmed the subscription.
    bool start(int timeoutMs = 30000)
    {
        m_process.start();
        return m_process.waitForStarted(5000) && waitFor("SUBACK", timeoutMs);
    }
    bool waitFor(const QByteArray &text, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return received().contains(text); }, timeoutMs);
    }
    // All it wrote so far, debug lines too.
    const QByteArray &received()
    {
        m_out += m_process.readAllStandardOutput();
        return m_out;
    }
    // The messages received, in their order (the debug lines left out).
    QByteArrayList messages()
    {
        QByteArrayList list;
        for (const QByteArray &line : received().split('\n')) {
            if (line.startsWith('{'))
                list << line;
        }
        return list;
    }

private:
    QProcess m_process;
    QByteArray m_out;
};
