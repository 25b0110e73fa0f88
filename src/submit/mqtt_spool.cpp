#include "mqtt_spool.h"

#include "append_whole.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

MqttSpool::MqttSpool(const QString &directory) : m_directory(directory) {}

MqttSpool::~MqttSpool() = default;

QString MqttSpool::defaultDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("quendar/mqtt"));
}

QString MqttSpool::path() const
{
    return QDir(m_directory).filePath(QStringLiteral("spool.txt"));
}

Failure MqttSpool::failure(const QString &what, const QString &reason) const
{
    return Failure{what + QLatin1Char(' ') + QDir::toNativeSeparators(m_directory), reason, m_directory};
}

Result<> MqttSpool::open()
{
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory))
        return failure(QStringLiteral("the MQTT spool cannot be made in"), QStringLiteral("not a writable folder"));
    m_lock = std::make_unique<QLockFile>(QDir(m_directory).filePath(QStringLiteral("spool.lock")));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        return failure(QStringLiteral("the MQTT spool is in"),
                       held ? QStringLiteral("another program is using it") : QStringLiteral("it cannot be locked"));
    }
    QFile earlier(path());
    QByteArray bytes;
    if (earlier.exists()) {
        if (!earlier.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("the MQTT spool cannot be read in"), earlier.errorString());
        bytes = earlier.readAll();
        earlier.close();
    }
    MqttSpoolContents contents = ReadMqttSpool(bytes);
    m_waiting = std::move(contents.waiting);
    m_nextId = contents.nextId;
    m_damagedLines = contents.damagedLines;

    QSaveFile fresh(path());
    if (!fresh.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("the MQTT spool cannot be written in"), fresh.errorString());
    for (const auto &[id, payload] : m_waiting)
        fresh.write(MqttMessageLine(id, payload));
    if (!fresh.commit())
        return failure(QStringLiteral("the MQTT spool cannot be written in"), fresh.errorString());
    m_file.setFileName(path());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failure(QStringLiteral("the MQTT spool cannot be written in"), m_file.errorString());
    return Done();
}

Result<> MqttSpool::append(const QByteArray &line, const QString &what)
{
    if (!m_file.isOpen())
        return failure(what, QStringLiteral("it is not open"));
    if (const std::optional<QString> reason = AppendWhole(m_file, line))
        return failure(what, *reason);
    return Done();
}

Result<quint64> MqttSpool::add(const QByteArray &payload)
{
    const quint64 id = m_nextId;
    if (Result<> written = append(MqttMessageLine(id, payload), QStringLiteral("the MQTT spool cannot be written in"));
        !written)
        return written.failure();
    ++m_nextId;
    m_waiting.emplace(id, payload);
    return id;
}

// A lost mark only means the message goes to the broker once more after a
// restart, which QoS 1 allows; the message is done all the same.
Result<> MqttSpool::acknowledge(quint64 id)
{
    if (m_waiting.erase(id) == 0)
        return Done();
    const Result<> written = append(MqttAckLine(id), QStringLiteral("the MQTT spool cannot be written in"));
    // Nothing waits: the file starts again empty rather than grow for ever.
    if (m_waiting.empty())
        m_file.resize(0);
    return written;
}
