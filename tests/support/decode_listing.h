#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>

// What quendar-decode (the program the test is built against) lists for
// these arguments (logs and options): one JSON line per beacon.
inline QByteArrayList DecodeListing(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUENDAR_DECODE), arguments);
    process.waitForFinished(60000);
    QByteArrayList lines = process.readAllStandardOutput().split('\n');
    lines.removeLast();
    return lines;
}

inline QByteArrayList DecodeListing(const QString &log)
{
    return DecodeListing(QStringList{log});
}
