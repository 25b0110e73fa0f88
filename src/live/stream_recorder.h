#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// Keeps what a live stream brought in one log per UTC day,
// DIR/quendar-YYYY-MM-DD.kss, appended to and never truncated. Each write
// goes to the system at once: a frame written is a frame kept, whatever
// becomes of the program after it.
class StreamRecorder
{
public:
    explicit StreamRecorder(const QString &directory) : m_directory(directory) {}

    // Opens the log of the day of `msecsSinceEpoch`; false when it cannot be
    // written, with the reason in errorString().
    bool open(qint64 msecsSinceEpoch);
    // Appends whole frames that arrived at `msecsSinceEpoch`, in the log of
    // that day. False when they could not be written.
    bool write(QByteArrayView frames, qint64 msecsSinceEpoch);

    // The log being written, empty before open().
    QString currentPath() const { return m_file.fileName(); }
    QString errorString() const { return m_error; }

    // "DIR/quendar-2024-06-21.kss".
    static QString logPath(const QString &directory, qint64 msecsSinceEpoch);

private:
    QString m_directory;
    QFile m_file;
    qint64 m_day = -1;   // days since 1970 of the open log
    QString m_error;
};
