/*
 * Runs the quendar-decode binary as a child process in a throwaway station home and checks what it
 * prints for --passes and for log listings that have orbital elements. The helpers write conf.ini
 * and element files into that home and run the program through decode(). Its JSON lines are then
 * compared against passes and places computed in-process by FindPasses and PlaceAt from the same
 * element set, so the program and the library must agree. Refusals are table-driven: each row
 * gives conf.ini, the element file, the arguments, the exit status and the start of the stderr
 * message.
 */
#include "element_sets.h"
#include "kiss_bytes.h"
#include "station_home.h"

#include "orbit/pass_finder.h"

#include <QJsonArray>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// --tle and --passes as scripts run them: the station from conf.ini, the
// element file's bad lines said, bad input refused with its reason.
class TestBatchOrbit : public QObject
{
    Q_OBJECT

private slots:
    void passes_areJsonLinesOfThePassesOverTheStation();
    void passes_takeTheElementFileOfConfIni();
    void badElementLines_areSaidAndTheRestApplies();
    void badInput_isRefusedWithItsReason_data();
    void badInput_isRefusedWithItsReason();
    void listing_withoutElements_isAsBefore();
    void listing_withElements_addsEachBeaconsPlace();
    void listing_staleSet_isSaidOnce();
};

namespace {
// Outcome of one run. status stays -1 unless the program exited normally within the wait, and out
// and err stay empty if it never finished.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the binary named by QUENDAR_DECODE with the home's environment, so that it finds that
// home's conf.ini, and blocks for up to 60 s while it runs.
Run decode(const StationHome &home, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.start(QStringLiteral(QUENDAR_DECODE), arguments);
    Run run;
    // A run that outlasts the minute comes back with status -1 and no output, which fails every
    // status check.
    if (!process.waitForFinished(60000))
        return run;
    // A crash counts as -1, so it can never pass for exit code 0.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The station the tests share: catalogue number 99999, a fixed place, 520 m up and passes from 5°
// of elevation.
const QByteArray Station = "NORAD = 99999\nLOCATION = 48.1507,11.5691\nALTITUDE = 520\nMIN_ELEVATION = 5\n";
// Another satellite's set first, as the usual files hold many.
const QByteArray OtherSatellite = "ISS (ZARYA)\n"
                                  "1 25544U 98067A   26340.50000000  .00016717  00000-0  30000-3 0  9998\n"
                                  "2 25544  51.6400 208.9163 0006317  69.9862  25.2906 15.50000000 99995\n";
// One day from 2026-12-06 12:00 UTC. This lines up with the SunSynchronous set's epoch
// 26340.50000000 (day 340.5 of 2026), which is where expectedPasses() starts its search.
const QStringList Day = {"--from", "2026-12-06T12:00", "--to", "2026-12-07T12:00"};

// Computes in-process the passes the program should print. It parses the SunSynchronous set for
// its catalogue number and uses the station's place, with its 520 m written as 0.52. It then
// searches 86400 s from the set's epoch at a 5° minimum. A failed search gives an empty list,
// which checkPasses then rejects.
QList<Pass> expectedPasses()
{
    const OrbitHistory orbit(ParseElementSets(ElementSets::SunSynchronous, QString(), ElementSets::Catalogue,
                                              ElementSets::SunSynchronousEpoch)
                                 .sets);
    const Result<QList<Pass>> passes = FindPasses(orbit, Observer({48.1507, 11.5691, 0.52}),
                                                  ElementSets::SunSynchronousEpoch,
                                                  ElementSets::SunSynchronousEpoch + 86400, 5);
    return passes ? *passes : QList<Pass>();
}

QString utcText(double utc)
{
    // Formats seconds since the epoch as UTC text to the second. llround takes 1796562000.6 to
    // 1796562001, so half seconds round away from zero.
    return QDateTime::fromSecsSinceEpoch(qint64(std::llround(utc)), Qt::UTC).toString(u"yyyy-MM-dd HH:mm:ss");
}

// Checks the program's stdout against expectedPasses(): one JSON object per line, in the same
// order and the same count.
void checkPasses(const QByteArray &out)
{
    // trimmed() drops the final newline, so N passes give N lines rather than N plus an empty one.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    const QList<Pass> expected = expectedPasses();
    // At least three passes are required, so zero on both sides cannot pass for agreement.
    QVERIFY(expected.size() >= 3);
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject pass = QJsonDocument::fromJson(lines[i]).object();
        // QJsonObject::keys() comes back sorted, so this also rules out any member beyond these
        // six.
        QCOMPARE(pass.keys(), QStringList({"aos", "aos_azimuth", "los", "los_azimuth", "max_elevation", "tca"}));
        QCOMPARE(pass[u"aos"].toString(), utcText(expected[i].aos));
        QCOMPARE(pass[u"tca"].toString(), utcText(expected[i].tca));
        QCOMPARE(pass[u"los"].toString(), utcText(expected[i].los));
        // max_elevation is printed to one decimal: 37.46 becomes 374.6, rounds to 375 and compares
        // as 37.5.
        QCOMPARE(pass[u"max_elevation"].toDouble(), std::round(expected[i].maxElevation * 10) / 10);
        QVERIFY(pass[u"max_elevation"].toDouble() >= 5);
    }
}
}

