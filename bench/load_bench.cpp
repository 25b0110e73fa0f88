// Open Kissfile over many logs in the shown main window: the whole load
// through LoadLogFiles, each file's decoding and refresh apart, and the
// peak memory. Each run is a process of its own, so that its peak is its own.
// Usage: load_bench RUNS LOG...; prints a table and one line of JSON.
#include "bench_stats.h"

#include "form1.h"
#include "log_file_dialog.h"
#include "session/decode_session.h"
#include "session/log_order.h"
#include "channel_chart.h"
#include "beacon_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {
constexpr int EndFiles = 10;   // files timed at each end of the load

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss * 1024) / 1e6;
}

// The command sets the busy pointer exactly around DecodeKissFile, so the
// window's cursor changes split each file's turn into its decoding and the
// refresh that follows (up to the next file's decoding, which includes the
// pass of pending events that paints it). Chart paints are noted too.
class FileClock : public QObject
{
public:
    FileClock(QWidget *window, QWidget *chart) : m_window(window), m_chart(chart)
    {
        m_timer.start();
    }
    qint64 now() const { return m_timer.nsecsElapsed(); }

    QList<qint64> decodeStart, decodeEnd;
    QList<qint64> chartPaints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::CursorChange) {
            // Each change may come more than once: the first one counts.
            const bool decoding = decodeStart.size() > decodeEnd.size();
            const bool busy = m_window->cursor().shape() == Qt::WaitCursor;
            if (busy && !decoding)
                decodeStart << now();
            else if (!busy && decoding)
                decodeEnd << now();
        }
        else if (watched == m_chart && event->type() == QEvent::Paint)
            chartPaints << now();
        return false;
    }

private:
    QWidget *m_window;
    QWidget *m_chart;
    QElapsedTimer m_timer;
};

double median(QList<double> samples)
{
    return BenchStats::of(std::move(samples)).median;
}

