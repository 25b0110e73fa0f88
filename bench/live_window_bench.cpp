// The window receiving live while a KISS server in this process sends frames
// at a steady rate: what the paced refreshes cost each second, the longest
// one, and how late a 10 ms timer of the window's event loop runs meanwhile.
// Usage: live_window_bench [SECONDS [FRAMES_PER_SECOND [PRELOADED_BEACONS]]];
// prints a table and one line of JSON.
#include "live_frames.h"
#include "decode_bytes.h"
#include "bench_stats.h"

#include "beacon_view.h"
#include "form1.h"
#include "kiss_tcp_source.h"
#include "session/decode_session.h"

#include <QApplication>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {
// Processor time of the whole process so far: decoding, refreshes, replots
// and paints, and the sending server, which costs little.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}


// How often and how long the window refreshed for new beacons: from the
// start of the timer event in which the reception calls for a refresh to the
// end of the window's refresh. The window's own handler is connected first,
// so a handler connected here runs when it is done; no other event runs in
// between, so the last timer event begun is the one that called.
class RefreshClock : public QObject
{
public:
    explicit RefreshClock(const LiveReception &live)
    {
        QCoreApplication::instance()->installEventFilter(this);
        m_clock.start();
        connect(&live, &LiveReception::refreshDue, this, [this] {
            ++count;
            nsecs += m_clock.nsecsElapsed() - m_timerEventStart;
        });
    }

    int count = 0;
    qint64 nsecs = 0;
    int shown = 0;   // refreshes the view reported

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            m_timerEventStart = m_clock.nsecsElapsed();
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_timerEventStart = 0;
};

QByteArray preloadLog(int beacons)
{
    QByteArray log = QByteArray::fromHex("C0 00") + "2024-06-21 12:00:00" + '\xC0';
    for (int i = 0; i < beacons; ++i)
        log += LiveBeacon(i);
    return log;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.size() > 1 ? args[1].toInt() : 10;
    const int rate = args.size() > 2 ? args[2].toInt() : 1000;
    const int preloaded = args.size() > 3 ? args[3].toInt() : 0;

    QTemporaryDir programDir;
    DecodeSession session;
    Form1 window(session, programDir.path());
    window.showCentred();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (preloaded > 0) {
        const QByteArray log = preloadLog(preloaded);
        DecodeKissBytes(session, log);
        window.findChild<BeaconView *>()->refreshAfterLog();
    }

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    LiveRun::Parts parts;
    parts.source = std::make_unique<KissTcpSource>(KissTcpAddress{QStringLiteral("127.0.0.1"), server.serverPort()});
    window.startLiveReception(std::make_unique<LiveRun>(session, std::move(parts)));
    RefreshClock stats(*window.liveReception());
    QObject::connect(window.findChild<BeaconView *>(), &BeaconView::refreshed, &stats, [&stats] { ++stats.shown; });
    while (!server.hasPendingConnections())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QTcpSocket *socket = server.nextPendingConnection();

    // Every 10 ms the frames due by then.
    const int total = seconds * rate;
    int sent = 0;
    QElapsedTimer clock;
    QTimer sender;
    sender.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        const int due = std::min(total, int(clock.elapsed() * rate / 1000));
        QByteArray frames;
        for (; sent < due; ++sent)
            frames += LiveBeacon(sent);
        socket->write(frames);
    });
    // What the user would feel: how late a 10 ms tick comes.
    QList<double> lateMs;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick > 0)
            lateMs << std::max(0.0, double(now - lastTick) / 1e6 - 10);
        lastTick = now;
    });

    const double cpuStart = cpuMs();
    clock.start();
    sender.start(10);
    ticker.start(10);
    const int wanted = preloaded + total;
    const QScrollBar *navigator = window.findChild<QScrollBar *>(QStringLiteral("HScroll1"));
    while (session.beacons().BeaconCount() < wanted || navigator->maximum() < wanted) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > qint64(seconds) * 1000 + 30000)
            break;
    }
    const double wallS = double(clock.nsecsElapsed()) / 1e9;
    const double cpuMsPerS = (cpuMs() - cpuStart) / wallS;
    if (stats.shown != stats.count) {
        std::fprintf(stderr, "live_window_bench: %d refreshes called for, %d shown\n", stats.count, stats.shown);
        return 1;
    }
    const double refreshMsPerS = double(stats.nsecs) / 1e6 / wallS;
    const double meanRefreshMs = stats.count ? double(stats.nsecs) / 1e6 / stats.count : 0;
    std::sort(lateMs.begin(), lateMs.end());
    const double lateP99 = lateMs.isEmpty() ? 0 : lateMs[qsizetype(0.99 * double(lateMs.size() - 1))];
    const double lateMax = lateMs.isEmpty() ? 0 : lateMs.last();

    std::printf("%d frames at %d/s over %d beacons: %d shown in %.2f s\n", total, rate, preloaded,
                session.beacons().BeaconCount() - preloaded, wallS);
    std::printf("refreshes          %d, %.2f per second, %.2f ms each, %.1f ms per second\n", stats.count,
                stats.count / wallS, meanRefreshMs, refreshMsPerS);
    std::printf("processor time     %.1f ms per second\n", cpuMsPerS);
    std::printf("10 ms tick late    p99 %.2f ms, max %.2f ms\n", lateP99, lateMax);
    std::printf("JSON {\"frames\":%d,\"rate\":%d,\"preloaded\":%d,\"shown\":%d,\"wall_s\":%.3f,\"refreshes\":%d,"
                "\"refresh_ms\":%.3f,\"refresh_ms_per_s\":%.2f,\"cpu_ms_per_s\":%.1f,\"tick_late_p99_ms\":%.2f,\"tick_late_max_ms\":%.2f}\n",
                total, rate, preloaded, session.beacons().BeaconCount() - preloaded, wallS, stats.count, meanRefreshMs,
                refreshMsPerS, cpuMsPerS, lateP99, lateMax);
    return session.beacons().BeaconCount() == wanted ? 0 : 1;
}
