#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Two pseudo terminals joined by socat, as a TNC on a serial line looks to
// the program: it opens device() as its serial port, and what the test writes
// into the other end arrives there. Stopping socat takes both away, as an
// unplugged USB adapter does; starting it again brings the device back under
// the same path.
class SocatPty
{
public:
    SocatPty() : m_socat(QStandardPaths::findExecutable(QStringLiteral("socat")))
    {
        // Another user may have to reach the device (a permission test).
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther);
    }
    ~SocatPty() { stop(); }
    SocatPty(const SocatPty &) = delete;
    SocatPty &operator=(const SocatPty &) = delete;

    bool isAvailable() const { return !m_socat.isEmpty() && m_dir.isValid(); }
    static QString unavailableText() { return QStringLiteral("socat is needed (Debian package socat)"); }

    QString device() const { return m_dir.filePath(QStringLiteral("tnc")); }

    // `deviceOptions` are socat's for the device's end ("perm=0660").
    bool start(const QString &deviceOptions = QString())
    {
        stop();
        const QString extra = deviceOptions.isEmpty() ? QString() : QLatin1Char(',') + deviceOptions;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(m_socat, {QStringLiteral("pty,rawer,link=") + device() + extra,
                                  QStringLiteral("pty,rawer,link=") + feedPath()});
        if (!m_process.waitForStarted(10000))
            return false;
        if (!QTest::qWaitFor([this] { return QFileInfo::exists(device()) && QFileInfo::exists(feedPath()); }, 10000))
            return false;
        m_feed.setFileName(feedPath());
        return m_feed.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Into the TNC's end; socat passes it on at once.
    bool write(const QByteArray &bytes)
    {
        return m_feed.isOpen() && m_feed.write(bytes) == bytes.size();
    }

    // Ends socat, which removes both links: true once the device is gone.
    bool stop()
    {
        m_feed.close();
        if (m_process.state() == QProcess::NotRunning)
            return !QFileInfo::exists(device());
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        return QTest::qWaitFor([this] { return !QFileInfo::exists(device()); }, 5000);
    }

private:
    QString feedPath() const { return m_dir.filePath(QStringLiteral("feed")); }

    QString m_socat;
    QTemporaryDir m_dir;
    QProcess m_process;
    QFile m_feed;
};
