// quendar-decoder: the window program.
#include "command_line.h"
#include "form1.h"
#include "satellite_picture.h"
#include "window_exit_status.h"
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

    // A recording that cannot be written ends the program before it connects.
    std::unique_ptr<StreamRecorder> recorder;
    if (!commandLine->recordDirectory.isEmpty()) {
        auto opened = StreamRecorder::openToday(commandLine->recordDirectory);
        if (!opened) {
            std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(opened.failure().reason));
            return ExitNotStarted;
        }
        recorder = std::move(opened.value());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendar-decoder"));
    QApplication::setApplicationVersion(QStringLiteral(QUENDAR_VERSION));
    QApplication::setWindowIcon(SatelliteIcon());
    UseLayoutFaceThroughout();
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quendar.Decoder"));

    // Nor does a spool that cannot be had; the sender needs the application.
    std::unique_ptr<LiveSubmission> submission;
    if (commandLine->submit) {
        submission = std::make_unique<LiveSubmission>(*commandLine->submit, SubmitSpool::defaultDirectory(),
                                                      LiveReception::RefreshIntervalMs);
        if (const Result<> opened = submission->open(); !opened) {
            std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(opened.failure().reason));
            return ExitNotStarted;
        }
    }

    std::unique_ptr<MqttPublisher> publisher;
    if (commandLine->mqtt) {
        publisher = std::make_unique<MqttPublisher>(commandLine->mqtt->address, commandLine->mqtt->login,
                                                    MqttSpool::defaultDirectory());
        if (const Result<> opened = publisher->open(); !opened) {
            std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(opened.failure().reason));
            return 1;
        }
    }

    DecodeSession session;
    session.setBeaconSource(commandLine->source);
    Form1 window(session, QCoreApplication::applicationDirPath());
    window.setSourceGiven(commandLine->sourceGiven);
    window.setCommandLineLogs(commandLine->logs);
    window.showCentred();
    QTimer::singleShot(0, &window, [&window, &commandLine, &recorder, &submission, &publisher] {
        window.loadCommandLineLogs();
        if (commandLine->live)
            window.startLiveReception(MakeLiveSource(*commandLine->live), std::move(recorder), std::move(submission),
                                      std::move(publisher));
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
