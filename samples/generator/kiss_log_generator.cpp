// quendar-genlog: writes synthetic KISS logs of the QUENDAR beacon, for the
// bundled samples, test fixtures, fuzz seeds and benchmarks.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <random>

namespace {
constexpr char Fend = char(0xC0);
constexpr char Fesc = char(0xDB);
constexpr char Tfend = char(0xDC);
constexpr char Tfesc = char(0xDD);

struct Options
{
    qint64 beacons = 10;
    qint64 targetBytes = 0;       // write until the file reaches this size
    int stampEvery = 5;           // beacons between two time stamps
    bool germanStamps = false;
    bool sharedFend = false;      // one FEND between frames instead of two
    bool otherFrames = true;      // a non-beacon frame now and then
    QDateTime start = QDateTime(QDate(2017, 6, 21), QTime(12, 0), Qt::UTC);
    quint32 seed = 1;
};

void appendEscaped(QByteArray &out, const QByteArray &frame)
{
    for (const char c : frame) {
        if (c == Fend)
            out += QByteArray() + Fesc + Tfend;
        else if (c == Fesc)
            out += QByteArray() + Fesc + Tfesc;
        else
            out += c;
    }
}

void appendCallSign(QByteArray &frame, const char *call)
{
    for (int i = 0; i < 6; ++i)
        frame += char(uchar(call[i]) << 1);
}

QByteArray beaconFrame(std::mt19937 &random, const QDateTime &obc, int index)
{
    QByteArray frame;
    frame += char(0x00);                     // KISS data frame on port 0
    appendCallSign(frame, "CQ    ");
    frame += char(0xE0);
    appendCallSign(frame, "N0CALL");
    frame += char(0x61);
    frame += char(0x03);                     // UI frame
    frame += char(0xF0);                     // no layer 3
    // Payload 0-12: noise, with a FEND or FESC to escape in some beacons.
    for (int i = 0; i < 13; ++i)
        frame += char(random() & 0xFF);
    if (index % 7 == 0)
        frame[22] = char(0xC0);
    if (index % 11 == 0)
        frame[23] = char(0xDB);
    const quint32 seconds = quint32(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).secsTo(obc));
    frame += char(seconds >> 24);
    frame += char(seconds >> 16);
    frame += char(seconds >> 8);
    frame += char(seconds);
    frame += char(0x00);
    frame += char(0x00);
    const int modes[] = {0, 1, 3, 3, 3, 4};
    frame += char(modes[index % 6]);                 // mode
    frame += char(10 + random() % 150);              // battery voltage
    frame += char(60 + random() % 130);              // battery current
    frame += char(random() % 40);                    // 3V3 bus
    frame += char(random() % 40);                    // 5V bus
    frame += char(120 + random() % 20);              // COMM temperature
    frame += char(110 + random() % 20);              // EPS temperature
    frame += char(100 + random() % 20);              // battery temperature
    frame += char(0x00);
    frame += char(0x00);
    frame += char(0x00);
    return frame;
}

QByteArray stampFrame(const QDateTime &time, bool german)
{
    const QString format = german ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return QByteArray(1, char(0x00)) + time.toString(format).toLatin1();
}

QByteArray otherFrame(int index)
{
    Q_UNUSED(index);
    return QByteArray(1, char(0x00)) + QByteArray("QUENDAR ground station note");
}

class LogWriter
{
public:
    LogWriter(QFile &file, bool sharedFend) : m_file(file), m_sharedFend(sharedFend) {}
    void frame(const QByteArray &bytes)
    {
        if (!m_sharedFend || !m_started)
            m_buffer += Fend;
        m_started = true;
        appendEscaped(m_buffer, bytes);
        m_buffer += Fend;
        if (m_buffer.size() > (1 << 20))
            flush();
    }
    void flush()
    {
        m_written += m_file.write(m_buffer);
        m_buffer.clear();
    }
    qint64 size() const { return m_written + m_buffer.size(); }

private:
    QFile &m_file;
    bool m_sharedFend;
    bool m_started = false;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

bool writeLog(const QString &path, const Options &options)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::mt19937 random(options.seed);
    LogWriter writer(file, options.sharedFend);
    QDateTime rx = options.start;
    for (qint64 i = 0; options.targetBytes ? writer.size() < options.targetBytes : i < options.beacons; ++i) {
        if (options.stampEvery > 0 && i % options.stampEvery == 0)
            writer.frame(stampFrame(rx, options.germanStamps));
        if (options.otherFrames && i % 50 == 7)
            writer.frame(otherFrame(int(i)));
        writer.frame(beaconFrame(random, rx.addSecs(-3), int(i)));
        rx = rx.addSecs(20);
    }
    writer.flush();
    return file.error() == QFile::NoError;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a synthetic QUENDAR KISS log."));
    parser.addHelpOption();
    const QCommandLineOption beacons(QStringLiteral("beacons"), QStringLiteral("Number of beacons."), QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption megabytes(QStringLiteral("megabytes"), QStringLiteral("Write beacons until the log holds this many MB."), QStringLiteral("MB"));
    const QCommandLineOption stampEvery(QStringLiteral("stamp-every"), QStringLiteral("Beacons between time stamps (0: none)."), QStringLiteral("K"), QStringLiteral("5"));
    const QCommandLineOption german(QStringLiteral("german-stamps"), QStringLiteral("Time stamps as dd.MM.yyyy HH:mm:ss."));
    const QCommandLineOption shared(QStringLiteral("shared-fend"), QStringLiteral("One FEND between frames."));
    const QCommandLineOption noOther(QStringLiteral("no-other-frames"), QStringLiteral("Only beacons and time stamps."));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("First reception time, yyyy-MM-dd HH:mm:ss."), QStringLiteral("TIME"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("S"), QStringLiteral("1"));
    parser.addOptions({beacons, megabytes, stampEvery, german, shared, noOther, start, seed});
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("Log file to write."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    Options options;
    options.beacons = parser.value(beacons).toLongLong();
    options.targetBytes = qint64(parser.value(megabytes).toDouble() * 1e6);
    options.stampEvery = parser.value(stampEvery).toInt();
    options.germanStamps = parser.isSet(german);
    options.sharedFend = parser.isSet(shared);
    options.otherFrames = !parser.isSet(noOther);
    options.seed = parser.value(seed).toUInt();
    if (parser.isSet(start))
        options.start = QDateTime(QDate::fromString(parser.value(start).left(10), Qt::ISODate),
                                  QTime::fromString(parser.value(start).mid(11), Qt::ISODate), Qt::UTC);
    if (!writeLog(parser.positionalArguments().first(), options)) {
        std::fprintf(stderr, "quendar-genlog: cannot write %s\n", qPrintable(parser.positionalArguments().first()));
        return 1;
    }
    return 0;
}
