#include "form1.h"

#include "settings/picture_directory.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"

#include <QPushButton>

// conf.ini is read once at start-up: it may replace the picture directory and
// show or hide the snapshot button. Without the file nothing changes.
void Form1::ReadSettings(const QString &programDir)
{
    const SettingsValues values = ReadSettingsFile(SettingsFilePath(programDir));
    if (values.imagePath) {
        ImagePath = ExpandHome(*values.imagePath);
        m_makeImagePath = false;
    }
    if (values.showSnapshotButton)
        Command1->setVisible(*values.showSnapshotButton);
}