// One load in a fresh window; prints "key=value" lines for the parent.
int loadOnce(int argc, char *argv[], const QStringList &logs)
{
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    DecodeSession state;
    Form1 window(state, programDir.path());
    window.showCentred();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    const double startMb = peakMegabytes();

    auto *chart = window.findChild<ChannelChart *>(QStringLiteral("MSChart1"));
    FileClock clock(&window, chart);
    window.installEventFilter(&clock);
    chart->installEventFilter(&clock);

    // Waits until the chart has painted after `since`; the time of that paint.
    auto chartPaintAfter = [&clock](qint64 since) {
        while ((clock.chartPaints.isEmpty() || clock.chartPaints.last() < since)
               && clock.now() - since < 10'000'000'000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return clock.chartPaints.isEmpty() ? clock.now() : clock.chartPaints.last();
    };
    // The reference: a chart redraw over what is loaded, as a click on a
    // channel row makes it: DrawChannelChart (and the row's boxes), then the
    // queued replot and the chart's paint.
    auto chartRedrawMs = [&] {
        QList<double> redraw;
        for (int run = 0; run < 10; ++run) {
            auto *option = window.findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(1 + run % 7));
            const qint64 start = clock.now();
            option->click();
            redraw << double(chartPaintAfter(start) - start) / 1e6;
        }
        return median(redraw);
    };

    PresetLogFileDialog dialog(logs);
    const qint64 begin = clock.now();
    window.LoadLogFiles(dialog);
    // The load ends when the chart shows the last file.
    const qint64 end = chartPaintAfter(clock.decodeEnd.isEmpty() ? begin : clock.decodeEnd.last());
    const double peakMb = peakMegabytes();

    const int files = int(clock.decodeEnd.size());
    if (files != logs.size() || clock.decodeStart.size() != files) {
        std::fprintf(stderr, "load_bench: %d of %lld logs decoded\n", files, qlonglong(logs.size()));
        return 1;
    }
    const int beacons = state.beacons().BeaconCount();
    QList<double> decodeMs, refreshMs;
    int paintedBetween = 0;
    for (int i = 0; i < files; ++i) {
        const qint64 next = i + 1 < files ? clock.decodeStart[i + 1] : end;
        decodeMs << double(clock.decodeEnd[i] - clock.decodeStart[i]) / 1e6;
        refreshMs << double(next - clock.decodeEnd[i]) / 1e6;
        for (const qint64 paint : std::as_const(clock.chartPaints)) {
            if (paint > clock.decodeEnd[i] && paint <= next) {
                ++paintedBetween;
                break;
            }
        }
    }
    const int ends = std::min(EndFiles, files);
    auto fileMs = [&](int i) { return decodeMs[i] + refreshMs[i]; };
    QList<double> firstDecode, firstRefresh, lastRefresh, firstFile, lastFile;
    for (int i = 0; i < ends; ++i) {
        firstDecode << decodeMs[i];
        firstRefresh << refreshMs[i];
        lastRefresh << refreshMs[files - ends + i];
        firstFile << fileMs(i);
        lastFile << fileMs(files - ends + i);
    }

    const double redrawLast = chartRedrawMs();
    // The same over what the first files hold: load them alone, through the command.
    double redrawFirst = redrawLast;
    if (files > 2 * EndFiles) {
        PresetLogFileDialog firstFiles(SortLogPaths(logs).mid(0, EndFiles));
        window.LoadLogFiles(firstFiles);
        chartPaintAfter(clock.decodeEnd.last());
        redrawFirst = chartRedrawMs();
    }

    std::printf("files=%d\nbeacons=%d\npainted_between=%d\ntotal_ms=%f\n", files, beacons, paintedBetween,
                double(end - begin) / 1e6);
    std::printf("decode_first_ms=%f\nrefresh_first_ms=%f\nrefresh_last_ms=%f\nfile_first_ms=%f\nfile_last_ms=%f\n",
                median(firstDecode), median(firstRefresh), median(lastRefresh), median(firstFile), median(lastFile));
    std::printf("refresh_max_ms=%f\nredraw_first_ms=%f\nredraw_last_ms=%f\n",
                *std::max_element(refreshMs.cbegin(), refreshMs.cend()), redrawFirst, redrawLast);
    std::printf("start_mb=%f\npeak_mb=%f\ngrown_mb=%f\n", startMb, peakMb, peakMb - startMb);
    return 0;
}
}

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--child") {
        QStringList logs;
        for (int i = 2; i < argc; ++i)
            logs << QString::fromLocal8Bit(argv[i]);
        return loadOnce(argc, argv, logs);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: load_bench RUNS LOG...\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int runs = QByteArray(argv[1]).toInt();
    QStringList childArgs{QStringLiteral("--child")};
    for (int i = 2; i < argc; ++i)
        childArgs << QString::fromLocal8Bit(argv[i]);

    std::map<QByteArray, QList<double>> samples;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "load_bench: run %d failed\n", run + 1);
            return 1;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                samples[line.left(equals)] << line.mid(equals + 1).toDouble();
        }
    }
    std::map<QByteArray, BenchStats> stats;
    for (const auto &[key, values] : samples)
        stats[key] = BenchStats::of(values);

    const int files = int(stats["files"].median);
    std::printf("%d logs, %.0f beacons, %d runs (each its own process); chart painted after %.0f of %d files\n",
                files, stats["beacons"].median, runs, stats["painted_between"].min, files);
    std::printf("%-40s %10s %10s %10s\n", "", "median", "min", "max");
    const std::pair<const char *, const char *> rows[] = {
        {"total_ms", "whole load, ms"},
        {"decode_first_ms", "decoding a file, first 10, ms"},
        {"refresh_first_ms", "refresh after a file, first 10, ms"},
        {"refresh_last_ms", "refresh after a file, last 10, ms"},
        {"refresh_max_ms", "slowest refresh of the load, ms"},
        {"file_first_ms", "decode + refresh, first 10 files, ms"},
        {"file_last_ms", "decode + refresh, last 10 files, ms"},
        {"redraw_first_ms", "chart redraw over the first 10 files, ms"},
        {"redraw_last_ms", "chart redraw over all files, ms"},
        {"start_mb", "peak memory at start-up, MB"},
        {"peak_mb", "peak memory of the process, MB"},
        {"grown_mb", "peak memory above start-up, MB"},
    };
    QStringList json;
    for (const auto &[key, caption] : rows) {
        const BenchStats &s = stats[key];
        std::printf("%-40s %10.2f %10.2f %10.2f\n", caption, s.median, s.min, s.max);
        json << QStringLiteral("\"%1\":%2").arg(QLatin1String(key), s.json());
    }
    std::printf("JSON {\"files\":%d,\"beacons\":%.0f,\"runs\":%d,\"painted_between_min\":%.0f,%s}\n", files,
                stats["beacons"].median, runs, stats["painted_between"].min, qPrintable(json.join(QLatin1Char(','))));
    return 0;
}
