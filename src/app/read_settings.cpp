/*
 * Applies conf.ini from the program directory to the window context. A setting changes its value
 * only when the file gives it.
 */
#include "read_settings.h"

#include "settings_file.h"
#include "window_context.h"

#include <QDir>
#include <QPushButton>

void ReadSettings(WindowContext &context, const QString &programDir)
{
    const SettingsValues values = ReadSettingsFile(QDir(programDir).filePath(QStringLiteral("conf.ini")));
    if (values.imagePath)
        context.ImagePath = *values.imagePath;
    if (values.showSnapshotButton)
        context.Command1->setVisible(*values.showSnapshotButton);
}
