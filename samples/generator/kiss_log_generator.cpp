// quendar-genlog: writes synthetic KISS logs of the QUENDAR beacon, for the
// bundled samples, test fixtures, fuzz seeds and benchmarks.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {
constexpr char Fend = char(0xC0);
constexpr char Fesc = char(0xDB);
constexpr char Tfend = char(0xDC);
constexpr char Tfesc = char(0xDD);
constexpr int BeaconLength = 47;
constexpr int ClockOffset = 30;
constexpr int FirstChannelOffset = 36;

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
    bool everyByte = false;       // the fixed log of every byte value instead
    bool satnogsExport = false;   // a database frame export instead of a log
    int badRows = 0;              // in an export: rows that do not parse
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

quint32 clockSeconds(const QDateTime &time)
{
    return quint32(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).secsTo(time));
}

void appendClock(QByteArray &frame, quint32 seconds)
{
    frame += char(seconds >> 24);
    frame += char(seconds >> 16);
    frame += char(seconds >> 8);
    frame += char(seconds);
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
    appendClock(frame, clockSeconds(obc));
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

// Both sides of every new year the 32-bit clock reaches, the ends of its
// signed and unsigned range, and days around 29 February, at midnight and not.
QList<quint32> edgeClockValues()
{
    QList<quint32> seconds = {0x7FFFFFFE, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    for (int year = 2000; year <= 2136; ++year) {
        const quint32 newYear = clockSeconds(QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC));
        if (newYear > 0)
            seconds += newYear - 1;
        seconds += newYear;
    }
    const QDateTime days[] = {
        QDateTime(QDate(2000, 2, 29), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2000, 2, 29), QTime(12, 34, 56), Qt::UTC),
        QDateTime(QDate(2017, 6, 21), QTime(11, 59, 57), Qt::UTC),
        QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1), Qt::UTC),
        QDateTime(QDate(2100, 2, 28), QTime(23, 59, 59), Qt::UTC),   // 2100 has no 29 February
        QDateTime(QDate(2100, 3, 1), QTime(0, 0), Qt::UTC),
    };
    for (const QDateTime &day : days)
        seconds += clockSeconds(day);
    std::sort(seconds.begin(), seconds.end());
    seconds.erase(std::unique(seconds.begin(), seconds.end()), seconds.end());
    return seconds;
}

