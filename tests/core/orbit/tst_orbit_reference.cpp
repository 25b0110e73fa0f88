/*
 * Checks the orbit code against a reference script that wraps python3-sgp4 and python3-skyfield.
 * The script is asked through OrbitReference::Ask in one of three modes ("verification", "track"
 * or "passes"), each with a JSON request. The test then walks the returned JSON array and compares
 * our result for each row within fixed tolerances. The parser feeds Sgp4 or OrbitHistory, which in
 * turn feed PlaceAt, Observer::look and FindPasses, so a failing row points at the first stage
 * that disagrees. When the script gives no answer, the ASK macro skips the test instead of failing
 * it.
 */
#include "element_sets.h"
#include "orbit_reference.h"

#include "orbit/earth_frames.h"
#include "orbit/orbit_history.h"
#include "orbit/pass_finder.h"
#include "orbit/sgp4.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cmath>

// The orbit against independent implementations: python3-sgp4 for the
// states in the element sets' frame, python3-skyfield for the places on the
// WGS-84 ellipsoid, the look angles and the passes.
class TestOrbitReference : public QObject
{
    Q_OBJECT

private slots:
    void verificationSets_matchSgp4();
    void ourSets_matchSgp4AndSkyfield_data();
    void ourSets_matchSgp4AndSkyfield();
    void passes_matchSkyfieldsEvents_data();
    void passes_matchSkyfieldsEvents();
};

namespace {
// Distances compared here are in kilometres, so Metre turns a tolerance such as 10 * Metre into
// 0.01.
constexpr double Km = 1;
constexpr double Metre = 0.001 * Km;
// Far after every epoch: no set is refused for lying in the future.
constexpr double Later = 4102444800;   // 2100-01-01

// Latitude and longitude are in degrees and height in metres; the height goes to the reference
// script in metres and to Observer in kilometres.
struct Station
{
    double latitude;
    double longitude;
    double metres;
};
// Munich, Longyearbyen (near the pole) and Quito (near the equator, high).
const Station Stations[] = {{48.1507, 11.5691, 520}, {78.2232, 15.6267, 450}, {-0.1807, -78.4678, 2850}};

// Returns a null document when the script gives no answer, and the caller treats that as "skip". A
// ModuleNotFoundError in the error text gets an extra warning, so a missing Python module is named
// rather than only showing up as a skipped test.
QJsonDocument ask(const QString &mode, const QJsonObject &request = {})
{
    QString error;
    const std::optional<QJsonDocument> answer = OrbitReference::Ask(QStringLiteral(ORBIT_REFERENCE), mode,
                                                                    QJsonDocument(request), &error);
    if (!answer && error.contains(QLatin1String("ModuleNotFoundError")))
        qWarning("python3-sgp4 or python3-skyfield is missing: %s", qPrintable(error));
    return answer.value_or(QJsonDocument());
}

// Declares var in the calling scope and returns from the test through QSKIP when it is null, so it
// can only be used inside a test slot and before any use of var.
#define ASK(var, ...)                                                                                            \
    const QJsonDocument var = ask(__VA_ARGS__);                                                                  \
    if (var.isNull())                                                                                            \
        QSKIP("the reference script did not answer: python3-sgp4 and python3-skyfield are needed");

// Euclidean distance between our vector and a JSON array of three numbers; for example (0,0,0)
// against [3,4,0] gives 5.
double distance(const Vector3 &a, const QJsonValue &b)
{
    double sum = 0;
    for (size_t i = 0; i < 3; ++i)
        sum += std::pow(a[i] - b[qsizetype(i)].toDouble(), 2);
    return std::sqrt(sum);
}

// Parsed with no catalogue filter. If the text does not give exactly one set, the problems are
// printed and value(0) yields a default ElementSet, so the caller's checks fail instead of
// indexing past the end.
ElementSet onlySet(const QByteArray &lines)
{
    const ElementsReading reading = ParseElementSets(lines, QStringLiteral("sets.tle"), std::nullopt, Later);
    if (reading.sets.size() != 1)
        qWarning() << reading.problemTexts();
    return reading.sets.value(0);
}

// Smallest angle between two directions in degrees, whatever their order or sign; for example 359
// and 1 give fmod(358, 360) = 358, and min(358, 2) = 2.
double angleBetween(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}
}

