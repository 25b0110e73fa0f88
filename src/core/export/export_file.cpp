#include "export_file.h"

#include "export_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {
Failure failed(const QString &nativePath, const QString &reason)
{
    return Failure{{}, reason, nativePath};
}

// A log may be missing: the window names exports after the log it tried
// last, also one that could not be opened. QFileInfo's == takes any two
// missing files for the same one, so missing files compare by their cleaned
// absolute paths, existing ones by their targets.
QString resolvedPath(const QFileInfo &file)
{
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}
}

QString ExportPath(const QString &logPath, const QString &extension)
{
    if (logPath.isEmpty())
        return QString();
    // A path may come with either separator where the platform has two.
    const qsizetype nameStart =
        std::max(logPath.lastIndexOf(QLatin1Char('/')), logPath.lastIndexOf(QDir::separator())) + 1;
    const qsizetype dot = logPath.lastIndexOf(QLatin1Char('.'));
    const qsizetype stem = dot >= nameStart ? dot : logPath.size();
    return logPath.left(stem) + extension;
}

bool IsLogOfLoad(const QString &path, const QStringList &logs)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::CaseSensitivity letterCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity letterCase = Qt::CaseSensitive;
#endif
    const QString target = resolvedPath(QFileInfo(path));
    for (const QString &log : logs) {
        if (resolvedPath(QFileInfo(log)).compare(target, letterCase) == 0)
            return true;
    }
    return false;
}

namespace {
// A file of hundreds of megabytes goes to the disk while it is being written,
// a few megabytes behind the writer: commit() then waits for the last few
// only, not for all of it after the last byte. The disk's work is only asked
// for early; commit() still waits for it and says what failed.
class WriteBehindFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = QSaveFile::writeData(data, size);
#ifdef Q_OS_LINUX
        if (written > 0 && (m_written += written) - m_sent >= Step) {
            sync_file_range(int(handle()), m_sent, m_written - m_sent, SYNC_FILE_RANGE_WRITE);
            m_sent = m_written;
        }
#endif
        return written;
    }

private:
    static constexpr qint64 Step = qint64(8) << 20;
    qint64 m_written = 0;
    qint64 m_sent = 0;   // bytes the disk was asked to take
};
}

// The writers gather their bytes in blocks of their own and hand each block
// over whole, so the file is unbuffered: a buffered QSaveFile writes only in
// commit(), which can then report success for a file cut short by a full disk.
Result<> SaveWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    WriteBehindFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure{{}, file.errorString(), path};
    if (!write(file)) {
        // The first failed write set the reason; a writer that failed without
        // writing could not make its content.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("the content could not be made");
        file.cancelWriting();
        return Failure{{}, reason, path};
    }
    if (!file.commit())
        return Failure{{}, file.errorString(), path};
    return Done();
}

Result<> SaveWhole(const QString &path, const QByteArray &bytes)
{
    return SaveWhole(path, [&bytes](QIODevice &out) { return WriteAll(out, bytes.constData(), bytes.size()); });
}

Result<QString> SaveExport(const ExportFormat &format, const QString &currentLogPath, const QStringList &logsOfLoad,
                         const ExportInput &input)
{
    if (currentLogPath.isEmpty())
        return Failure{QStringLiteral("no input file"), {}, {}};
    const QString path = ExportPath(currentLogPath, QLatin1String(format.extension));
    const QString nativePath = QDir::toNativeSeparators(path);
    // A log named like its export (pass.csv beside pass.kss) would be lost to it.
    if (IsLogOfLoad(path, logsOfLoad + QStringList{currentLogPath}))
        return failed(nativePath, LogOfLoadReason);

    if (const Result<> saved = SaveWhole(path, [&](QIODevice &out) { return format.write(out, input); }); !saved)
        return failed(nativePath, FailureText(saved.failure()));
    return nativePath;
}

QString ExportStatusText(const Result<QString> &saved)
{
    if (saved)
        return *saved + QLatin1String(" has been written");
    const Failure &failure = saved.failure();
    if (failure.path.isEmpty())
        return FailureText(failure);
    return failure.path + QLatin1String(" could not be written: ") + failure.reason;
}
