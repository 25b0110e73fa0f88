// Times a channel chosen by a click (DrawChannelChart and the beacon's
// boxes) and the replot that follows, in the shown main
// window, for 1,000 and 100,000 stored beacons, as bars and as a line.
// Usage: chart_bench [RUNS]; prints a table and one line of JSON.
#include "bench_stats.h"
#include "decode_bytes.h"
#include "kiss_bytes.h"

#include "form1.h"
#include "session/decode_session.h"
#include "channel_chart.h"
#include "beacon_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTime>

#include <cstdio>
#include <random>

namespace {

// `count` beacons with random channel bytes, a time stamp before every tenth.
QByteArray beaconLog(int count)
{
    std::mt19937 random(2017);
    QByteArray log;
    log.reserve(qsizetype(count) * 60);
    QByteArray beacon(47, char(0x11));
    beacon[0] = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            const QTime time = QTime(12, 0).addSecs(i);
            log += KissBytes::framed(QByteArray(1, '\0') + "2017-06-21 " + time.toString(QStringLiteral("hh:mm:ss")).toLatin1());
        }
        for (int offset = 36; offset <= 43; ++offset)
            beacon[offset] = char(random() & 0xFF);
        log += KissBytes::framed(beacon);
    }
    return log;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    QTemporaryDir programDir;

    std::printf("%-8s %-5s %10s %10s %10s  (ms, a channel row clicked + replot, %d runs)\n",
                "beacons", "form", "median", "min", "max", runs);
    QStringList json;
    for (const int count : {1000, 100000}) {
        DecodeSession state;
        Form1 window(state, programDir.path());
        const QByteArray log = beaconLog(count);
        DecodeKissBytes(state, log);
        window.findChild<BeaconView *>()->refreshAfterLog();
        window.showCentred();
        QApplication::processEvents();
        auto *chart = window.findChild<ChannelChart *>(QStringLiteral("MSChart1"));
        auto *check = window.findChild<QCheckBox *>(QStringLiteral("Check1"));

        for (const bool bars : {true, false}) {
            // A click of "B" where it is not yet as wanted.
            if (check->isChecked() != bars)
                check->click();
            QList<double> samples;
            for (int run = 0; run < runs; ++run) {
                // The user's click on a channel row: the drawing, and the
                // row's few boxes beside it.
                auto *option = window.findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(1 + run % 7));
                QElapsedTimer timer;
                timer.start();
                option->click();
                chart->replot(QCustomPlot::rpImmediateRefresh);
                samples << double(timer.nsecsElapsed()) / 1e6;
                QApplication::processEvents();
            }
            const BenchStats stats = BenchStats::of(samples);
            const char *form = bars ? "bars" : "line";
            std::printf("%-8d %-5s %10.2f %10.2f %10.2f\n", count, form, stats.median, stats.min, stats.max);
            json << QStringLiteral("\"%1_%2\":%3").arg(count).arg(QLatin1String(form), stats.json());
        }
    }
    std::printf("JSON {%s}\n", qPrintable(json.join(QLatin1Char(','))));
    return 0;
}
