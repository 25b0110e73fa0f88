/*
 * Tests the limit checking of channels read from beacons: which level a single value falls in, and
 * the hysteresis with which a LimitWatch reports level changes beacon by beacon. It also tests
 * parsing a limits file into limits and line-numbered problems, the text and JSON made of a limit
 * event, reading files that are missing, shipped or unreadable, and where the limits file is
 * looked for. The helpers in the anonymous namespace turn a LimitSet back into one short string,
 * so each parse case is checked by a single comparison. Each data function supplies rows, and its
 * test function runs once per row.
 */
#include "limits/limit_watch.h"
#include "limits/limits_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registers LimitLevel with the meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(LimitLevel)

class TestLimits : public QObject
{
    Q_OBJECT

private slots:
    void level_data();
    void level();
    void watch_data();
    void watch();
    void parse_data();
    void parse();
    void eventText_data();
    void eventText();
    void eventJson_saysStateLimitAndTime();
    void missingFile_setsNothingAndSaysNothing();
    void shippedExample_readsWithoutAProblem();
    void unreadableFile_isSaid();
    void location_data();
    void location();
};

namespace {
// Indices into the per-channel arrays; the expected texts show index 1 captioned Batt Voltage with
// unit V, and index 0 captioned Mode.
constexpr int Voltage = 1;
constexpr int Mode = 0;

// red_low 3.5, yellow_low 3.7, yellow_high 8.2, red_high 8.4, hysteresis 0.1
ChannelLimits battery()
{
    ChannelLimits limits;
    limits.redLow = 3.5;
    limits.yellowLow = 3.7;
    limits.yellowHigh = 8.2;
    limits.redHigh = 8.4;
    limits.hysteresis = 0.1;
    return limits;
}

// A missing limit prints as "-", so the four limit positions stay in place in the describe text.
QString limitText(const std::optional<double> &limit)
{
    return limit ? QString::number(*limit) : QStringLiteral("-");
}

// A channel's limits as one short text: "3.5 3.7 - 8.4 h0.1".
QString describe(const ChannelLimits &limits)
{
    return QStringLiteral("%1 %2 %3 %4 h%5")
        .arg(limitText(limits.redLow), limitText(limits.yellowLow), limitText(limits.yellowHigh),
             limitText(limits.redHigh))
        .arg(limits.hysteresis);
}

// Every channel with a limit, and the mode's names: "Batt Voltage: 3.5 - - - h0; 3=nominal".
QString describe(const LimitSet &set)
{
    QStringList parts;
    for (int c = 0; c < ChannelCount; ++c) {
        // A channel is listed when it has any limit or a nonzero hysteresis, so a section that
        // parsed to nothing adds no part.
        if (set.channels[size_t(c)].any() || set.channels[size_t(c)].hysteresis != 0)
            parts.append(QLatin1String(Channels[size_t(c)].caption) + QLatin1String(": ")
                         + describe(set.channels[size_t(c)]));
    }
    // Mode names come after the channels; the "mode names and mode limits" row expects them in
    // ascending value order although the file lists 3 before 0.
    for (const auto &[value, name] : set.modeNames)
        parts.append(QStringLiteral("%1=%2").arg(value).arg(name));
    return parts.join(QLatin1String("; "));
}
}

void TestLimits::level_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<LimitLevel>("expected");
    // Limits are exclusive on both sides: a value equal to a red limit is yellow, and one equal to
    // a yellow limit is in range.
    QTest::addRow("far below red low") << 0.0 << LimitLevel::RedLow;
    QTest::addRow("just below red low") << 3.49 << LimitLevel::RedLow;
    QTest::addRow("equal to red low: yellow") << 3.5 << LimitLevel::YellowLow;
    QTest::addRow("just below yellow low") << 3.69 << LimitLevel::YellowLow;
    QTest::addRow("equal to yellow low: in range") << 3.7 << LimitLevel::InRange;
    QTest::addRow("inside") << 6.0 << LimitLevel::InRange;
    QTest::addRow("equal to yellow high: in range") << 8.2 << LimitLevel::InRange;
    QTest::addRow("just above yellow high") << 8.21 << LimitLevel::YellowHigh;
    QTest::addRow("equal to red high: yellow") << 8.4 << LimitLevel::YellowHigh;
    QTest::addRow("just above red high") << 8.41 << LimitLevel::RedHigh;
}