// Each reference entry carries two lines, a deep flag and samples of minutes from the epoch, each
// with r and v or a nonzero error. Deep-space sets must be refused with exactly one problem;
// near-earth sets are propagated at every sample minute.
void TestOrbitReference::verificationSets_matchSgp4()
{
    ASK(answer, QStringLiteral("verification"));
    int nearEarth = 0;
    int compared = 0;
    for (const QJsonValue &value : answer.array()) {
        const QJsonObject set = value.toObject();
        // A few lines of the file carry a wrong checksum; the elements are what
        // is checked here.
        const QByteArray lines = ElementSets::Checked(set[u"lines"][0].toString().toLatin1().left(68)) + '\n'
            + ElementSets::Checked(set[u"lines"][1].toString().toLatin1().left(68));
        const ElementsReading reading = ParseElementSets(lines, QStringLiteral("SGP4-VER.TLE"), std::nullopt, Later);
        const QJsonArray samples = set[u"samples"].toArray();
        if (set[u"deep"].toBool()) {
            QCOMPARE(reading.sets.size(), 0);
            QCOMPARE(reading.problems.size(), 1);
            QVERIFY2(reading.problems[0].reason.contains(QLatin1String("deep-space")),
                     qPrintable(reading.problems[0].reason));
            continue;
        }
        // The final count of 9 ties the test to the reference file's contents: it is the number of
        // sets not refused as deep-space.
        ++nearEarth;
        if (reading.sets.isEmpty()) {
            // Refused from the start: the reference fails at the epoch too.
            QVERIFY2(samples[0][u"error"].toInt() != 0, qPrintable(reading.problemTexts().join(u'\n')));
            continue;
        }
        const Result<Sgp4> model = Sgp4::Create(reading.sets[0]);
        QVERIFY(model);
        for (const QJsonValue &sample : samples) {
            const double minutes = sample[u"minutes"].toDouble();
            const Result<TemeState> state = model->At(minutes);
            const QByteArray where = lines.left(7) + " at " + QByteArray::number(minutes) + " min";
            // Where the reference fails at a minute, our model must fail there too; success in
            // either one alone is a mismatch.
            if (sample[u"error"].toInt() != 0) {
                QVERIFY2(!state, where.constData());
                continue;
            }
            // failure() is only reached when the state failed; the ternary keeps it away from a
            // successful result.
            QVERIFY2(state, (where + ": " + (state ? QByteArray() : FailureText(state.failure()).toUtf8())).constData());
            // Position must agree to one metre, and velocity to 1e-6 per component in the
            // reference's units.
            QVERIFY2(distance(state->position, sample[u"r"]) < 1 * Metre, where.constData());
            QVERIFY2(distance(state->velocity, sample[u"v"]) < 1e-6, where.constData());
            ++compared;
        }
    }
    QCOMPARE(nearEarth, 9);
    // Guards against a run where most samples end in errors and little is actually compared.
    QVERIFY(compared >= 150);
}

void TestOrbitReference::ourSets_matchSgp4AndSkyfield_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addRow("sun-synchronous") << ElementSets::SunSynchronous;
    QTest::addRow("station-like, heavy drag") << ElementSets::StationLike;
    QTest::addRow("eccentric, near-polar") << ElementSets::Eccentric;
    QTest::addRow("decaying") << ElementSets::Decaying;
}

