#include "stream_recorder.h"

#include "beacon/time_stamp.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qint64 MsecsPerDay = 86400000;
}

QString StreamRecorder::logPath(const QString &directory, qint64 msecsSinceEpoch)
{
    const QString day = QString::fromLatin1(UtcStampText(msecsSinceEpoch).left(10));
    return QDir(directory).filePath(QLatin1String("quendar-") + day + QLatin1String(".kss"));
}

bool StreamRecorder::open(qint64 msecsSinceEpoch)
{
    const QString path = logPath(m_directory, msecsSinceEpoch);
    if (!QFileInfo(m_directory).isDir()) {
        m_error = QDir::toNativeSeparators(m_directory) + QLatin1String(" is not a directory");
        return false;
    }
    m_file.close();
    m_file.setFileName(path);
    // Unbuffered: each write is one call to the system.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = QDir::toNativeSeparators(path) + QLatin1String(" cannot be written: ") + m_file.errorString();
        m_day = -1;
        return false;
    }
    m_day = msecsSinceEpoch / MsecsPerDay;
    return true;
}

bool StreamRecorder::write(QByteArrayView frames, qint64 msecsSinceEpoch)
{
    if (msecsSinceEpoch / MsecsPerDay != m_day && !open(msecsSinceEpoch))
        return false;
    if (m_file.write(frames.data(), frames.size()) != frames.size()) {
        m_error = QDir::toNativeSeparators(m_file.fileName()) + QLatin1String(" cannot be written: ")
                  + m_file.errorString();
        return false;
    }
    return true;
}