void TestLimits::level()
{
    QFETCH(double, value);
    QFETCH(LimitLevel, expected);
    QCOMPARE(battery().levelOf(value), expected);

    // Missing limits leave their side unbounded; one red alone still counts.
    ChannelLimits redOnly;
    redOnly.redLow = 3.5;
    // With only red_low set, 0 and 3.49 give RedLow and every other row, even 8.41, gives InRange,
    // since nothing bounds the high side.
    QCOMPARE(redOnly.levelOf(value), value < 3.5 ? LimitLevel::RedLow : LimitLevel::InRange);
    QCOMPARE(ChannelLimits().levelOf(value), LimitLevel::InRange);
}

void TestLimits::watch_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("events");   // "slot:level" per change

    // Slots count from 1 by value, and an event is said only when the level changes, so the steady
    // second 3.4 adds nothing.
    QTest::addRow("in range throughout: nothing said") << QList<double>{6, 3.7, 8.2, 6} << "";
    QTest::addRow("out and back, well clear")
        << QList<double>{6, 3.4, 3.4, 6} << "2:red_low 4:in_range";
    // With hysteresis 0.1, leaving red low needs at least 3.6, so 3.51 and 3.55 keep the level red
    // and nothing more is said.
    QTest::addRow("hovering at red low is said once")
        << QList<double>{3.49, 3.51, 3.49, 3.55, 3.49} << "1:red_low";
    QTest::addRow("back past red low by the hysteresis: yellow")
        << QList<double>{3.4, 3.6, 3.65} << "1:red_low 2:yellow_low";
    // Equality with limit plus hysteresis counts as back: 3.8 is yellow_low 3.7 plus 0.1 and ends
    // the yellow level.
    QTest::addRow("equal to limit plus hysteresis is back")
        << QList<double>{3.6, 3.8} << "1:yellow_low 2:in_range";
    QTest::addRow("within the hysteresis of yellow low stays yellow")
        << QList<double>{3.6, 3.75, 3.79, 3.8} << "1:yellow_low 4:in_range";
    // Going further out needs no hysteresis: 3.4 is below red_low and is said at once.
    QTest::addRow("from yellow to red at once")
        << QList<double>{3.6, 3.4} << "1:yellow_low 2:red_low";
    QTest::addRow("from red in one step back in range")
        << QList<double>{3.4, 6} << "1:red_low 2:in_range";
    // The high side mirrors the low: leaving red high needs at most 8.3, so 8.35 stays red, 8.29
    // becomes yellow, and 8.1, which is 8.2 minus 0.1, is in range.
    QTest::addRow("high side hysteresis")
        << QList<double>{8.5, 8.35, 8.29, 8.1} << "1:red_high 3:yellow_high 4:in_range";
    QTest::addRow("within the hysteresis of yellow high stays yellow")
        << QList<double>{8.3, 8.15, 8.11, 8.1} << "1:yellow_high 4:in_range";
    // A jump from one side to the other gives one event with the new level, with no in_range
    // between.
    QTest::addRow("from low straight to high")
        << QList<double>{3.4, 8.5} << "1:red_low 2:red_high";
}

void TestLimits::watch()
{
    QFETCH(QList<double>, values);
    QFETCH(QString, events);
    LimitSet set;
    set.channels[Voltage] = battery();
    LimitWatch watch(set);
    QStringList said;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // All other channels stay 0 and have no limits, so every event must be for the voltage
        // channel, as checked below.
        std::array<double, ChannelCount> beacon{};
        beacon[Voltage] = values[i];
        // The slot passed is the one-based index of the value, and each event carries it back.
        for (const LimitEvent &event : watch.update(beacon, int(i) + 1, -1)) {
            QCOMPARE(event.channel, Voltage);
            said.append(QStringLiteral("%1:%2").arg(event.slot).arg(QLatin1String(LimitLevelName(event.level))));
        }
    }
    QCOMPARE(said.join(QLatin1Char(' ')), events);
}

