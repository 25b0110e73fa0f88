#include "form1.h"

#include "archive/archive_address.h"
#include "settings/picture_directory.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"

#include <QPushButton>

// conf.ini is read once at start-up: it may replace the picture directory and
// show or hide the snapshot button, and it offers the station that submits.
// Without the file nothing changes.
void Form1::ReadSettings(const QString &programDir)
{
    m_confIni = ReadSettingsFile(SettingsFilePath(programDir));
    const SettingsValues &values = m_confIni;
    if (values.imagePath) {
        ImagePath = ExpandHome(*values.imagePath);
        m_makeImagePath = false;
    }
    if (values.showSnapshotButton)
        Command1->setVisible(*values.showSnapshotButton);
    readLimits(programDir);
    m_archive = DefaultArchive(values.archive ? ExpandHome(*values.archive) : QString());
}