// Byte p of beacon i is (i + 31 * (p - 36)) mod 256: 31 is odd, so over 256
// beacons each of these bytes takes every value, and channel c of beacon i
// holds (i + 31 * c) mod 256. The KISS command, the SSIDs, control and PID stay
// those of a beacon; the clock comes from the caller.
QByteArray everyByteFrame(int index, quint32 seconds)
{
    QByteArray frame(BeaconLength, char(0x00));
    for (int p = 1; p < BeaconLength; ++p)
        frame[p] = char((index + 31 * (p - FirstChannelOffset)) & 0xFF);
    frame[7] = char(0xE0);
    frame[14] = char(0x61);
    frame[15] = char(0x03);
    frame[16] = char(0xF0);
    QByteArray clock;
    appendClock(clock, seconds);
    frame.replace(ClockOffset, clock.size(), clock);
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

// As many beacons as clock values, and at least 256. The first beacons come
// before any time stamp; one stamp is written the German way.
void writeEveryByte(LogWriter &writer)
{
    const QList<quint32> clocks = edgeClockValues();
    const int count = std::max(256, int(clocks.size()));
    const QDateTime start(QDate(2017, 6, 21), QTime(12, 0), Qt::UTC);
    constexpr int StampEvery = 16;
    constexpr int GermanStampAt = 136;
    for (int i = 0; i < count; ++i) {
        if (i % StampEvery == StampEvery / 2)
            writer.frame(stampFrame(start.addSecs(20 * i), i == GermanStampAt));
        writer.frame(everyByteFrame(i, clocks[i % clocks.size()]));
    }
}

void writeRandom(LogWriter &writer, const Options &options)
{
    std::mt19937 random(options.seed);
    QDateTime rx = options.start;
    for (qint64 i = 0; options.targetBytes ? writer.size() < options.targetBytes : i < options.beacons; ++i) {
        if (options.stampEvery > 0 && i % options.stampEvery == 0)
            writer.frame(stampFrame(rx, options.germanStamps));
        if (options.otherFrames && i % 50 == 7)
            writer.frame(otherFrame(int(i)));
        writer.frame(beaconFrame(random, rx.addSecs(-3), int(i)));
        rx = rx.addSecs(20);
    }
}

// One row of a database frame export: time, frame hex without the KISS
// command byte, an empty field, the station.
struct ExportRow
{
    QDateTime time;
    QByteArray frame;   // with its KISS command byte
    QString observer;
};

QByteArray exportLine(const ExportRow &row)
{
    return row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + '|'
           + row.frame.mid(1).toHex().toUpper() + "||" + row.observer.toUtf8() + '\n';
}

// Each beacon heard by one to three stations within ten minutes; every tenth
// one sent again 20 minutes later, which counts again; a note now and then; newest first, as
// the database writes it, with `badRows` broken rows spread among the rows.
QByteArray satnogsExport(const Options &options)
{
    static const char *const stations[] = {"SONIKS: Station_22-KO04hr", "DL0ABC-JO62", "Zo\u00eb's dish",
                                           "VK3XYZ-QF22"};
    std::mt19937 random(options.seed);
    QList<ExportRow> rows;
    QDateTime rx = options.start;
    for (qint64 i = 0; i < options.beacons; ++i) {
        const QByteArray frame = beaconFrame(random, rx.addSecs(-3), int(i));
        const int heardBy = 1 + int(random() % 3);
        const int first = int(random() % 4);
        for (int s = 0; s < heardBy; ++s)
            rows.append({rx.addSecs(s ? qint64(random() % 600) : 0), frame,
                         QString::fromUtf8(stations[(first + s) % 4])});
        if (i % 10 == 9)
            rows.append({rx.addSecs(20 * 60), frame, QString::fromUtf8(stations[first])});
        if (options.otherFrames && i % 50 == 7)
            rows.append({rx.addSecs(1), otherFrame(int(i)), QString::fromUtf8(stations[first])});
        rx = rx.addSecs(20);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ExportRow &a, const ExportRow &b) { return a.time > b.time; });
    static const QByteArray broken[] = {"2024-03-10 09:53:03|84ZZ||DL0ABC-JO62\n", "2024-02-30 12:00:00|00||x\n",
                                        "2024-03-10 09:53:03|848A\n", "garbage\n"};
    QByteArray text;
    const qsizetype gap = options.badRows > 0 ? std::max<qsizetype>(1, rows.size() / options.badRows) : 0;
    int bad = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (bad < options.badRows && r % gap == gap / 2)
            text += broken[bad++ % 4];
        text += exportLine(rows[r]);
    }
    for (; bad < options.badRows; ++bad)
        text += broken[bad % 4];
    return text;
}

bool writeLog(const QString &path, const Options &options)
{
    if (options.satnogsExport) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(satnogsExport(options)) >= 0 && file.flush();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    LogWriter writer(file, options.sharedFend);
    if (options.everyByte)
        writeEveryByte(writer);
    else
        writeRandom(writer, options);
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
    const QCommandLineOption everyByte(QStringLiteral("every-byte"),
                                       QStringLiteral("The fixed log of every byte value in every beacon byte and the "
                                                      "clock at each new year; only --shared-fend applies."));
    const QCommandLineOption satnogs(QStringLiteral("satnogs-export"),
                                     QStringLiteral("A database frame export (TIME|HEX||STATION, newest first) instead "
                                                    "of a KISS log; --beacons, --start, --seed and --no-other-frames apply."));
    const QCommandLineOption badRows(QStringLiteral("bad-rows"), QStringLiteral("With --satnogs-export: rows that do not parse."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({beacons, megabytes, stampEvery, german, shared, noOther, start, seed, everyByte, satnogs, badRows});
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
    options.everyByte = parser.isSet(everyByte);
    options.satnogsExport = parser.isSet(satnogs);
    options.badRows = parser.value(badRows).toInt();
    if (parser.isSet(start))
        options.start = QDateTime(QDate::fromString(parser.value(start).left(10), Qt::ISODate),
                                  QTime::fromString(parser.value(start).mid(11), Qt::ISODate), Qt::UTC);
    if (!writeLog(parser.positionalArguments().first(), options)) {
        std::fprintf(stderr, "quendar-genlog: cannot write %s\n", qPrintable(parser.positionalArguments().first()));
        return 1;
    }
    return 0;
}
