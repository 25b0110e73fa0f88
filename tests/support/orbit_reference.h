#pragma once

// Reference values from python3-sgp4 and python3-skyfield, through the
// script orbit_reference.py. The Debian python runs it: the modules are
// Debian's.
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

#include <optional>

namespace OrbitReference {
inline QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// The script's answer for `mode` given `request`, or nothing with `error`
// set when the script or its modules are missing.
inline std::optional<QJsonDocument> Ask(const QString &script, const QString &mode, const QJsonDocument &request,
                                        QString *error)
{
    QProcess process;
    process.start(Python(), {script, mode});
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("python3 does not start");
        return std::nullopt;
    }
    process.write(request.toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    process.waitForFinished(300000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return std::nullopt;
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}
}
