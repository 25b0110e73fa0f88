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

// QFileInfo's == takes any two missing files for the same one, and the log
// named last may be missing: it is the one that could not be opened.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.absoluteFilePath() == second.absoluteFilePath())
        return true;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::CaseSensitivity letterCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity letterCase = Qt::CaseSensitive;
#endif
    return first.exists() && second.exists()
           && first.canonicalFilePath().compare(second.canonicalFilePath(), letterCase) == 0;
}

ExportOutcome saveExport(const QString &logPath, const QString &extension,
                         const std::function<bool(QIODevice &)> &write)
{
    if (logPath.isEmpty())
        return {ExportOutcome::NoInputFile, QStringLiteral("no input file")};
    const QString path = ExportPath(logPath, extension);
    const QString nativePath = QDir::toNativeSeparators(path);
    // A log already named like its export (pass.csv) would be lost to it.
    if (sameFile(path, logPath))
        return failed(nativePath, QStringLiteral("it is the log being exported"));

    if (const QString reason = SaveWhole(path, write); !reason.isEmpty())
        return failed(nativePath, reason);
    return {ExportOutcome::Written, nativePath + QLatin1String(" has been written")};
}
}

ExportOutcome SaveCsvFile(const QString &currentLogPath, const BeaconStore &store)
{
    return saveExport(currentLogPath, QStringLiteral(".csv"),
                      [&](QIODevice &out) { return WriteCsv(out, store); });
}

ExportOutcome SaveTlmReport(const QString &currentLogPath, const BeaconStore &store,
                            const ChannelRowTexts &rows)
{
    return saveExport(currentLogPath, QStringLiteral(".tlm"),
                      [&](QIODevice &out) { return WriteTlmReport(out, store, rows); });
}
