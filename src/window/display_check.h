#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Whether the window would have no display to open on. The toolkit aborts
// (with a hint to reinstall) when its X11 or Wayland plug-in finds none, so
// this is asked before the application object is made. A platform or a
// display named on the command line or in QT_QPA_PLATFORM is the user's
// choice and is left to the toolkit.
bool DisplayMissing(const QStringList &arguments, const QProcessEnvironment &environment);

// What the program says then, on standard error.
QString DisplayMissingText();
