// quendar-decode: decodes KISS logs of the QUENDAR beacon for scripts, and
// keeps the archive. It starts without the libraries of the network and of
// serial ports: a command line that asks for the station's work (live
// reception, submission) or for --help, or one it does not know, goes on in
// quendar-decode-station, which answers it whole.
#include "batch_decode.h"
#include "batch_request.h"
#include "exit_status.h"

#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "settings/station_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// The station program: beside this one in a build or a portable install,
// in the package's own folder once installed.
QString stationProgram()
{
    const QString own = QCoreApplication::applicationDirPath();
    const QString beside = own + QStringLiteral("/quendar-decode-station");
    if (QFileInfo::exists(beside))
        return beside;
    return QFileInfo(own + QStringLiteral("/" QUENDAR_STATION_FROM_BIN "/quendar-decode-station")).absoluteFilePath();
}

// Replaces this process, the same arguments given: only a failure returns.
int runStationProgram(char *argv[])
{
    const QByteArray program = QFile::encodeName(stationProgram());
    std::fflush(stdout);
    execv(program.constData(), argv);
    std::fprintf(stderr, "quendar-decode: %s cannot be started: %s\n", program.constData(), std::strerror(errno));
    return ExitNoStation;   // as a shell says of a command it cannot run
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName);

    QCommandLineParser parser;
    AddListingOptions(parser);
    AddBeaconSourceOption(parser);
    AddArchiveOptions(parser);
    AddOrbitOptions(parser);
    if (!parser.parse(app.arguments()))
        return runStationProgram(argv);

    const QString settingsPath = SettingsFilePath(ProgramDirectory());
    const Result<std::optional<BeaconSource>> source = ReadBeaconSourceOption(parser, settingsPath);
    if (!source)
        return UsageError(FailureText(source.failure()));
    const Result<BatchRequest> request = ReadBatchRequest(parser, *source, ReadSettingsFile(settingsPath));
    if (!request)
        return UsageError(FailureText(request.failure()));
    return RunLogsOrArchive(*request);
}
