// quendar-decoder: the window program.
#include "form1.h"
#include "satellite_picture.h"

#include "quendar_version.h"
#include "session/decode_session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendar-decoder"));
    QApplication::setApplicationVersion(QStringLiteral(QUENDAR_VERSION));
    QApplication::setWindowIcon(SatelliteIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Decodes and shows the telemetry beacons of QUENDAR KISS logs."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("KISS log files to load at start."),
                                 QStringLiteral("[LOG...]"));
    parser.process(app);

    QStringList logs;
    for (const QString &path : parser.positionalArguments())
        logs.append(QFileInfo(path).absoluteFilePath());

    DecodeSession session;
    Form1 window(session, QCoreApplication::applicationDirPath());
    window.setCommandLineLogs(logs);
    window.showCentred();
    QTimer::singleShot(0, &window, &Form1::loadCommandLineLogs);
    return app.exec();
}
