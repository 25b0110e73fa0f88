#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QTest>

#include <csignal>

// quendar-decode --kiss-tcp running beside the test, its output gathered as
// it comes while the test's event loop turns.
class LiveDecodeProcess
{
public:
    explicit LiveDecodeProcess(const QStringList &arguments,
                               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { m_out += m_process.readAllStandardOutput(); });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_err += m_process.readAllStandardError(); });
        m_process.start(QStringLiteral(QUENDAR_DECODE), arguments);
    }
    ~LiveDecodeProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Whole lines on standard output so far.
    QByteArrayList lines() const
    {
        QByteArrayList result = m_out.split('\n');
        result.removeLast();   // what follows the last line end
        return result;
    }
    QByteArray errors() const { return m_err; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

    bool waitForLines(qsizetype count, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return lines().size() >= count; }, timeoutMs);
    }
    bool waitForError(const QByteArray &text, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return m_err.contains(text); }, timeoutMs);
    }
    // Sends `signal` and waits for the end; the exit status, or -1 for a crash
    // or a process still running.
    int stop(int signal, int timeoutMs = 30000)
    {
        ::kill(pid_t(m_process.processId()), signal);
        return waitForExit(timeoutMs);
    }
    int waitForExit(int timeoutMs = 30000)
    {
        if (!QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
            return -1;
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};
