#pragma once

#include "channel_limits.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// A line of the limits file that was left out, and why; line 0 for the file
// as a whole.
struct LimitsProblem
{
    int line = 0;
    QString reason;
};

// What a limits file sets, and the lines it set nothing by. A bad line is
// skipped alone: the program goes on with the rest, never with a value it
// could only guess.
struct LimitsReading
{
    QString path;
    LimitSet limits;
    QList<LimitsProblem> problems;

    // "FILE:LINE: reason" for each problem, FILE in native separators.
    QStringList problemTexts() const;
};

// Reads the bytes of a limits file, `path` naming it in the problems. A
// section per channel named by its caption as the window shows it (letter
// case aside); keys red_low, yellow_low, yellow_high, red_high and
// hysteresis, numbers written with a decimal point whatever the locale; in
// the mode's section "3 = nominal" names a value. Lines starting with ';' or
// '#' are comments.
LimitsReading ParseLimits(QByteArrayView text, const QString &path);
// The same for a file; a missing file sets nothing and says nothing.
LimitsReading ReadLimitsFile(const QString &path);

// Where limits.ini is read from, as conf.ini: beside the program when there
// is one there, otherwise in the user's configuration directory.
QString LimitsFilePath(const QString &programDir);
