// quendar-decode: decodes KISS logs of the QUENDAR beacon for scripts. It
// links the core alone, so that it starts without the libraries of the
// network, serial ports and databases; a command line that asks for more
// (live reception, submission, the archive, --help, a mistake) goes on in
// quendar-decode-station, which answers it whole.
#include "batch_decode.h"
#include "exit_status.h"

#include "session/decode_session.h"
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
    const ListingOptions options;
    options.addTo(parser);
    AddBeaconSourceOption(parser);
    if (!parser.parse(app.arguments()) || parser.positionalArguments().isEmpty())
        return runStationProgram(argv);

    const Result<std::optional<BeaconSource>> source =
        ReadBeaconSourceOption(parser, SettingsFilePath(ProgramDirectory()));
    if (!source)
        return UsageError(FailureText(source.failure()));
    ExportRequest exports;
    if (const std::optional<int> status = ReadListingRequest(parser, options, exports))
        return *status;
    const QStringList logs = parser.positionalArguments();
    DecodeSession session;
    session.setBeaconSource(*source);
    const bool allRead = DecodeLogs(session, logs);
    return PrintDecoded(session, allRead, logs, exports, parser, options);
}
