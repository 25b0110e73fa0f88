#include "export_file.h"

#include "export_path.h"
#include "save_whole.h"

#include <QDir>
#include <QFileInfo>

namespace {
ExportOutcome failed(const QString &nativePath, const QString &reason)
{
    return {ExportOutcome::Failed, nativePath + QLatin1String(" could not be written: ") + reason};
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

ExportOutcome SaveExport(const ExportFormat &format, const QString &currentLogPath, const QStringList &logsOfLoad,
                         const ExportInput &input)
{
    if (currentLogPath.isEmpty())
        return {ExportOutcome::NoInputFile, QStringLiteral("no input file")};
    const QString path = ExportPath(currentLogPath, QLatin1String(format.extension));
    const QString nativePath = QDir::toNativeSeparators(path);
    // A log named like its export (pass.csv beside pass.kss) would be lost to it.
    if (IsLogOfLoad(path, logsOfLoad + QStringList{currentLogPath}))
        return failed(nativePath, LogOfLoadReason);

    if (const QString reason = SaveWhole(path, [&](QIODevice &out) { return format.write(out, input); });
        !reason.isEmpty())
        return failed(nativePath, reason);
    return {ExportOutcome::Written, nativePath + QLatin1String(" has been written")};
}
