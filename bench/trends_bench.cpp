// The Trends window over a mission's year: 1 million beacons, 3 passes a
// day. Times the opening of the window until painted, then zoom and pan
// steps (wheel, keys, drags) with all eight channels shown, each until
// replotted, and the memory the window adds to the store.
// Usage: trends_bench [STEPS [OPENINGS]]; prints a table and one line of JSON.
//        trends_bench --write LOG DAYS: writes DAYS of the year's log and ends.
//        trends_bench --look LOG [BUTTON]: the program over LOG with Trends
//        open, every channel ticked, BUTTON ("Span24h", "LastPass"...) clicked,
//        for a look at it (a screenshot) until closed.
#include "bench_stats.h"
#include "decode_bytes.h"
#include "year_log.h"

#include "beacon_view.h"
#include "form1.h"
#include "session/decode_session.h"
#include "trend_plot.h"
#include "trends_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cstdio>
#include <memory>
#include <random>

namespace {
constexpr int PassesPerDay = 3;
constexpr int BeaconsPerPass = 913;   // 365 x 3 x 913: a million beacons

// Resident memory now, MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : 0;
}

// Runs the event loop until the plot has replotted, and returns the ms since `timer` started.
double untilReplotted(TrendPlot &plot, QElapsedTimer &timer)
{
    bool replotted = false;
    const auto connection = QObject::connect(&plot, &QCustomPlot::afterReplot, [&replotted] { replotted = true; });
    while (!replotted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(connection);
    return double(timer.nsecsElapsed()) / 1e6;
}

void send(QWidget &to, QEvent &&event)
{
    QApplication::sendEvent(&to, &event);
}

// One step of the user's: a wheel notch in or out, an arrow, a drag, and
// now and then Home, back to the whole year.
void step(TrendPlot &plot, int n, std::mt19937 &random)
{
    const QPointF at(double(60 + random() % quint32(plot.width() - 80)), double(plot.height() / 2));
    const auto wheel = [&](int delta) {
        send(plot, QWheelEvent(at, plot.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false));
    };
    switch (n % 8) {
    case 0: case 1: case 2: wheel(120); break;
    case 3: send(plot, QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier)); break;
    case 4: {
        send(plot, QMouseEvent(QEvent::MouseButtonPress, at, plot.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        const QPointF to = at + QPointF(-60, 0);
        send(plot, QMouseEvent(QEvent::MouseMove, to, plot.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
        send(plot, QMouseEvent(QEvent::MouseButtonRelease, to, plot.mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        break;
    }
    case 5: wheel(-120); break;
    case 6: send(plot, QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier)); break;
    default:
        if (n % 40 == 39)
            send(plot, QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
        else
            wheel(120);
    }
}
}

int look(QApplication &app, const QString &log, const QString &button)
{
    QTemporaryDir programDir;
    DecodeSession state;
    Form1 main(state, programDir.path());
    main.setCommandLineLogs({log});
    main.showCentred();
    main.loadCommandLineLogs();
    main.MenuViewTrends_Click();
    auto *trends = app.findChild<TrendsWindow *>();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TrendsWindow *>(top))
            trends = window;
    }
    auto *list = trends->findChild<QListWidget *>(QStringLiteral("TrendChannels"));
    for (int channel = 0; channel < list->count(); ++channel)
        list->item(channel)->setCheckState(Qt::Checked);
    if (!button.isEmpty()) {
        if (auto *clicked = trends->findChild<QPushButton *>(button))
            clicked->click();
    }
    trends->move(0, 0);
    return app.exec();
}

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--write") {
        QFile out(QString::fromLocal8Bit(argv[2]));
        const QByteArray log = YearLog(QByteArray(argv[3]).toInt(), PassesPerDay, BeaconsPerPass);
        return out.open(QIODevice::WriteOnly) && out.write(log) == log.size() ? 0 : 1;
    }
    QApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--look")
        return look(app, QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    const int steps = argc > 1 ? QByteArray(argv[1]).toInt() : 400;
    const int openings = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    DecodeSession state;
    double before = residentMb();
    {
        const QByteArray log = YearLog(365, PassesPerDay, BeaconsPerPass);
        DecodeKissBytes(state, log);
    }
    const double storeMb = residentMb() - before;
    const int beacons = state.beacons().BeaconCount();

    // Trends opens from the main window, shown over the store: the toolkit's
    // fonts and buffers are there before it.
    QTemporaryDir programDir;
    Form1 main(state, programDir.path());
    main.findChild<BeaconView *>()->refreshAfterLog();
    main.showCentred();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    // The memory of a window with every channel ticked, before any other
    // window was made and freed, whose memory the allocator would keep.
    before = residentMb();
    TrendsWindow window(state.beacons(), state.frameLog());
    window.show();
    auto *list = window.findChild<QListWidget *>(QStringLiteral("TrendChannels"));
    for (int channel = 0; channel < list->count(); ++channel)
        list->item(channel)->setCheckState(Qt::Checked);
    QElapsedTimer first;
    first.start();
    untilReplotted(window.plot(), first);
    const double windowMb = residentMb() - before;

    std::mt19937 random(7);
    QList<double> samples;
    for (int n = 0; n < steps; ++n) {
        QElapsedTimer timer;
        timer.start();
        step(window.plot(), n, random);
        samples << untilReplotted(window.plot(), timer);
    }
    window.hide();

    // Opening: made, shown, painted, two channels as a new window shows them.
    QList<double> opens;
    for (int run = 0; run < openings; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto opened = std::make_unique<TrendsWindow>(state.beacons(), state.frameLog());
        opened->show();
        opens << untilReplotted(opened->plot(), timer);
    }

    std::sort(samples.begin(), samples.end());
    const double p99 = samples.isEmpty() ? 0 : samples[qsizetype(0.99 * double(samples.size() - 1))];
    const BenchStats open = BenchStats::of(opens), zoom = BenchStats::of(samples);
    std::printf("%d beacons, store %.1f MB\n", beacons, storeMb);
    std::printf("opening, ms:            median %8.2f  min %8.2f  max %8.2f  (%d openings)\n", open.median, open.min, open.max, openings);
    std::printf("zoom/pan step, 8 bands: median %8.2f  p99 %8.2f  max %8.2f  (%d steps)\n", zoom.median, p99, zoom.max, steps);
    std::printf("window memory, 8 bands: %.1f MB (%.2f x store)\n", windowMb, windowMb / storeMb);
    std::printf("JSON {\"beacons\":%d,\"store_mb\":%f,\"open_ms\":%s,\"step_ms\":%s,\"step_p99_ms\":%f,\"window_mb\":%f,"
                "\"window_ratio\":%f}\n",
                beacons, storeMb, qPrintable(open.json()), qPrintable(zoom.json()), p99, windowMb, windowMb / storeMb);
    return 0;
}
