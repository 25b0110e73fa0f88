#pragma once

#include <algorithm>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

// What is left of `deadline`, at least 1 ms and at most `cap`: one wait's share.
inline int msLeft(const QDeadlineTimer &deadline, int cap = 60000)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 1, cap));
}

// True once something accepts a TCP connection on 127.0.0.1:port. The probe
// connection is closed at once; a KISS TNC counts it as a client that came and
// went.
inline bool waitForPort(quint16 port, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(msLeft(deadline, 1000))) {
            probe.disconnectFromHost();
            return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

// Dire Wolf as a KISS TNC on a free loopback port, its receiver fed with
// audio that gen_packets made from the caller's beacon frames: a client sees
// the frames exactly as a station's modem delivers them over TCP.
//
//   DirewolfTnc tnc;
//   if (!tnc.isAvailable())
//       QSKIP(qPrintable(tnc.errorString()));
//   QVERIFY2(tnc.makeAudio({frame}), qPrintable(tnc.errorString()));
//   QVERIFY2(tnc.start(), qPrintable(tnc.errorString()));
//   ... connect a QTcpSocket to tnc.port() ...
//   QVERIFY2(tnc.waitForClient(10000), qPrintable(tnc.errorString()));
//   QVERIFY2(tnc.sendAudio(), qPrintable(tnc.errorString()));
//   ... read until every frame is in ...
//   tnc.stop();
//
// Frames decoded before a client is attached go to nobody, hence
// waitForClient() before sendAudio(). Dire Wolf exits as soon as its audio
// input ends, possibly before it has passed on the last frame it decoded, so
// stop() belongs after the client has read what it expects.
class DirewolfTnc
{
public:
    // A beacon frame, the KISS command byte included.
    static constexpr int FrameSize = 47;

    DirewolfTnc()
        : m_genPackets(QStandardPaths::findExecutable(QStringLiteral("gen_packets")))
        , m_direwolf(QStandardPaths::findExecutable(QStringLiteral("direwolf")))
    {
        if (!isAvailable())
            m_error = QStringLiteral("gen_packets and direwolf are needed (Debian package direwolf)");
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }

    ~DirewolfTnc() { stop(); }

    DirewolfTnc(const DirewolfTnc &) = delete;
    DirewolfTnc &operator=(const DirewolfTnc &) = delete;

    bool isAvailable() const { return !m_genPackets.isEmpty() && !m_direwolf.isEmpty(); }
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    QByteArray output() const { return m_output; }

    // The gen_packets input line that yields `frame`, or an empty text with
    // the reason in `why`. gen_packets can only make command byte 0, two
    // addresses with the bits Dire Wolf sets (destination SSID byte
    // E0 | ssid << 1, source E1 | ssid << 1), UI control, no layer 3, and the
    // line feed that ends every line as the last byte. Every information byte
    // goes as a <0xNN> escape, so any value passes, a '<' or a NUL included.
    static QString packetLine(const QByteArray &frame, QString *why)
    {
        const auto byte = [&frame](int i) { return quint8(frame.at(i)); };
        const auto fail = [why](const QString &reason) {
            if (why)
                *why = reason;
            return QString();
        };
        if (frame.size() != FrameSize)
            return fail(QStringLiteral("%1 bytes, not %2").arg(frame.size()).arg(FrameSize));
        if (byte(0) != 0x00 || byte(15) != 0x03 || byte(16) != 0xF0)
            return fail(QStringLiteral("command, control or PID byte is not 00, 03, F0"));
        if (byte(46) != '\n')
            return fail(QStringLiteral("last byte is not the line feed gen_packets appends"));
        const QString destination = address(frame, 1, 0xE0);
        const QString source = address(frame, 8, 0xE1);
        if (destination.isEmpty() || source.isEmpty())
            return fail(QStringLiteral("an address gen_packets cannot write"));
        QString line = source + u'>' + destination + u':';
        for (int i = 17; i < FrameSize - 1; ++i)
            line += QStringLiteral("<0x%1>").arg(int(byte(i)), 2, 16, QLatin1Char('0'));
        return line;
    }

    // Turns the frames into 48 kHz AFSK 1200 audio, kept for sendAudio().
    bool makeAudio(const QList<QByteArray> &frames, int timeoutMs = 30000)
    {
        QStringList lines;
        for (const QByteArray &frame : frames) {
            QString why;
            const QString line = packetLine(frame, &why);
            if (line.isEmpty())
                return failed(QStringLiteral("frame %1: %2").arg(lines.size() + 1).arg(why));
            lines << line;
        }
        return makeAudioOfLines(lines, timeoutMs);
    }

    // The same from gen_packets input lines as they stand, such as the APRS
    // traffic that shares the frequency: "DL1ABC-9>APRS,WIDE1-1:!4903.50N...".
    bool makeAudioOfLines(const QStringList &packetLines, int timeoutMs = 30000)
    {
        if (!isAvailable() || !m_dir.isValid())
            return failed(m_error.isEmpty() ? QStringLiteral("no temporary directory") : m_error);
        QByteArray lines;
        for (const QString &line : packetLines)
            lines += line.toLatin1() + '\n';
        const QString textPath = m_dir.filePath(QStringLiteral("beacons.txt"));
        const QString wavPath = m_dir.filePath(QStringLiteral("beacons.wav"));
        QFile text(textPath);
        if (!text.open(QIODevice::WriteOnly) || text.write(lines) != lines.size())
            return failed(text.errorString());
        text.close();

        QProcess gen;
        gen.setProcessChannelMode(QProcess::MergedChannels);
        gen.start(m_genPackets, {QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-o"),
                                 wavPath, textPath});
        if (!gen.waitForFinished(timeoutMs) || gen.exitStatus() != QProcess::NormalExit
            || gen.exitCode() != 0)
            return failed(QStringLiteral("gen_packets failed: ") + gen.errorString() + u' '
                          + QString::fromLocal8Bit(gen.readAll()));

        // The samples follow gen_packets' fixed 44-byte header; direwolf reads
        // raw 16-bit mono samples on its standard input.
        QFile wav(wavPath);
        if (!wav.open(QIODevice::ReadOnly))
            return failed(wav.errorString());
        const QByteArray all = wav.readAll();
        if (all.size() <= 44 || !all.startsWith("RIFF") || all.mid(36, 4) != "data")
            return failed(QStringLiteral("gen_packets wrote no plain 44-byte WAV header"));
        m_audio = all.mid(44);
        return true;
    }

    // Starts direwolf reading audio from a pipe that stays open until stop(),
    // and returns once its KISS port takes connections. A port taken between
    // the choice and direwolf's bind costs one more try.
    bool start(int timeoutMs = 20000)
    {
        if (!isAvailable() || !m_dir.isValid())
            return failed(m_error.isEmpty() ? QStringLiteral("no temporary directory") : m_error);
        const QDeadlineTimer deadline(timeoutMs);
        for (int attempt = 0; attempt < 3; ++attempt) {
            stop();
            m_output.clear();
            m_port = freeLoopbackPort();
            const QString confPath = m_dir.filePath(QStringLiteral("direwolf.conf"));
            QFile conf(confPath);
            const QByteArray text = "ADEVICE stdin null\nARATE 48000\nMODEM 1200\nAGWPORT 0\nKISSPORT "
                                    + QByteArray::number(m_port) + '\n';
            if (m_port == 0 || !conf.open(QIODevice::WriteOnly) || conf.write(text) != text.size())
                return failed(QStringLiteral("cannot write the direwolf configuration"));
            conf.close();

            m_process.setWorkingDirectory(m_dir.path());
            m_process.start(m_direwolf, {QStringLiteral("-c"), confPath, QStringLiteral("-t"),
                                         QStringLiteral("0"), QStringLiteral("-q"), QStringLiteral("hd")});
            if (!m_process.waitForStarted(msLeft(deadline)))
                return failed(QStringLiteral("direwolf did not start: ") + m_process.errorString());
            // Direwolf stays up after a failed bind, so its own words decide.
            const QByteArray ready = "Ready to accept KISS TCP client application 0 on port "
                                     + QByteArray::number(m_port);
            if (!waitForOutput([&ready](const QByteArray &out) {
                    return out.contains(ready) || out.contains("Bind failed");
                }, deadline))
                return failed(QStringLiteral("direwolf did not open its KISS port"));
            if (m_output.contains("Bind failed"))
                continue;
            if (!waitForPort(m_port, msLeft(deadline)))
                return failed(QStringLiteral("KISS port %1 does not answer").arg(m_port));
            m_probeClients = 1;
            return true;
        }
        return failed(QStringLiteral("no free port for direwolf's KISS server"));
    }

    // Dire Wolf's own pseudo-terminal KISS interface (-p) instead of its TCP
    // port: it makes a pseudo terminal and the fixed link ptyLink() to it,
    // so one such test at a time on the machine. Returns once the link is there.
    static QString ptyLink() { return QStringLiteral("/tmp/kisstnc"); }
    bool startPty(int timeoutMs = 20000)
    {
        if (!isAvailable() || !m_dir.isValid())
            return failed(m_error.isEmpty() ? QStringLiteral("no temporary directory") : m_error);
        stop();
        m_output.clear();
        const QDeadlineTimer deadline(timeoutMs);
        const QString confPath = m_dir.filePath(QStringLiteral("direwolf.conf"));
        QFile conf(confPath);
        const QByteArray text = "ADEVICE stdin null\nARATE 48000\nMODEM 1200\nAGWPORT 0\nKISSPORT 0\n";
        if (!conf.open(QIODevice::WriteOnly) || conf.write(text) != text.size())
            return failed(QStringLiteral("cannot write the direwolf configuration"));
        conf.close();
        m_process.setWorkingDirectory(m_dir.path());
        m_process.start(m_direwolf, {QStringLiteral("-c"), confPath, QStringLiteral("-t"), QStringLiteral("0"),
                                     QStringLiteral("-q"), QStringLiteral("hd"), QStringLiteral("-p")});
        if (!m_process.waitForStarted(msLeft(deadline)))
            return failed(QStringLiteral("direwolf did not start: ") + m_process.errorString());
        const QByteArray ready = "Created symlink " + ptyLink().toLocal8Bit();
        if (!waitForOutput([&ready](const QByteArray &out) { return out.contains(ready); }, deadline))
            return failed(QStringLiteral("direwolf made no pseudo terminal"));
        return true;
    }

    // True once direwolf has attached `count` clients besides start()'s probe.
    bool waitForClient(int timeoutMs, int count = 1)
    {
        const int wanted = m_probeClients + count;
        const bool ok = waitForOutput([wanted](const QByteArray &out) {
            return out.count("Attached to KISS TCP client application") >= wanted;
        }, QDeadlineTimer(timeoutMs));
        return ok || failed(QStringLiteral("direwolf attached no KISS client"));
    }

    // Feeds the audio to direwolf's receiver; returns once the pipe took all of
    // it, so no event loop is needed. Direwolf decodes far faster than real time.
    bool sendAudio(int timeoutMs = 30000)
    {
        if (m_process.state() != QProcess::Running)
            return failed(QStringLiteral("direwolf is not running"));
        m_process.write(m_audio);
        const QDeadlineTimer deadline(timeoutMs);
        while (m_process.bytesToWrite() > 0) {
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return failed(QStringLiteral("direwolf did not take the audio"));
            m_process.waitForBytesWritten(msLeft(deadline, 1000));
        }
        return true;
    }

    // Ends the audio input, which ends direwolf; a direwolf that hangs on is
    // terminated. True when it ended by itself.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(5000)) {
            m_output += m_process.readAll();
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        }
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        m_output += m_process.readAll();
        return false;
    }

