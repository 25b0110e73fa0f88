// quendar-decoder: the window program.
#include "command_line.h"
#include "display_check.h"
#include "exit_status.h"
#include "form1.h"
#include "satellite_picture.h"
#include "window_look.h"

#include "quendar_version.h"
#include "session/decode_session.h"
#ifdef Q_OS_UNIX
#include "stop_signals.h"
#endif

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
// The program's folder before the application object, which would know it,
// exists: read through the link the system keeps to the running program.
QString programDirectory(const QString &argv0)
{
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.isEmpty() ? argv0 : self).absolutePath();
}

int notStarted(const Failure &failure)
{
    std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(FailureText(failure)));
    return ExitNotStarted;
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
}

int main(int argc, char *argv[])
{
    int exitCode = 0;
    const QStringList arguments = argumentList(argc, argv);
    const std::optional<WindowCommandLine> commandLine =
        ParseWindowCommandLine(arguments, programDirectory(arguments.value(0)), &exitCode);
    if (!commandLine)
        return exitCode;

    // A recording that cannot be written ends the program before it needs a
    // display.
    std::unique_ptr<StreamRecorder> recorder;
    if (commandLine->live) {
        Result<std::unique_ptr<StreamRecorder>> opened = LiveRun::openRecording(*commandLine->live);
        if (!opened)
            return notStarted(opened.failure());
        recorder = std::move(opened.value());
    }

    if (DisplayMissing(arguments, QProcessEnvironment::systemEnvironment())) {
        std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(DisplayMissingText()));
        return ExitNoDisplay;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendar-decoder"));
    QApplication::setApplicationVersion(QStringLiteral(QUENDAR_VERSION));
    QApplication::setWindowIcon(SatelliteIcon());
    UseLayoutFaceThroughout();
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quendar.Decoder"));

    DecodeSession session;
    session.setBeaconSource(commandLine->source);
    // Nor does a spool that cannot be had; the sender needs the application.
    std::unique_ptr<LiveRun> live;
    if (commandLine->live) {
        Result<std::unique_ptr<LiveRun>> opened =
            LiveRun::open(session, *commandLine->live, LiveReception::RefreshIntervalMs, std::move(recorder));
        if (!opened)
            return notStarted(opened.failure());
        live = std::move(opened.value());
    }
    Form1 window(session, QCoreApplication::applicationDirPath());
    window.setSourceGiven(commandLine->sourceGiven);
    window.setCommandLineLogs(commandLine->logs);
    window.showCentred();
    QTimer::singleShot(0, &window, [&window, &live] {
        window.loadCommandLineLogs();
        if (live)
            window.startLiveReception(std::move(live));
    });
#ifdef Q_OS_UNIX
    // SIGTERM (a logout, systemd, kill) and SIGINT end the program as Exit
    // does: reception stops, the recording is complete, what waits to be
    // submitted stays in the spool, and the exit status is 0.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, &QCoreApplication::quit);
#endif
    return app.exec();
}
