/*
 * Keeps the waiting messages in spool.txt, a journal in the folder guarded by spool.lock. open
 * locks the folder, reads the journal and rewrites it with only the messages still waiting. add
 * appends a message line and acknowledge an ack line, each synced to the system. The map in memory
 * gains a message only once its line was written.
 */
#include "mqtt_spool.h"

#include <QDir>
#include <QStandardPaths>

MqttSpool::MqttSpool(const QString &directory)
    : m_directory(directory), m_journal(QDir(directory).filePath(QStringLiteral("spool.txt")))
{
}

MqttSpool::~MqttSpool() = default;

QString MqttSpool::defaultDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no writable data location the result is an empty path.
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("quendar/mqtt"));
}

Failure MqttSpool::cannotWrite(const Failure &journalFailure) const
{
    return Failure{QStringLiteral("the MQTT spool cannot be written in ") + QDir::toNativeSeparators(m_directory),
                   journalFailure.reason, m_directory};
}

Result<> MqttSpool::open()
{
    // The lock is held in m_lock for as long as the spool lives, so a second program cannot open
    // the same folder.
    Result<std::unique_ptr<QLockFile>> lock = TakeFolder(m_directory, QStringLiteral("spool.lock"), QStringLiteral("the MQTT spool"));
    if (!lock)
        return lock.failure();
    m_lock = std::move(lock.value());
    const Result<QByteArray> bytes = m_journal.read();
    if (!bytes)
        return Failure{QStringLiteral("the MQTT spool cannot be read in ") + QDir::toNativeSeparators(m_directory),
                       bytes.failure().reason, m_directory};
    MqttSpoolContents contents = ReadMqttSpool(*bytes);
    m_waiting = std::move(contents.waiting);
    // Ids go on after those of the earlier run, so a new message never takes an id still waiting.
    m_nextId = contents.nextId;
    m_damagedLines = contents.damagedLines;

    QByteArray lines;
    for (const auto &[id, payload] : m_waiting)
        lines += MqttMessageLine(id, payload);
    // Compacts the file: acknowledged messages and damaged lines of the earlier run are dropped.
    if (const Result<> written = m_journal.rewrite(lines); !written)
        return cannotWrite(written.failure());
    return Done();
}

Result<quint64> MqttSpool::add(const QByteArray &payload)
{
    // The id is used up only once its line is written; on failure m_nextId and m_waiting stay as
    // they were.
    const quint64 id = m_nextId;
    if (const Result<> written = m_journal.append(MqttMessageLine(id, payload), Journal::Sync::ToSystem); !written)
        return cannotWrite(written.failure());
    ++m_nextId;
    m_waiting.emplace(id, payload);
    return id;
}

// A lost mark only means the message goes to the broker once more after a
// restart, which QoS 1 allows; the message is done all the same.
Result<> MqttSpool::acknowledge(quint64 id)
{
    // The message leaves memory before the mark is written, so a failed write still leaves it
    // done.
    if (m_waiting.erase(id) == 0)
        return Done();
    const Result<> written = m_journal.append(MqttAckLine(id), Journal::Sync::ToSystem);
    // Nothing waits: the file starts again empty rather than grow for ever.
    if (m_waiting.empty()) {
        // The failure of emptying is ignored; the file then keeps its lines until the next time it
        // is emptied or rewritten by open.
        const Result<> emptied = m_journal.empty();
        Q_UNUSED(emptied);
    }
    if (!written)
        return cannotWrite(written.failure());
    return Done();
}