// The element file holds another satellite's set first. Only the set matching NORAD 99999 may be
// used, and a clean run writes nothing on stderr.
void TestBatchOrbit::passes_areJsonLinesOfThePassesOverTheStation()
{
    StationHome home;
    home.writeConfIni(Station);
    const QString tle = home.writeLog(QStringLiteral("all.tle"), OtherSatellite + ElementSets::SunSynchronous);
    const Run run = decode(home, QStringList{"--tle", tle, "--passes"} + Day);
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    checkPasses(run.out);
}

// Without --tle, the element file comes from the TLE key of conf.ini.
void TestBatchOrbit::passes_takeTheElementFileOfConfIni()
{
    StationHome home;
    const QString tle = home.writeLog(QStringLiteral("q.tle"), ElementSets::SunSynchronous);
    home.writeConfIni(Station + "TLE = " + tle.toUtf8() + '\n');
    const Run run = decode(home, QStringList{"--passes"} + Day);
    QVERIFY2(run.status == 0, run.err.constData());
    checkPasses(run.out);
}

// A set with a bad checksum is reported on stderr with its file and line number and then skipped.
// The passes still come from the good set after it.
void TestBatchOrbit::badElementLines_areSaidAndTheRestApplies()
{
    StationHome home;
    home.writeConfIni(Station);
    QByteArray broken = ElementSets::StationLike;
    // Index 68 is the 69th character of the first element line, its checksum digit. Swapping 0 and
    // 1 always changes that digit, whatever it was.
    broken[68] = broken[68] == '0' ? '1' : '0';
    const QString tle = home.writeLog(QStringLiteral("q.tle"), broken + ElementSets::SunSynchronous);
    const Run run = decode(home, QStringList{"--tle", tle, "--passes"} + Day);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith("quendar-decode: " + QFile::encodeName(tle) + ":1: the checksum is "),
             run.err.constData());
    // Exactly one line on stderr: the broken set is reported once and nothing else is said.
    QCOMPARE(run.err.count('\n'), 1);
    checkPasses(run.out);
}

// Each row gives the conf.ini text, the element file bytes, the arguments, the expected exit
// status and the start of stderr. The test function writes the element file and puts its path
// wherever @TLE@ appears.
void TestBatchOrbit::badInput_isRefusedWithItsReason_data()
{
    QTest::addColumn<QByteArray>("confIni");
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QStringList passes = QStringList{"--tle", "@TLE@", "--passes"} + Day;
    // Usage and configuration errors exit with 2. The last two rows, a wrong catalogue number and
    // an orbit that cannot be computed, exit with 7.
    QTest::addRow("no elements") << Station << QByteArray() << QStringList{"--passes"} << 2
                                 << "quendar-decode: --passes needs the satellite's orbital elements: --tle FILE, or "
                                    "TLE = FILE in conf.ini";
    QTest::addRow("no location") << QByteArray("NORAD = 99999\n") << ElementSets::SunSynchronous << passes << 2
                                 << "quendar-decode: --passes needs the station's LOCATION in conf.ini";
    // A latitude of 91 is outside -90..90, and the offending value is quoted back in the message.
    QTest::addRow("location out of range") << QByteArray("LOCATION = 91,11\n") << ElementSets::SunSynchronous
                                           << passes << 2
                                           << "quendar-decode: LOCATION in conf.ini is not a Maidenhead locator nor "
                                              "LAT,LON in degrees within -90..90 and -180..180: \"91,11\"";
    // A unit after the number makes the whole value fail as a number.
    QTest::addRow("altitude not a number") << QByteArray("LOCATION = JN58td\nALTITUDE = 520 m\n")
                                           << ElementSets::SunSynchronous << passes << 2
                                           << "quendar-decode: ALTITUDE in conf.ini is not metres within -500..9000: "
                                              "\"520 m\"";
    QTest::addRow("minimum elevation too high") << QByteArray("LOCATION = JN58td\nMIN_ELEVATION = 95\n")
                                                << ElementSets::SunSynchronous << passes << 2
                                                << "quendar-decode: MIN_ELEVATION in conf.ini is not degrees within "
                                                   "-5..89: \"95\"";
    // A log file among the arguments is refused, since --passes reads none.
    QTest::addRow("with a log") << Station << ElementSets::SunSynchronous << passes + QStringList{"x.kss"} << 2
                                << "quendar-decode: --passes lists the predicted passes; it reads no log and no "
                                   "archive";
    QTest::addRow("with an export") << Station << ElementSets::SunSynchronous << passes + QStringList{"--csv"} << 2
                                    << "quendar-decode: --passes takes no --csv";
    QTest::addRow("to before from") << Station << ElementSets::SunSynchronous
                                    << QStringList{"--tle", "@TLE@", "--passes", "--from", "2026-12-07", "--to",
                                                   "2026-12-06"}
                                    << 2 << "quendar-decode: --to is not after --from";
    // The file only holds the 25544 set. The message names both the number looked for and the
    // numbers found.
    QTest::addRow("another satellite only") << Station << OtherSatellite << passes << 7
                                            << "quendar-decode: @TLE@: no set of catalogue number 99999 (the station's "
                                               "NORAD); the file holds sets of 25544";
    // Only the start of the failing time is matched, so the exact moment the Decaying set stops
    // computing is not pinned down.
    QTest::addRow("decayed orbit") << Station << ElementSets::Decaying
                                   << QStringList{"--tle", "@TLE@", "--passes", "--from", "2026-12-08", "--to",
                                                  "2027-01-08"}
                                   << 7 << "quendar-decode: the orbit cannot be computed at 2026-12-";
}