void TestLimits::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QString>("problems");   // "line: start of the reason", by "|"

    QTest::addRow("empty file") << QByteArray() << "" << "";
    QTest::addRow("one channel, all keys, comments and blanks")
        << QByteArray("; battery\n\n[Batt Voltage]\nred_low = 3.5\nyellow_low=3.7\n# the top\n"
                      "yellow_high = 8.2 ; volts\nred_high = 8.4\nhysteresis = 0.05\n")
        << "Batt Voltage: 3.5 3.7 8.2 8.4 h0.05" << "";
    QTest::addRow("comment after a section")
        << QByteArray("[Batt Voltage] ; the battery\nred_low = 3.5 # volts\n") << "Batt Voltage: 3.5 - - - h0" << "";
    QTest::addRow("any limit may be missing")
        << QByteArray("[Battery Temperature]\nred_high = 45\n") << "Battery Temperature: - - - 45 h0" << "";
    // A leading BOM, a caption in another case or with blanks inside the brackets, and CR LF or
    // lone CR line ends are all accepted; the caption printed is the channel's own.
    QTest::addRow("caption in any case, CR LF and CR line ends, a BOM")
        << QByteArray("\xEF\xBB\xBF[batt voltage]\r\nred_low = -1e1\r[ COMM TEMPERATURE ]\ryellow_high=+.5\r")
        << "Batt Voltage: -10 - - - h0; COMM Temperature: - - 0.5 - h0" << "";
    QTest::addRow("mode names and mode limits")
        << QByteArray("[Mode]\n3 = nominal\n0 = safe mode\nyellow_high = 3\n")
        << "Mode: - - 3 - h0; 0=safe mode; 3=nominal" << "";
    // A refused value drops only its own key; the section's other keys are kept, and problem lines
    // count from 1.
    QTest::addRow("decimal comma refused, the rest kept")
        << QByteArray("[Batt Voltage]\nred_low = 3,5\nred_high = 8.4\n") << "Batt Voltage: - - - 8.4 h0"
        << "2: \"3,5\" is not a number: the decimal mark is a point";
    QTest::addRow("not a number")
        << QByteArray("[Batt Voltage]\nred_low = low\nyellow_low = 3.5V\nred_high = nan\nyellow_high = 1e999\n")
        << "" << "2: \"low\" is not a number|3: \"3.5V\" is not a number|4: \"nan\" is not a number|5: \"1e999\" is not a number";
    QTest::addRow("unknown channel: its section skipped")
        << QByteArray("[Battery Voltage]\nred_low = 3.5\n[Batt Current]\nred_high = 900\n")
        << "Batt Current: - - - 900 h0" << "1: unknown channel \"Battery Voltage\"";
    QTest::addRow("red inside yellow: the later line left out")
        << QByteArray("[Batt Voltage]\nyellow_low = 3.5\nred_low = 3.7\n") << "Batt Voltage: - 3.5 - - h0"
        << "3: red_low 3.7 is above yellow_low 3.5";
    QTest::addRow("low above high: left out")
        << QByteArray("[Batt Voltage]\nred_high = 3\nyellow_low = 4\n") << "Batt Voltage: - - - 3 h0"
        << "3: yellow_low 4 is above red_high 3";
    QTest::addRow("equal limits are kept")
        << QByteArray("[Batt Voltage]\nred_low = 3.5\nyellow_low = 3.5\n") << "Batt Voltage: 3.5 3.5 - - h0" << "";
    QTest::addRow("key given twice: the first stands")
        << QByteArray("[Batt Voltage]\nred_low = 3.5\nred_low = 3.4\n") << "Batt Voltage: 3.5 - - - h0"
        << "3: red_low is given twice";
    QTest::addRow("negative hysteresis")
        << QByteArray("[Batt Voltage]\nred_low = 3.5\nhysteresis = -0.1\n") << "Batt Voltage: 3.5 - - - h0"
        << "3: hysteresis -0.1 is negative";
    // Numeric keys name values only in the Mode section; elsewhere "3" is an unknown key like any
    // other.
    QTest::addRow("unknown key, names outside the mode")
        << QByteArray("[Batt Voltage]\nred = 3.5\n3 = low\n") << "" << "2: unknown key \"red\"|3: unknown key \"3\"";
    QTest::addRow("key before any section")
        << QByteArray("red_low = 3.5\n") << "" << "1: \"red_low = 3.5\" comes before any [channel]";
    QTest::addRow("line that is neither")
        << QByteArray("[Mode]\nnominal\n[Mode\n3 = x\n") << ""
        << "2: \"nominal\" is neither|3: \"[Mode\" is no [channel]";
    QTest::addRow("a mode value named twice, or with no name")
        << QByteArray("[Mode]\n3 = nominal\n3 = other\n4 =\n") << "3=nominal"
        << "3: value 3 is named twice|4: value 4 is given no name";
}

