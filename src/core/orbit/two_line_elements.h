#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One two-line element set as published: the mean elements at its epoch, in
// the units of the lines themselves.
struct ElementSet
{
    QString name;            // the name line's, empty when there was none
    int catalogueNumber = 0;
    double epoch = 0;        // UTC, seconds since 1970-01-01
    double inclination = 0;  // degrees
    double ascendingNode = 0;   // right ascension, degrees
    double eccentricity = 0;
    double argumentOfPerigee = 0;   // degrees
    double meanAnomaly = 0;  // degrees
    double meanMotion = 0;   // revolutions per day
    double bstar = 0;        // drag term, per earth radius
    int line = 0;            // of the first line in its file
    QByteArray line1;        // the two lines as read, kept to pass them on
    QByteArray line2;
};

// A line of an element file that was left out, and why; line 0 for the file
// as a whole.
struct ElementsProblem
{
    int line = 0;
    QString reason;
};

// The sets of one satellite an element file holds, in epoch order, and what
// was left out. A bad set is skipped alone: the rest of the file applies.
struct ElementsReading
{
    QString path;
    QList<ElementSet> sets;
    QList<ElementsProblem> problems;

    // "FILE:LINE: reason" for each problem, FILE in native separators.
    QStringList problemTexts() const;
};

// Reads the bytes of an element file, `path` naming it in the problems.
// Sets come in two lines, each closed by its checksum, after an optional
// name line; lines starting with '#' are comments. With `catalogueNumber`
// only that satellite's sets are kept and the others pass unremarked (the
// usual files hold many); without it the file must hold one satellite only.
// A set whose epoch is later than `now` (UTC seconds since 1970), and a set
// SGP4 cannot start from (a deep-space orbit, elements out of range), is
// left out with its reason.
ElementsReading ParseElementSets(QByteArrayView text, const QString &path, std::optional<int> catalogueNumber,
                                 double now);
// The same for a file.
ElementsReading ReadElementsFile(const QString &path, std::optional<int> catalogueNumber, double now);

// The checksum a line of a set must end with: its digits added, a minus sign
// counting one, modulo 10, over the 68 columns before it.
int ElementLineChecksum(QByteArrayView line);

// "2026-12-15 02:04:33 UTC": an instant of the orbit, `utc` seconds since
// 1970, to the second, as the messages name it.
QString UtcText(double utc);