// Runs one row: a fresh home, the row's conf.ini and element file, then the program. Nothing may
// reach stdout when input is refused.
void TestBatchOrbit::badInput_isRefusedWithItsReason()
{
    QFETCH(QByteArray, confIni);
    QFETCH(QByteArray, elements);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    StationHome home;
    home.writeConfIni(confIni);
    const QString tle = home.writeLog(QStringLiteral("q.tle"), elements);
    // The path is only known once the file is written, so it goes into both the arguments and the
    // expected message here.
    arguments.replaceInStrings(QStringLiteral("@TLE@"), tle);
    message.replace(QStringLiteral("@TLE@"), tle);
    const Run run = decode(home, arguments);
    QCOMPARE(run.status, status);
    // This is a prefix match, so the message may go on after the part the row fixes.
    QVERIFY2(QString::fromUtf8(run.err).startsWith(message), run.err.constData());
    QCOMPARE(run.out, QByteArray());
}

namespace {
// Two beacons under one stamp, one under a binary stamp, one under none.
QByteArray placedLog()
{
    // 14:09:35 UTC on the same day, in milliseconds for the binary stamp. That is 4175 s after the
    // 13:00:00 text stamp.
    const qint64 later = QDateTime(QDate(2026, 12, 6), QTime(14, 9, 35), Qt::UTC).toMSecsSinceEpoch();
    return KissBytes::framed(KissBytes::beacon()) + KissBytes::stamp("2026-12-06 13:00:00")
        + KissBytes::framed(KissBytes::beacon()) + KissBytes::framed(KissBytes::beacon())
        + KissBytes::binaryStamp(quint64(later)) + KissBytes::framed(KissBytes::beacon());
}

// The line with its "orbit" object taken out.
QByteArray withoutOrbit(const QByteArray &line)
{
    // The key is looked for only after a preceding member, as the listing writes it.
    const qsizetype start = line.indexOf(",\"orbit\":{");
    if (start < 0)
        return line;
    // Cuts up to the first closing brace after the key. That brace closes the object, because none
    // of the orbit object's values is itself an object.
    return line.left(start) + line.mid(line.indexOf('}', start) + 1);
}
}

// A listing without elements must not change when conf.ini gives the station: stdout and stderr
// stay the same byte for byte.
void TestBatchOrbit::listing_withoutElements_isAsBefore()
{
    StationHome bare;
    const QString log = bare.writeLog(QStringLiteral("pass.kss"), placedLog());
    const Run before = decode(bare, {log});
    QCOMPARE(before.status, 0);
    // Four lines, one per beacon, including the one heard before any stamp.
    QCOMPARE(before.out.count('\n'), 4);
    // The station known, its elements not: the same bytes.
    StationHome station;
    station.writeConfIni(Station);
    const Run after = decode(station, {log});
    QCOMPARE(after.status, 0);
    QCOMPARE(after.out, before.out);
    QCOMPARE(after.err, before.err);
}