void TestLimits::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, limits);
    QFETCH(QString, problems);
    // The path only labels the problem texts; the bytes themselves are parsed.
    const LimitsReading reading = ParseLimits(bytes, QStringLiteral("/etc/limits.ini"));
    QCOMPARE(describe(reading.limits), limits);
    QStringList said;
    for (const LimitsProblem &problem : reading.problems)
        said.append(QStringLiteral("%1: %2").arg(problem.line).arg(problem.reason));
    const QStringList expected = problems.isEmpty() ? QStringList() : problems.split(QLatin1Char('|'));
    QCOMPARE(said.size(), expected.size());
    // Each reason need only begin with the expected text, so rows can leave out the tail of longer
    // messages.
    for (qsizetype i = 0; i < said.size(); ++i)
        QVERIFY2(said[i].startsWith(expected[i]), qPrintable(said[i]));
    // The texts name the file and the line.
    for (qsizetype i = 0; i < said.size(); ++i)
        QVERIFY(reading.problemTexts()[i].startsWith(QStringLiteral("/etc/limits.ini:%1: ").arg(reading.problems[i].line)));
}

void TestLimits::eventText_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<LimitLevel>("level");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rxMsecs");
    QTest::addColumn<QString>("text");
    // 2026-12-13 04:12:09 UTC
    const qint64 at = 1797135129000;
    QTest::addRow("start, below")
        << Voltage << LimitLevel::RedLow << 3.41 << at << "Batt Voltage 3.41 V below red low 3.5 V since 2026-12-13 04:12:09";
    QTest::addRow("start, above")
        << Voltage << LimitLevel::YellowHigh << 8.25 << at << "Batt Voltage 8.25 V above yellow high 8.2 V since 2026-12-13 04:12:09";
    QTest::addRow("end") << Voltage << LimitLevel::InRange << 3.85 << at << "Batt Voltage 3.85 V back within limits since 2026-12-13 04:12:09";
    // A time of -1 drops the "since" part, and a channel with no unit prints bare numbers.
    QTest::addRow("no unit, no time") << Mode << LimitLevel::YellowHigh << 4.0 << qint64(-1) << "Mode 4 above yellow high 3";
}

void TestLimits::eventText()
{
    QFETCH(int, channel);
    QFETCH(LimitLevel, level);
    QFETCH(double, value);
    QFETCH(qint64, rxMsecs);
    QFETCH(QString, text);
    LimitSet set;
    set.channels[Voltage] = battery();
    // Mode gets a yellow high of 3 so that the last row has a limit to name.
    set.channels[Mode].yellowHigh = 3;
    LimitEvent event;
    event.channel = channel;
    event.level = level;
    event.value = value;
    event.rxMsecs = rxMsecs;
    QCOMPARE(LimitEventText(event, set), text);
}

