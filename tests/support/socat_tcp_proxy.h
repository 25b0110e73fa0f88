#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

// socat between a loopback port and a server's, for one connection at a
// time: the network between a program and its server, which the test can
// freeze (nothing goes either way, as on a link gone dead) and cut (the
// connection reset), then bring back on the same port.
class SocatTcpProxy
{
public:
    SocatTcpProxy(quint16 port, quint16 serverPort)
        : m_socat(QStandardPaths::findExecutable(QStringLiteral("socat"))), m_port(port), m_serverPort(serverPort)
    {
    }
    ~SocatTcpProxy() { cut(); }
    SocatTcpProxy(const SocatTcpProxy &) = delete;
    SocatTcpProxy &operator=(const SocatTcpProxy &) = delete;

    bool isAvailable() const { return !m_socat.isEmpty(); }
    quint16 port() const { return m_port; }

    bool start()
    {
        cut();
        m_said.clear();
        // -d -d: socat says when it listens.
        m_process.start(m_socat, {QStringLiteral("-d"), QStringLiteral("-d"),
                                  QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(m_port),
                                  QStringLiteral("TCP:127.0.0.1:%1").arg(m_serverPort)});
        return m_process.waitForStarted(10000)
               && QTest::qWaitFor([this] { return listening() || m_process.state() != QProcess::Running; }, 10000)
               && m_process.state() == QProcess::Running;
    }
    // Nothing is passed on either way until cut.
    void freeze() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void cut()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    // Not by connecting: without `fork`, socat serves the first connection
    // only.
    bool listening()
    {
        m_said += m_process.readAllStandardError();
        return m_said.contains("listening on");
    }

    QString m_socat;
    quint16 m_port;
    quint16 m_serverPort;
    QProcess m_process;
    QByteArray m_said;
};
