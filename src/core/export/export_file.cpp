#include "export_file.h"

#include "csv_writer.h"
#include "export_path.h"
#include "save_whole.h"
#include "tlm_report.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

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

namespace {
ExportOutcome saveExport(const QString &logPath, const QStringList &logsOfLoad, const QString &extension,
                         const std::function<bool(QIODevice &)> &write)
{
    if (logPath.isEmpty())
        return {ExportOutcome::NoInputFile, QStringLiteral("no input file")};
    const QString path = ExportPath(logPath, extension);
    const QString nativePath = QDir::toNativeSeparators(path);
    // A log named like its export (pass.csv beside pass.kss) would be lost to it.
    if (IsLogOfLoad(path, logsOfLoad + QStringList{logPath}))
        return failed(nativePath, LogOfLoadReason);

    if (const QString reason = SaveWhole(path, write); !reason.isEmpty())
        return failed(nativePath, reason);
    return {ExportOutcome::Written, nativePath + QLatin1String(" has been written")};
}
}

ExportOutcome SaveCsvFile(const QString &currentLogPath, const QStringList &logsOfLoad, const BeaconStore &store)
{
    return saveExport(currentLogPath, logsOfLoad, QStringLiteral(".csv"),
                      [&](QIODevice &out) { return WriteCsv(out, store); });
}

ExportOutcome SaveTlmReport(const QString &currentLogPath, const QStringList &logsOfLoad,
                            const BeaconStore &store, const ChannelRowTexts &rows)
{
    return saveExport(currentLogPath, logsOfLoad, QStringLiteral(".tlm"),
                      [&](QIODevice &out) { return WriteTlmReport(out, store, rows); });
}