void TestLimits::eventJson_saysStateLimitAndTime()
{
    LimitSet set;
    set.channels[Voltage] = battery();
    // Fields in order: channel, level, the level it was, value, slot and reception time in
    // milliseconds, matching the JSON keys state, was, value, slot and rx_time.
    const LimitEvent start{Voltage, LimitLevel::RedLow, LimitLevel::InRange, 3.45, 12, 1797135129000};
    QCOMPARE(LimitEventJson(start, set),
             QByteArray("{\"event\":\"limit\",\"channel\":\"Batt Voltage\",\"state\":\"red_low\",\"was\":\"in_range\","
                        "\"value\":3.45,\"limit\":3.5,\"unit\":\"V\",\"slot\":12,\"rx_time\":\"2026-12-13 04:12:09\"}"));
    // Back in range the JSON has no limit key, and with a time of -1 it has no rx_time key either.
    const LimitEvent end{Voltage, LimitLevel::InRange, LimitLevel::RedLow, 3.85, 13, -1};
    QCOMPARE(LimitEventJson(end, set),
             QByteArray("{\"event\":\"limit\",\"channel\":\"Batt Voltage\",\"state\":\"in_range\",\"was\":\"red_low\","
                        "\"value\":3.85,\"unit\":\"V\",\"slot\":13}"));
}

void TestLimits::missingFile_setsNothingAndSaysNothing()
{
    QTemporaryDir dir;
    // The file does not exist in the fresh temporary folder, and that is not reported as a
    // problem.
    const LimitsReading reading = ReadLimitsFile(dir.filePath(QStringLiteral("limits.ini")));
    QVERIFY(!reading.limits.any());
    QVERIFY(reading.problems.isEmpty());
}

void TestLimits::shippedExample_readsWithoutAProblem()
{
    // LIMITS_EXAMPLE is a path given at build time; the example must parse with no problem, set
    // the voltage channel and name mode 3.
    const LimitsReading reading = ReadLimitsFile(QStringLiteral(LIMITS_EXAMPLE));
    QCOMPARE(reading.problemTexts(), QStringList());
    QVERIFY(reading.limits.channels[Voltage].any());
    QCOMPARE(reading.limits.valueName(Mode, 3), QStringLiteral("nominal"));
}

void TestLimits::unreadableFile_isSaid()
{
    // A folder by the file's name cannot be read as one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limits.ini"));
    QVERIFY(QDir().mkpath(path));
    const LimitsReading reading = ReadLimitsFile(path);
    QVERIFY(!reading.limits.any());
    QCOMPARE(reading.problems.size(), 1);
    // For a file that cannot be read, the text starts with the path in native separators and
    // carries no line number.
    QVERIFY(reading.problemTexts().first().startsWith(QDir::toNativeSeparators(path) + QLatin1String(": cannot be read")));
}

void TestLimits::location_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("expected");   // relative to the temporary folder
    QTest::addRow("beside the program") << true << "program/limits.ini";
    QTest::addRow("none beside the program: the configuration home") << false << "config/quendar/limits.ini";
}

void TestLimits::location()
{
    QFETCH(bool, besideProgram);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("program"))));
    // The file is left empty; only its presence beside the program matters.
    if (besideProgram) {
        QFile file(dir.filePath(QStringLiteral("program/limits.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // XDG_CONFIG_HOME points into the temporary folder only around the call and is set back at
    // once, so later tests see the previous value.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // The argument is the program's folder; a limits.ini there is chosen over the one in the
    // configuration home.
    const QString path = LimitsFilePath(dir.filePath(QStringLiteral("program")));
    qputenv("XDG_CONFIG_HOME", old);
    QCOMPARE(path, dir.filePath(expected));
}

QTEST_APPLESS_MAIN(TestLimits)
#include "tst_limits.moc"
