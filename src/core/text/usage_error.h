#pragma once

#include <QString>
#include <QStringList>

// What a program says when its command line asks for nothing it can do: the
// reason, then one line on where to read on, so that the reason stays on the
// screen. Where conf.ini can mend it, that line names the keys to set and the
// file that takes them. Both lines end in a line feed.
//
//   quendar-decode: --submit needs the station: --callsign is missing (...)
//   Try 'quendar-decode --help', or set CALLSIGN in ~/.config/quendar/conf.ini.
QString UsageErrorText(const QString &program, const QString &reason, const QStringList &settingsKeys = {},
                       const QString &settingsPath = {});

// The path as a user writes it: the home folder as "~".
QString PathFromHome(const QString &path);
