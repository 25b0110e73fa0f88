#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>

// What quendar-decode (the program the test is built against) lists for a
// log: one JSON line per beacon.
inline QByteArrayList DecodeListing(const QString &log)
{
    QProcess process;
    process.start(QStringLiteral(QUENDAR_DECODE), {log});
    process.waitForFinished(60000);
    QByteArrayList lines = process.readAllStandardOutput().split('\n');
    lines.removeLast();
    return lines;
}
