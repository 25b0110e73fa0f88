/*
 * Parses conf.ini text into SettingsValues. ParseSettings decodes the bytes with the local 8-bit
 * codec, cuts them at every CR or LF and hands each piece to applyLine. applyLine skips empty
 * lines, lines starting with '#' and lines without '=', splits at the first '=', upper-cases the
 * key and stores the blank-trimmed value in the matching optional. Unknown keys are ignored, and a
 * later line with the same key overwrites an earlier one. ReadSettingsFile returns empty values
 * when the file cannot be opened.
 */
#include "settings_file.h"

#include <QFile>

namespace {
// Only blanks are trimmed: a tab ahead of a key makes it another key.
QString trimBlanks(const QString &text)
{
    // "  a b  " gives "a b": inner blanks stay, and tabs are kept at both ends.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

void applyLine(SettingsValues &values, const QString &line, PathCase pathCase)
{
    // A '#' after leading blanks makes no comment: such a line goes on to key matching, which its
    // key fails.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return;
    // Only the key is upper-cased, so "image_path" matches. Values keep their case except
    // IMAGE_PATH under PathCase::Upper and SCREENSHOT's comparison.
    const QString key = trimBlanks(line.left(equals)).toUpper();
    const QString value = trimBlanks(line.mid(equals + 1));
    if (key == QLatin1String("IMAGE_PATH"))
        values.imagePath = pathCase == PathCase::Upper ? value.toUpper() : value;
    else if (key == QLatin1String("SCREENSHOT"))
        values.showSnapshotButton = value.toUpper() == QLatin1String("YES");
    else if (key == QLatin1String("NORAD"))
        values.norad = value;
    else if (key == QLatin1String("CALLSIGN"))
        values.callsign = value;
    else if (key == QLatin1String("LOCATION"))
        values.location = value;
    else if (key == QLatin1String("SUBMIT_URL"))
        values.submitUrl = value;
    else if (key == QLatin1String("SOURCE"))
        values.source = value;
    else if (key == QLatin1String("LEDGER_DAYS"))
        values.ledgerDays = value;
    else if (key == QLatin1String("MQTT_PASSWORD"))
        values.mqttPassword = value;
    else if (key == QLatin1String("MQTT_CAFILE"))
        values.mqttCaFile = value;
    else if (key == QLatin1String("ARCHIVE"))
        values.archive = value;
    else if (key == QLatin1String("TLE"))
        values.tle = value;
    else if (key == QLatin1String("ALTITUDE"))
        values.altitude = value;
    else if (key == QLatin1String("MIN_ELEVATION"))
        values.minElevation = value;
}
}

SettingsValues ParseSettings(const QByteArray &bytes, PathCase pathCase)
{
    SettingsValues values;
    // Every editor here ends lines with a line feed alone; a carriage return
    // ends one too. The empty piece between CR and LF is skipped like any
    // empty line.
    const QString text = QString::fromLocal8Bit(bytes);
    qsizetype start = 0;
    // i runs one past the end so the last line is applied even without a final line break.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) {
            applyLine(values, text.mid(start, i - start), pathCase);
            start = i + 1;
        }
    }
    return values;
}

SettingsValues ReadSettingsFile(const QString &path, PathCase pathCase)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SettingsValues();
    return ParseSettings(file.readAll(), pathCase);
}
