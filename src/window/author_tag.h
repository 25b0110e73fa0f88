#pragma once

#include <QString>

// Who made the program, in the main window's caption and the About box.
inline const QString AuthorTag = QStringLiteral("QGS");
