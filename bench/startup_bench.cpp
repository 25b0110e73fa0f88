// Start-up of the main window against a bare Qt window holding one empty
// chart: each is started as its own process, in turn, and timed from the
// start of the process to the first painting of the shown window.
// Usage: startup_bench [RUNS]; prints a table and one line of JSON.
#include "bench_stats.h"

#include "form1.h"
#include "session/decode_session.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {
// Runs in the child: builds and shows one window, returns once it is painted.
int showAndQuit(int argc, char *argv[], bool mainWindow)
{
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    DecodeSession state;
    std::unique_ptr<QWidget> window;
    if (mainWindow) {
        auto form = std::make_unique<Form1>(state, programDir.path());
        form->showCentred();
        window = std::move(form);
    } else {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(new QCustomPlot);
        window->resize(687, 436);
        window->show();
    }
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    window->repaint();
    return 0;
}

double runChild(const QString &program, const QString &kind)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QStringLiteral("--child"), kind});
    child.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}
}

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return showAndQuit(argc, argv, QByteArray(argv[2]) == "window");

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 15;
    const QString self = QCoreApplication::applicationFilePath();
    runChild(self, QStringLiteral("bare"));   // warm the caches
    runChild(self, QStringLiteral("window"));
    QList<double> bare, window, ratio;
    for (int run = 0; run < runs; ++run) {
        bare << runChild(self, QStringLiteral("bare"));
        window << runChild(self, QStringLiteral("window"));
        ratio << window.last() / bare.last();
    }
    const BenchStats bareStats = BenchStats::of(bare);
    const BenchStats windowStats = BenchStats::of(window);
    std::printf("%-28s %10s %10s %10s  (ms, %d runs each)\n", "start to first painting", "median", "min", "max", runs);
    std::printf("%-28s %10.1f %10.1f %10.1f\n", "bare window with one chart", bareStats.median, bareStats.min, bareStats.max);
    std::printf("%-28s %10.1f %10.1f %10.1f\n", "quendar-decoder main window", windowStats.median, windowStats.min,
                windowStats.max);
    const BenchStats ratioStats = BenchStats::of(ratio);
    std::printf("ratio, window / bare of the same run: %.2f (min %.2f, max %.2f)\n", ratioStats.median,
                ratioStats.min, ratioStats.max);
    std::printf("JSON {\"bare\":%s,\"window\":%s,\"ratio\":%s}\n", qPrintable(bareStats.json()),
                qPrintable(windowStats.json()), qPrintable(ratioStats.json()));
    return 0;
}