private:
    // "CQ-3" from the seven address bytes at `offset`, or empty when gen_packets
    // would not write these bytes: upper-case letters and digits shifted left,
    // space padding at the end only, and the given fixed bits in the SSID byte.
    static QString address(const QByteArray &frame, int offset, quint8 ssidBits)
    {
        QString call;
        bool padding = false;
        for (int i = 0; i < 6; ++i) {
            const quint8 b = quint8(frame.at(offset + i));
            const char c = char(b >> 1);
            if ((b & 1) != 0 || (c != ' ' && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')))
                return {};
            if (c == ' ')
                padding = true;
            else if (padding)
                return {};
            else
                call += QLatin1Char(c);
        }
        const quint8 ssidByte = quint8(frame.at(offset + 6));
        const int ssid = (ssidByte >> 1) & 0x0F;
        if (call.isEmpty() || ssidByte != (ssidBits | ssid << 1))
            return {};
        return ssid == 0 ? call : call + u'-' + QString::number(ssid);
    }

    static quint16 freeLoopbackPort()
    {
        QTcpServer server;
        return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
    }

    template <typename Done>
    bool waitForOutput(Done done, const QDeadlineTimer &deadline)
    {
        for (;;) {
            m_output += m_process.readAll();
            if (done(m_output))
                return true;
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return false;
            m_process.waitForReadyRead(msLeft(deadline, 200));
        }
    }

    bool failed(const QString &reason)
    {
        m_error = reason;
        if (!m_output.isEmpty())
            m_error += QStringLiteral("\ndirewolf said:\n") + QString::fromLocal8Bit(m_output.right(2000));
        return false;
    }

    QString m_genPackets;
    QString m_direwolf;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_audio;
    QByteArray m_output;
    QString m_error;
    quint16 m_port = 0;
    int m_probeClients = 0;
};
