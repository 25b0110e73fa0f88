#include "export_file.h"

#include "journal/save_whole.h"

#include <QDir>
#include <QFileInfo>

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
