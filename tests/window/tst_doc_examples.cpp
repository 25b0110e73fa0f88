// Every example of the README and the user guide, run as written. The lines
// of their `sh` blocks are commands of the two programs; they run in order
// in one station folder holding the sample logs (samples/*.kss) and a
// SatNOGS DB export (frames.csv), with a home, settings and data of its own.
// The station around them is the tests' own: a KISS server that plays a
// sample log stands for the TNC at port 8001, conf.ini's SUBMIT_URL names a
// SiDS server of the test's, and broker.example.org is a Mosquitto the test
// starts. Blocks of other kinds (`shell`: installing, building, the station's
// other programs; `text`, `ini`, `sql`) are not run here.
#include "kiss_test_server.h"
#include "mosquitto_broker.h"
#include "sids_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestDocExamples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void example_runsAsWritten_data();
    void example_runsAsWritten();

private:
    QString station(const QString &name) const { return m_station.filePath(name); }

    QTemporaryDir m_station;
    KissTestServer m_tnc;
    SidsTestServer m_server;
    MosquittoBroker m_broker;
    bool m_brokerUp = false;
    QByteArray m_log;
};

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Example
{
    QString place;   // "docs/user-guide.md:123"
    QString command;
};

// The commands of the document's `sh` blocks: each line that is not a
// comment, a line ending in a backslash joined with the next.
QList<Example> examples(const QString &document)
{
    const QStringList lines = QString::fromUtf8(readFile(QStringLiteral(QUENDAR_SOURCE_DIR "/") + document))
                                  .split(QLatin1Char('\n'));
    QList<Example> found;
    bool inSh = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1String("```"))) {
            inSh = !inSh && line == QLatin1String("```sh");
            continue;
        }
        if (!inSh || line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        Example example{QStringLiteral("%1:%2").arg(document).arg(i + 1), line};
        while (example.command.endsWith(QLatin1Char('\\')) && i + 1 < lines.size())
            example.command = example.command.chopped(1) + lines[++i].trimmed();
        found.append(example);
    }
    return found;
}

// Until a signal ends them: live reception, and the window.
bool runsUntilStopped(const QString &command)
{
    return command.contains(QLatin1String("--kiss-tcp")) || command.startsWith(QLatin1String("quendar-decoder "));
}
}

void TestDocExamples::initTestCase()
{
    QVERIFY(m_station.isValid());
    QDir station(m_station.path());
    QVERIFY(station.mkpath(QStringLiteral("samples")));
    QVERIFY(station.mkpath(QStringLiteral("config/quendar")));
    QVERIFY(station.mkpath(QStringLiteral("home")));
    const QDir samples(QStringLiteral(QUENDAR_SOURCE_DIR "/samples"));
    const QStringList logs = samples.entryList({QStringLiteral("*.kss")}, QDir::Files);
    QVERIFY(logs.size() >= 3);
    for (const QString &log : logs)
        QVERIFY(QFile::copy(samples.filePath(log), station.filePath(QStringLiteral("samples/") + log)));
    QVERIFY(QFile::copy(QStringLiteral(QUENDAR_SOURCE_DIR "/tests/data/satnogs/frames-export.csv"), station.filePath("frames.csv")));
    m_log = readFile(samples.filePath(QStringLiteral("quendar-2025-11-30.kss")));
    QVERIFY(!m_log.isEmpty());

    QVERIFY(m_tnc.listen());
    QVERIFY(m_server.listen());
    QVERIFY(writeFile(station.filePath(QStringLiteral("config/quendar/conf.ini")),
                      "SUBMIT_URL = " + m_server.url().toUtf8() + '\n'));
    m_brokerUp = m_broker.start();
}

void TestDocExamples::example_runsAsWritten_data()
{
    QTest::addColumn<QString>("command");
    int count = 0;
    for (const char *document : {"README.md", "docs/user-guide.md"}) {
        for (const Example &example : examples(QLatin1String(document))) {
            QTest::newRow(qPrintable(example.place)) << example.command;
            ++count;
        }
    }
    QVERIFY(count > 10);
}

void TestDocExamples::example_runsAsWritten()
{
    QFETCH(QString, command);
    QVERIFY2(command.startsWith(QLatin1String("quendar-decode ")) || command.startsWith(QLatin1String("quendar-decoder ")),
             "an example runs one of the two programs");
    if (command.contains(QLatin1String("--mqtt")) && !m_brokerUp)
        QSKIP(qPrintable(m_broker.errorString()));
    // The station's TNC and broker are the test's.
    static const QRegularExpression tnc(QStringLiteral("(--kiss-tcp (?:localhost:)?)8001\\b"));
    command.replace(tnc, QStringLiteral("\\1%1").arg(m_tnc.port()));
    command.replace(QLatin1String("mqtt://broker.example.org/"), QStringLiteral("mqtt://127.0.0.1:%1/").arg(m_broker.port()));

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString programs = QFileInfo(QStringLiteral(QUENDAR_DECODE)).absolutePath() + QLatin1Char(':')
                             + QFileInfo(QStringLiteral(QUENDAR_DECODER)).absolutePath();
    environment.insert(QStringLiteral("PATH"), programs + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("HOME"), station(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), station(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), station(QStringLiteral("home/.local/share")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(m_station.path());
    // exec: the signal that ends the example reaches the program, not sh.
    run.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QLatin1String("exec ") + command});
    QVERIFY(run.waitForStarted());
    QByteArray out;
    const auto gather = [&] { out += run.readAllStandardOutput(); };

    if (runsUntilStopped(command)) {
        if (command.contains(QLatin1String("--kiss-tcp"))) {
            const int before = m_tnc.connectionCount();
            QVERIFY2(m_tnc.waitForConnections(before + 1), run.readAllStandardError().constData());
            QVERIFY(m_tnc.send(m_log));
        }
        // The batch program prints a line a beacon; the window shows them.
        if (command.startsWith(QLatin1String("quendar-decode ")))
            QVERIFY2(QTest::qWaitFor([&] { gather(); return out.count('\n') >= 3; }, 30000), run.readAllStandardError().constData());
        else
            QTest::qWait(3000);
        QCOMPARE(run.state(), QProcess::Running);
        ::kill(pid_t(run.processId()), SIGTERM);
        QVERIFY(QTest::qWaitFor([&] { gather(); return run.state() == QProcess::NotRunning; }, 30000));
        if (m_tnc.current())
            m_tnc.dropClient();
    } else {
        QVERIFY(QTest::qWaitFor([&] { gather(); return run.state() == QProcess::NotRunning; }, 120000));
        // Every example prints something: the listing, what was written, or
        // (submitting) the counts on standard error.
        if (!command.contains(QLatin1String("--submit")))
            QVERIFY(!out.isEmpty());
    }
    gather();
    const QByteArray errors = run.readAllStandardError();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode()).arg(QString::fromLocal8Bit(errors))));
}

QTEST_MAIN(TestDocExamples)
#include "tst_doc_examples.moc"
