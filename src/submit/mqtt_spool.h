#pragma once

#include "mqtt_spool_format.h"

#include "journal/journal.h"
#include "result/result.h"

#include <QLockFile>
#include <QString>

#include <map>
#include <memory>

// The messages waiting for the MQTT broker, on disk, so that a broker away
// for hours, or a restart of the program, loses none: a message goes in
// before it is published and leaves once the broker acknowledged it (QoS 1).
// One program at a time.
class MqttSpool
{
public:
    explicit MqttSpool(const QString &directory);
    ~MqttSpool();
    MqttSpool(const MqttSpool &) = delete;
    MqttSpool &operator=(const MqttSpool &) = delete;

    // $XDG_DATA_HOME/quendar/mqtt (~/.local/share/quendar/mqtt by default).
    static QString defaultDirectory();

    // Takes the folder for this program, reads what an earlier run left and
    // writes the file again with only that; when it cannot be written, it
    // stays as it was and the spool is not opened.
    Result<> open();
    // Written to the system before it returns; nothing added when it fails.
    Result<quint64> add(const QByteArray &payload);
    // The broker has it. An id not waiting is let be.
    Result<> acknowledge(quint64 id);

    const std::map<quint64, QByteArray> &waiting() const { return m_waiting; }
    qsizetype damagedLines() const { return m_damagedLines; }
    QString path() const { return m_journal.path(); }

private:
    Failure cannotWrite(const Failure &journalFailure) const;

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    Journal m_journal;
    std::map<quint64, QByteArray> m_waiting;
    quint64 m_nextId = 1;
    qsizetype m_damagedLines = 0;
};