// For each instant this checks the state, the sub-satellite place and the look angles from all
// three stations against one reference row.
void TestOrbitReference::ourSets_matchSgp4AndSkyfield()
{
    QFETCH(QByteArray, lines);
    const ElementSet set = onlySet(lines);
    QVERIFY(set.catalogueNumber == ElementSets::Catalogue);
    const OrbitHistory orbit({set});
    QJsonArray instants;
    // 401 instants over a week before and after the epoch, at an uneven step
    // so that they fall all over the orbit.
    for (int i = -200; i <= 200; ++i)
        instants.append(set.epoch + i * 3023.7);
    QJsonArray stations;
    for (const Station &station : Stations)
        stations.append(QJsonArray{station.latitude, station.longitude, station.metres});
    const QJsonArray pair{QString::fromLatin1(set.line1), QString::fromLatin1(set.line2)};
    // The reply holds one row per instant, with utc, r, v or an error, place as latitude,
    // longitude and altitude, and looks per station in the order they were sent.
    ASK(answer, QStringLiteral("track"), {{u"lines"_qs, pair}, {u"instants"_qs, instants}, {u"stations"_qs, stations}});

    int compared = 0;
    for (const QJsonValue &row : answer.array()) {
        const double utc = row[u"utc"].toDouble();
        const Result<TemeState> state = orbit.stateAt(utc);
        const QByteArray where = "at " + UtcText(utc).toUtf8();
        if (row[u"error"].toInt() != 0) {
            QVERIFY2(!state, where.constData());
            continue;
        }
        QVERIFY2(state, (where + ": " + (state ? QByteArray() : FailureText(state.failure()).toUtf8())).constData());
        QVERIFY2(distance(state->position, row[u"r"]) < 1 * Metre, where.constData());
        QVERIFY2(distance(state->velocity, row[u"v"]) < 1e-6, where.constData());

        const Result<OrbitPlace> place = PlaceAt(orbit, utc, nullptr);
        QVERIFY(place);
        const QJsonArray reference = row[u"place"].toArray();
        const double latitude = reference[0].toDouble();
        // Degrees become kilometres at 111.3 km per degree; for example 0.00005° is about 5.6 m.
        const double northSouth = (place->subSatellite.latitude - latitude) * 111.3 * Km;
        // A degree of longitude shrinks with cos(latitude). At 78.2° it is about 111.3 × 0.204 ≈
        // 22.7 km, so the same angular error counts for less near the pole.
        const double eastWest = angleBetween(place->subSatellite.longitude, reference[1].toDouble()) * 111.3 * Km
            * std::cos(latitude * M_PI / 180);
        QVERIFY2(std::abs(northSouth) < 10 * Metre, where.constData());
        QVERIFY2(eastWest < 10 * Metre, where.constData());
        QVERIFY2(std::abs(place->subSatellite.altitude - reference[2].toDouble()) < 10 * Metre, where.constData());

        for (qsizetype s = 0; s < std::ssize(Stations); ++s) {
            const Station &station = Stations[s];
            // Height is converted from metres to kilometres for Observer.
            const Observer observer({station.latitude, station.longitude, station.metres / 1000});
            // The earth-fixed position is taken at the same utc as the state, so both sides see
            // the Earth at the same rotation.
            const LookAngles look = observer.look(TemeToEarthFixed(state->position, utc));
            const QJsonArray expected = row[u"looks"][s].toArray();
            QVERIFY2(std::abs(look.elevation - expected[0].toDouble()) < 0.01, where.constData());
            // Near the zenith a tiny position error swings the azimuth widely, so azimuth is only
            // compared below 89.9°.
            if (look.elevation < 89.9)
                QVERIFY2(angleBetween(look.azimuth, expected[1].toDouble()) < 0.01, where.constData());
            QVERIFY2(std::abs(look.range - expected[2].toDouble()) < 10 * Metre, where.constData());
        }
        ++compared;
    }
    // Ensures that most of the 401 instants actually compared rather than ending in errors.
    QVERIFY(compared >= 50);
}

void TestOrbitReference::passes_matchSkyfieldsEvents_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("station");
    QTest::addColumn<double>("minElevation");
    QTest::addRow("sun-synchronous, Munich") << ElementSets::SunSynchronous << 0 << 0.0;
    QTest::addRow("sun-synchronous, Longyearbyen") << ElementSets::SunSynchronous << 1 << 0.0;
    QTest::addRow("sun-synchronous, Quito above 10°") << ElementSets::SunSynchronous << 2 << 10.0;
    QTest::addRow("station-like, Munich above 5°") << ElementSets::StationLike << 0 << 5.0;
    QTest::addRow("eccentric, Longyearbyen above 3°") << ElementSets::Eccentric << 1 << 3.0;
}

