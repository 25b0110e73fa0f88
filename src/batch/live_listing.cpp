#include "live_listing.h"

#include "stop_signals.h"

#include "kiss_tcp_client.h"
#include "stream_recorder.h"

#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <memory>

namespace {
constexpr int ExitUnwritable = 1;

void say(const QString &message)
{
    std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(message));
}

// One line, written and flushed at once: a reader of the pipe sees each
// beacon as it comes.
void printBeacon(QByteArray &line, const BeaconStore &store, int slot)
{
    line.resize(0);
    AppendBeaconJson(line, store, slot);
    line += '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
}

int RunLiveListing(const KissTcpAddress &address, const QString &recordDirectory)
{
    std::unique_ptr<StreamRecorder> recorder;
    if (!recordDirectory.isEmpty()) {
        recorder = std::make_unique<StreamRecorder>(recordDirectory);
        if (!recorder->open(QDateTime::currentMSecsSinceEpoch())) {
            say(recorder->errorString());
            return ExitUnwritable;
        }
    }
#ifdef Q_OS_UNIX
    StopSignals stopSignals;
    if (!stopSignals.isValid())
        say(QStringLiteral("SIGINT and SIGTERM end the program without waiting for the frame in hand"));
#endif

    DecodeSession session;
    KissTcpClient client(session, address, recorder.get());
    QByteArray line;
    QObject::connect(&client, &KissTcpClient::beaconAdded, &client,
                     [&line, &session](int slot) { printBeacon(line, session.beacons(), slot); });
    QObject::connect(&client, &KissTcpClient::connectionFailed, &client, say);
    QObject::connect(&client, &KissTcpClient::recordingFailed, &client, say);
    QObject::connect(&client, &KissTcpClient::stateChanged, &client, [&client](KissTcpClient::State state) {
        if (state == KissTcpClient::State::Connected)
            say(QStringLiteral("connected to ") + client.address().text());
    });
#ifdef Q_OS_UNIX
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &client, [&client] {
        client.stop();
        QCoreApplication::quit();
    });
#endif

    client.start();
    QCoreApplication::exec();
    if (client.droppedFrames() > 0)
        say(QStringLiteral("frames longer than %2 bytes dropped: %1")
                .arg(client.droppedFrames())
                .arg(KissFrameCutter::MaxFrameLength));
    return 0;
}
