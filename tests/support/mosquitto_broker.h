#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// Mosquitto as the team's MQTT broker on a free loopback port, with its own
// configuration in a temporary folder, stopped when the test is done.
//
//   MosquittoBroker broker;
//   if (!broker.isAvailable())
//       QSKIP(qPrintable(broker.errorString()));
//   QVERIFY2(broker.start(), qPrintable(broker.errorString()));
//   ... mosquitto_sub / mosquitto_pub -p broker.port() ...
class MosquittoBroker
{
public:
    MosquittoBroker()
        : m_mosquitto(QStandardPaths::findExecutable(QStringLiteral("mosquitto"))),
          m_pub(QStandardPaths::findExecutable(QStringLiteral("mosquitto_pub"))),
          m_sub(QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub")))
    {
        if (m_mosquitto.isEmpty())   // Debian keeps it in /usr/sbin
            m_mosquitto = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
        if (!isAvailable())
            m_error = QStringLiteral("mosquitto, mosquitto_pub and mosquitto_sub are needed "
                                     "(Debian packages mosquitto, mosquitto-clients)");
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~MosquittoBroker() { stop(); }

    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    bool isAvailable() const { return !m_mosquitto.isEmpty() && !m_pub.isEmpty() && !m_sub.isEmpty(); }
    QString errorString() const { return m_error; }
    QString pubProgram() const { return m_pub; }
    QString subProgram() const { return m_sub; }
    // mosquitto_sub on `topic` at QoS 1 with its debug lines (SUBACK when
    // subscribed), line-buffered through stdbuf so that its lines come as
    // they are printed: start QProcess with stdbufProgram() and these.
    static QString stdbufProgram() { return QStandardPaths::findExecutable(QStringLiteral("stdbuf")); }
    QStringList subscriberArguments(const QString &topic) const
    {
        return {QStringLiteral("-oL"), m_sub, QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(m_port), QStringLiteral("-t"), topic, QStringLiteral("-q"), QStringLiteral("1"),
                QStringLiteral("-d")};
    }
    quint16 port() const { return m_port; }

    // The broker's folder, for its password file, certificates, persistence.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Lines of mosquitto.conf instead of anonymous access without
    // persistence, after the listener line ("%1" is the folder).
    void setConfig(const QString &lines) { m_config = lines; }
    // The port the next start listens on; 0: a free one.
    void setPort(quint16 port) { m_fixedPort = port; }
    // A port nothing listens on yet, for a broker started later.
    static quint16 reservePort() { return freePort(); }

    // A free port is taken from the system and handed to the broker; another
    // program may take it in between, so a broker that cannot listen is
    // started again on another.
    bool start(int timeoutMs = 10000)
    {
        if (!isAvailable() || !m_dir.isValid())
            return failed(m_error.isEmpty() ? QStringLiteral("no temporary directory") : m_error);
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_port = m_fixedPort != 0 ? m_fixedPort : freePort();
            const QString conf = m_dir.filePath(QStringLiteral("mosquitto.conf"));
            QFile file(conf);
            if (!file.open(QIODevice::WriteOnly))
                return failed(file.errorString());
            file.write(QStringLiteral("listener %1 127.0.0.1\n").arg(m_port).toLatin1());
            file.write(m_config.isEmpty() ? QByteArray("allow_anonymous true\npersistence false\n")
                                          : m_config.arg(m_dir.path()).toLatin1());
            file.close();
            m_process.start(m_mosquitto, {QStringLiteral("-c"), conf});
            if (!m_process.waitForStarted(timeoutMs))
                return failed(m_process.errorString());
            if (QTest::qWaitFor([this] { return accepts() || m_process.state() == QProcess::NotRunning; }, timeoutMs)
                && m_process.state() == QProcess::Running)
                return true;
            stop();
        }
        return failed(QStringLiteral("mosquitto did not listen: ") + QString::fromLocal8Bit(m_process.readAll()));
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }
    bool accepts() const
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(200);
    }
    bool failed(const QString &why)
    {
        m_error = why;
        return false;
    }

    QString m_mosquitto;
    QString m_pub;
    QString m_sub;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_fixedPort = 0;
    QString m_config;
    QString m_error;
};
