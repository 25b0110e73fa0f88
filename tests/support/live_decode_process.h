#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

// quendar-decode --kiss-tcp running beside the test, its output gathered as
// it comes while the test's event loop turns; or, piped, its standard output
// on a pipe the test reads as it likes, or not at all.
class LiveDecodeProcess
{
public:
    enum class Output { Gathered, Piped };

    explicit LiveDecodeProcess(const QStringList &arguments,
                               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                               Output output = Output::Gathered)
    {
        m_process.setProcessEnvironment(environment);
        if (output == Output::Piped && ::pipe2(m_pipe, O_CLOEXEC) == 0) {
            const int writeEnd = m_pipe[1];
            m_process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        }
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { m_out += m_process.readAllStandardOutput(); });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_err += m_process.readAllStandardError(); });
        m_process.start(QStringLiteral(QUENDAR_DECODE), arguments);
        if (m_pipe[1] >= 0)
            ::close(std::exchange(m_pipe[1], -1));
    }
    ~LiveDecodeProcess()
    {
        closeReader();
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
    // Piped: the reader goes away.
    void closeReader()
    {
        if (m_pipe[0] >= 0)
            ::close(std::exchange(m_pipe[0], -1));
    }
    // Piped: what the program wrote that the pipe still holds, once it ended.
    QByteArray unread()
    {
        QByteArray bytes;
        char block[65536];
        ssize_t n;
        while (m_pipe[0] >= 0 && (n = ::read(m_pipe[0], block, sizeof block)) > 0)
            bytes.append(block, n);
        return bytes;
    }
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
    int m_pipe[2] = {-1, -1};
    QByteArray m_out;
    QByteArray m_err;
};
