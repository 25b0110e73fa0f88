#pragma once

#include <QString>

// Where conf.ini is read from: beside the program when there is one there
// (a portable install), otherwise in the user's configuration directory
// ($XDG_CONFIG_HOME/quendar/conf.ini, by default ~/.config/quendar/conf.ini),
// since a program installed under /usr/bin has a directory the user cannot
// edit.
QString SettingsFilePath(const QString &programDir);
// The same rule for another of the program's files, limits.ini.
QString ConfigFilePath(const QString &programDir, const QString &fileName);
