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

// quendar-decode run to its end: its exit status (-1 when it did not finish
// in `timeoutMs` or crashed), standard output and standard error.
struct DecodeRun
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};
inline DecodeRun RunDecode(const QStringList &arguments, int timeoutMs = 300000)
{
    QProcess process;
    process.start(QStringLiteral(QUENDAR_DECODE), arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, "did not finish"};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
