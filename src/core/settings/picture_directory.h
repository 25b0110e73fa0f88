#pragma once

#include <QString>

// Where the snapshot S saves its pictures: a prefix that the file name is
// joined to directly.
struct PictureDirectory
{
    QString prefix;              // native separators, ending with one
    bool makeIfMissing = false;  // the user's picture folder, which a new user may not have yet
};

// The picture directory without IMAGE_PATH: the program's directory for a
// program kept in a folder of its own that the user can write (a portable
// copy); the user's picture folder (~/Pictures, or what the XDG user
// directories name) for an installed program, `bin/` beside
// `share/applications/<app id>.desktop`, whoever runs it, and for a program
// directory that cannot be written.
PictureDirectory DefaultPictureDirectory(const QString &programDir);

// IMAGE_PATH as conf.ini gives it, a leading "~/" standing for the home folder.
QString ExpandHome(const QString &imagePath);
