// quendar-decoder: the window program.
#include "command_line.h"
#include "form1.h"
#include "satellite_picture.h"

#include "quendar_version.h"
#include "session/decode_session.h"

#include <QApplication>
#include <QTimer>

namespace {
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
    const std::optional<WindowCommandLine> commandLine = ParseWindowCommandLine(argumentList(argc, argv), &exitCode);
    if (!commandLine)
        return exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendar-decoder"));
    QApplication::setApplicationVersion(QStringLiteral(QUENDAR_VERSION));
    QApplication::setWindowIcon(SatelliteIcon());
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quendar.Decoder"));

    DecodeSession session;
    Form1 window(session, QCoreApplication::applicationDirPath());
    window.setCommandLineLogs(commandLine->logs);
    window.showCentred();
    QTimer::singleShot(0, &window, &Form1::loadCommandLineLogs);
    return app.exec();
}
