// The MQTT publisher's throughput: lines of a beacon's JSON size published
// with QoS 1 to a Mosquitto on loopback that this benchmark starts, from the
// first publish until the broker acknowledged the last, each through the
// disk spool. Usage: mqtt_bench [LINES [RUNS]]; prints a table and one line
// of JSON.
#include "bench_stats.h"

#include "mosquitto_broker.h"
#include "mqtt_publisher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Seconds to publish `lines` lines; negative when they did not all go.
double publishSeconds(quint16 port, int lines)
{
    QTemporaryDir dir;
    MqttAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = port;
    address.topic = QStringLiteral("quendar/bench");
    MqttPublisher publisher(address, {}, dir.path());
    if (!publisher.open())
        return -1;
    bool up = false;
    QObject::connect(&publisher, &MqttPublisher::connected, &publisher, [&up] {
        up = true;
        QCoreApplication::quit();
    });
    publisher.start();
    QCoreApplication::exec();   // until connected: the connection is not timed
    if (!up)
        return -1;
    const QByteArray line = R"({"slot":1,"address":"CQ     -> N0CALL","rx_time":"2017-06-21 12:00:00","obc_seconds":551361600,"obc_time":"2017-06-21T12:00:00","values":[3,4.5,0,25,50,21.25,20,19.75],"port":0})";
    QObject::connect(&publisher, &MqttPublisher::countsChanged, &publisher, [&] {
        if (publisher.publishedCount() == lines)
            QCoreApplication::quit();
    });
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < lines; ++n)
        publisher.publish(line);
    QCoreApplication::exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return publisher.publishedCount() == lines && publisher.waitingCount() == 0 ? seconds : -1;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    MosquittoBroker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "mqtt_bench: %s\n", qPrintable(broker.errorString()));
        return 1;
    }
    QList<double> rates;
    for (int run = 0; run < runs; ++run) {
        const double seconds = publishSeconds(broker.port(), lines);
        if (seconds <= 0) {
            std::fprintf(stderr, "mqtt_bench: the lines were not all acknowledged\n");
            return 1;
        }
        rates << lines / seconds;
        std::printf("run %d: %d lines in %.3f s, %.0f lines/s\n", run + 1, lines, seconds, lines / seconds);
    }
    const BenchStats stats = BenchStats::of(rates);
    std::printf("JSON {\"lines\":%d,\"runs\":%d,\"lines_per_s\":%s}\n", lines, runs, qPrintable(stats.json()));
    return 0;
}
