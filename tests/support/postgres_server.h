#pragma once

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

// A PostgreSQL server of the test's own: a cluster in a temporary folder,
// listening on a Unix socket there only, its one user "quendar" with the
// password Password. The
// server refuses to run as root, so a test run by root runs it and its tools
// as "nobody", from the cluster's folder: the test's own working folder may be
// one that nobody cannot enter (a clone under /root or a 0700 folder).
// Where Debian's server binaries are missing, available() is false and
// reason() says so.
class PostgresServer
{
public:
    PostgresServer()
    {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &version : versions) {
            if (QFileInfo::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(version)))
                m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(version);
        }
        if (m_bin.isEmpty()) {
            m_reason = QStringLiteral("PostgreSQL's server is not installed (/usr/lib/postgresql/*/bin/initdb)");
            return;
        }
        if (!m_dir.isValid()) {
            m_reason = QStringLiteral("no temporary folder");
            return;
        }
        if (::getuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                m_reason = QStringLiteral("the folder cannot be given to the user nobody");
                return;
            }
            m_asNobody = true;
        }
        const QString data = m_dir.filePath(QStringLiteral("data"));
        const QString passwordFile = m_dir.filePath(QStringLiteral("password"));
        {
            QFile file(passwordFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(Password.toByteArray() + '\n') != Password.size() + 1) {
                m_reason = QStringLiteral("the password file cannot be written");
                return;
            }
        }
        if (m_asNobody && ::chown(QFile::encodeName(passwordFile).constData(), ::getpwnam("nobody")->pw_uid, 0) != 0) {
            m_reason = QStringLiteral("the password file cannot be given to the user nobody");
            return;
        }
        if (!run(QStringLiteral("initdb"), {"-D", data, "-U", "quendar", "--auth=scram-sha-256", "--pwfile", passwordFile,
                                            "-E", "UTF8", "--no-sync"})) {
            m_reason = QStringLiteral("initdb failed: ") + m_output + m_errors;
            return;
        }
        if (!start()) {
            m_reason = QStringLiteral("the server did not start: ") + m_output + m_errors;
            return;
        }
    }
    ~PostgresServer()
    {
        if (m_started)
            run(QStringLiteral("pg_ctl"), {"-D", m_dir.filePath(QStringLiteral("data")), "-m", "immediate", "-w", "stop"});
    }
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    static constexpr QByteArrayView Password = "quendar-test";

    bool available() const { return m_started; }

    // The server goes away at once, as a crash or a pulled cable would have it.
    bool stop()
    {
        m_started = !run(QStringLiteral("pg_ctl"), {"-D", m_dir.filePath(QStringLiteral("data")), "-m", "immediate", "-w", "stop"});
        return !m_started;
    }
    bool start()
    {
        const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c full_page_writes=off").arg(m_dir.path());
        m_started = run(QStringLiteral("pg_ctl"), {"-D", m_dir.filePath(QStringLiteral("data")), "-o", options, "-l",
                                                   m_dir.filePath(QStringLiteral("server.log")), "-w", "start"});
        return m_started;
    }
    QString reason() const { return m_reason; }

    // A new database of the server, and the address the program takes for it.
    QString createDatabase(const QString &name)
    {
        if (!run(QStringLiteral("createdb"), {"-h", m_dir.path(), "-U", "quendar", name}))
            return QString();
        return url(name);
    }
    QString url(const QString &name) const
    {
        return QStringLiteral("postgresql://quendar:%1@/%2?host=%3").arg(QString::fromLatin1(Password), name, m_dir.path());
    }
    // A statement run with psql, its output as text; what psql says on
    // standard error is no part of the answer.
    QString psql(const QString &database, const QString &statement)
    {
        run(QStringLiteral("psql"), {"-h", m_dir.path(), "-U", "quendar", "-d", database, "-At", "-c", statement});
        return m_output.trimmed();
    }

private:
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(Password));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        const QString path = QFileInfo::exists(m_bin + program) ? m_bin + program : QStringLiteral("/usr/bin/") + program;
        if (m_asNobody)
            process.start(QStringLiteral("runuser"), QStringList{"-u", "nobody", "--", path} + arguments);
        else
            process.start(path, arguments);
        const bool finished = process.waitForFinished(120000);
        m_output = QString::fromLocal8Bit(process.readAllStandardOutput());
        m_errors = QString::fromLocal8Bit(process.readAllStandardError());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_reason;
    QString m_output;
    QString m_errors;
    bool m_asNobody = false;
    bool m_started = false;
};
