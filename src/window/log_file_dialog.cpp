/*
 * Gives Open Kissfile its log paths in one of two ways: a preset answer that returns the command
 * line's paths on every call, or Qt's own file dialog with multiple selection and log filters. A
 * dialog choice whose names would overflow the classic buffer is refused.
 */
#include "log_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

namespace {
const QString LogFilter = QStringLiteral("Log Files (*.kss)");
const QString TextFilter = QStringLiteral("Text Files (*.txt)");
// Read by their content, like any log: the pattern only narrows the listing.
const QString ExportFilter = QStringLiteral("SatNOGS DB Exports (*.csv)");
const QString AllFilter = QStringLiteral("All Files (*.*)");
}

bool FitsFileNameRoom(const QStringList &paths)
{
    if (paths.size() == 1)
        return paths.first().size() <= FileNameRoom;
    // Several files count as the native directory, then a separator and a name for each. For
    // example, "/home/a" with "x.kss" and "y.kss" gives 7 + 6 + 6 = 19.
    qsizetype length = QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath()).size();
    for (const QString &path : paths)
        length += 1 + QFileInfo(path).fileName().size();
    return length <= FileNameRoom;
}

LogFileChoice PresetLogFileDialog::choose(QWidget *)
{
    return {LogFileChoice::Chosen, m_paths};
}

LogFileChoice QtLogFileDialog::choose(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Our own dialog on every desktop, so that "All Files" can mean all.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({LogFilter, TextFilter, ExportFilter, AllFilter});
    dialog.selectNameFilter(LogFilter);
    // "*.*" would leave out names without a dot.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        if (filter != AllFilter)
            return;
        // The inner model exists only because the dialog is not native.
        if (auto *model = dialog.findChild<QFileSystemModel *>())
            model->setNameFilters({QStringLiteral("*")});
    });
    if (dialog.exec() != QDialog::Accepted)
        return {LogFileChoice::Cancelled, {}};
    const QStringList paths = dialog.selectedFiles();
    // Too long a choice returns no paths.
    if (!FitsFileNameRoom(paths))
        return {LogFileChoice::TooManyFiles, {}};
    return {LogFileChoice::Chosen, paths};
}