// With --tle, each listed beacon that has a reception time gains an orbit object. Its values must
// match PlaceAt for the station at that time, and the rest of each line stays exactly as it was
// without elements.
void TestBatchOrbit::listing_withElements_addsEachBeaconsPlace()
{
    StationHome home;
    home.writeConfIni(Station);
    const QString log = home.writeLog(QStringLiteral("pass.kss"), placedLog());
    const QString tle = home.writeLog(QStringLiteral("q.tle"), ElementSets::SunSynchronous);
    // The same log listed without --tle gives the lines to compare against.
    const Run without = decode(home, {log});
    const Run with = decode(home, {"--tle", tle, log});
    QCOMPARE(with.status, 0);
    QCOMPARE(with.err, QByteArray());
    const QList<QByteArray> lines = with.out.split('\n');
    const QList<QByteArray> plain = without.out.split('\n');
    // split keeps the empty piece after the last newline, so both lists end with it, and the loop
    // visits only the first four.
    QCOMPARE(lines.size(), plain.size());
    const OrbitHistory orbit(ParseElementSets(ElementSets::SunSynchronous, QString(), ElementSets::Catalogue,
                                              ElementSets::SunSynchronousEpoch)
                                 .sets);
    const Observer munich({48.1507, 11.5691, 0.52});
    // Reception times in log order: none for the first beacon, the 13:00:00 stamp for the next
    // two, and 4175 s later (14:09:35) for the one under the binary stamp.
    const double times[] = {0, 1796562000, 1796562000, 1796566175};
    for (qsizetype i = 0; i < 4; ++i) {
        // Everything else as without the elements.
        QCOMPARE(withoutOrbit(lines[i]), plain[i]);
        const QJsonObject place = QJsonDocument::fromJson(lines[i]).object()[u"orbit"].toObject();
        if (times[i] == 0) {   // no reception time, no place
            QVERIFY(place.isEmpty());
            continue;
        }
        // The expected place uses the same element set and observer the program is given.
        const Result<OrbitPlace> expected = PlaceAt(orbit, times[i], &munich);
        QVERIFY(expected);
        // Keys are sorted, so this checks for exactly these seven members and no more.
        QCOMPARE(place.keys(), QStringList({"altitude", "azimuth", "elevation", "latitude", "longitude", "range",
                                            "sunlit"}));
        // The tolerances cover the digits the program prints: 1e-4 degrees for the sub-satellite
        // point, 1e-3 for altitude and range, and 0.01 for the look angles.
        QVERIFY(std::abs(place[u"latitude"].toDouble() - expected->subSatellite.latitude) < 1e-4);
        QVERIFY(std::abs(place[u"longitude"].toDouble() - expected->subSatellite.longitude) < 1e-4);
        QVERIFY(std::abs(place[u"altitude"].toDouble() - expected->subSatellite.altitude) < 1e-3);
        QCOMPARE(place[u"sunlit"].toBool(), expected->sunlit);
        QVERIFY(std::abs(place[u"elevation"].toDouble() - expected->look->elevation) < 0.01);
        QVERIFY(std::abs(place[u"azimuth"].toDouble() - expected->look->azimuth) < 0.01);
        QVERIFY(std::abs(place[u"range"].toDouble() - expected->look->range) < 1e-3);
    }
    // The binary stamp is at the first pass's TCA: the satellite is high.
    QVERIFY(QJsonDocument::fromJson(lines[3]).object()[u"orbit"][u"elevation"].toDouble() > 20);
}

// Elements 30 days older than the log's stamps still give places, each marked stale, while stderr
// warns a single time.
void TestBatchOrbit::listing_staleSet_isSaidOnce()
{
    StationHome home;
    const QString log = home.writeLog(QStringLiteral("pass.kss"), placedLog());
    // A set from a month before: every place is stale.
    QByteArray old = ElementSets::SunSynchronous;
    // Epoch day 340.5 becomes 310.5, which is 2026-11-06 12:00 UTC, 30 days before the December 6
    // 13:00 stamp and so past the 14-day limit.
    old.replace("26340.50000000", "26310.50000000");
    const QByteArray lines = ElementSets::Checked(old.left(68)) + '\n' + old.mid(70);
    const QString tle = home.writeLog(QStringLiteral("q.tle"), lines);
    const Run run = decode(home, {"--tle", tle, log});
    QCOMPARE(run.status, 0);
    // Three stale marks, because the beacon with no time has no place to mark.
    QCOMPARE(run.out.count("\"stale\":true"), 3);
    // One warning for the whole run, even though three places are stale.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("quendar-decode: the orbital elements nearest to 2026-12-06 13:00:00 UTC are of "
                                "2026-11-06 12:00:00 UTC, more than 14 days away"),
             run.err.constData());
}

// No application object is created; the processes here are driven only by their blocking waits.
QTEST_APPLESS_MAIN(TestBatchOrbit)
#include "tst_batch_orbit.moc"