// Compares whole passes from FindPasses, over the week after the epoch, with those built from
// Skyfield's rise, culmination and set events at the same least elevation.
void TestOrbitReference::passes_matchSkyfieldsEvents()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, station);
    QFETCH(double, minElevation);
    const ElementSet set = onlySet(lines);
    const OrbitHistory orbit({set});
    const Station &place = Stations[station];
    const double from = set.epoch;
    const double to = set.epoch + 7 * 86400;
    const QJsonArray pair{QString::fromLatin1(set.line1), QString::fromLatin1(set.line2)};
    ASK(answer, QStringLiteral("passes"),
        {{u"lines"_qs, pair},
         {u"station"_qs, QJsonArray{place.latitude, place.longitude, place.metres}},
         {u"from"_qs, from},
         {u"to"_qs, to},
         {u"min_elevation"_qs, minElevation}});

    // Skyfield's whole passes: a rise, the culminations, a set.
    struct Expected
    {
        // maxElevation starts at -90 so that the first culmination always replaces it.
        double aos = 0, tca = 0, los = 0, maxElevation = -90, aosAzimuth = 0, losAzimuth = 0;
    };
    QList<Expected> expected;
    std::optional<Expected> open;
    for (const QJsonValue &event : answer.array()) {
        // Kinds are 0 rise, 1 culmination and 2 set. A set with no open rise (a pass already under
        // way at from) is dropped. A rise with no set before the end is never appended. A later
        // rise replaces an unfinished one. Of several culminations, the highest one sets tca.
        const int kind = event[u"event"].toInt();
        const double utc = event[u"utc"].toDouble();
        if (kind == 0) {
            open = Expected{utc, 0, 0, -90, event[u"azimuth"].toDouble(), 0};
        } else if (kind == 1 && open && event[u"elevation"].toDouble() > open->maxElevation) {
            open->tca = utc;
            open->maxElevation = event[u"elevation"].toDouble();
        } else if (kind == 2 && open) {
            open->los = utc;
            open->losAzimuth = event[u"azimuth"].toDouble();
            expected.append(*open);
            open.reset();
        }
    }
    // At least three passes, so the comparison below cannot pass vacuously.
    QVERIFY(expected.size() >= 3);

    const Observer observer({place.latitude, place.longitude, place.metres / 1000});
    const Result<QList<Pass>> found = FindPasses(orbit, observer, from, to, minElevation);
    QVERIFY(found);
    // FindPasses gives a pass under way at either end of the window whole, so its times can fall
    // outside [from, to]; only passes wholly inside are kept, to match the reference list.
    QList<Pass> whole;
    for (const Pass &pass : *found) {
        if (pass.aos >= from && pass.los <= to)
            whole.append(pass);
    }
    // Same number of passes, compared pairwise in time order.
    QCOMPARE(whole.size(), expected.size());
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const Pass &pass = whole[i];
        const Expected &reference = expected[i];
        // The message shows each difference from the reference, so a failure tells how far off
        // every quantity is.
        const QByteArray which = QStringLiteral("pass at %1: AOS %2 s, TCA %3 s, LOS %4 s, max %5°, azimuths %6° %7°")
                                     .arg(UtcText(reference.aos))
                                     .arg(pass.aos - reference.aos)
                                     .arg(pass.tca - reference.tca)
                                     .arg(pass.los - reference.los)
                                     .arg(pass.maxElevation - reference.maxElevation)
                                     .arg(pass.aosAzimuth - reference.aosAzimuth)
                                     .arg(pass.losAzimuth - reference.losAzimuth)
                                     .toUtf8();
        // Times must agree within one second, maximum elevation within 0.05° and azimuths within
        // 0.1°.
        QVERIFY2(std::abs(pass.aos - reference.aos) < 1, which.constData());
        QVERIFY2(std::abs(pass.tca - reference.tca) < 1, which.constData());
        QVERIFY2(std::abs(pass.los - reference.los) < 1, which.constData());
        QVERIFY2(std::abs(pass.maxElevation - reference.maxElevation) < 0.05, which.constData());
        QVERIFY2(angleBetween(pass.aosAzimuth, reference.aosAzimuth) < 0.1, which.constData());
        QVERIFY2(angleBetween(pass.losAzimuth, reference.losAzimuth) < 0.1, which.constData());
    }
}

QTEST_APPLESS_MAIN(TestOrbitReference)
#include "tst_orbit_reference.moc"
