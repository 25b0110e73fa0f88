/*
 * Checks how an orbit history built from several element sets answers for a given instant: which
 * set it uses, when it counts as stale, how a decaying orbit fails, and what a place looks like
 * with and without a station. Each test parses a fixed set text through sets() into an
 * OrbitHistory, then compares its answers with an Sgp4 made from one set alone or with simple
 * geometry. The sunlit tests build positions along the Sun's direction and square to it, so the
 * shadow's edge can be placed on either side.
 */
#include "element_sets.h"

#include "orbit/orbit_history.h"
#include "orbit/sun.h"

#include <QTest>

#include <cmath>

class TestOrbitHistory : public QObject
{
    Q_OBJECT

private slots:
    void nearestEpoch_computesEachInstant_data();
    void nearestEpoch_computesEachInstant();
    void stale_beyondMaxAgeFromTheNearestSet_data();
    void stale_beyondMaxAgeFromTheNearestSet();
    void decayedOrbit_failsWithItsReasonNeverANumberThatIsNot();
    void sunlit_outsideTheShadowOfTheSunsCentre_data();
    void sunlit_outsideTheShadowOfTheSunsCentre();
    void sunlitShare_ofALowOrbitIsAboutTwoThirds();
    void place_looksFromTheStationOnlyWhenOneIsGiven();
};

namespace {
constexpr double Later = 4102444800;   // 2100-01-01
// Seconds in a day, so rows given in days land on the epochs' scale of seconds.
constexpr double Day = 86400;

QList<ElementSet> sets(const QByteArray &text)
{
    // Only the parsed sets are kept; whatever else the parse returns is dropped.
    return ParseElementSets(text, QStringLiteral("q.tle"), ElementSets::Catalogue, Later).sets;
}

// The sun-synchronous set and the station-like one, 18 hours apart.
const QByteArray History = ElementSets::SunSynchronous + ElementSets::StationLike;
}

// The two epochs are 18 hours apart, so the midpoint is at 9 hours: at 8.9 the first set is
// nearer, at 9.1 the second. Instants outside the span take the nearest end set.
void TestOrbitHistory::nearestEpoch_computesEachInstant_data()
{
    QTest::addColumn<double>("hours");   // from the first epoch
    QTest::addColumn<double>("inclination");
    QTest::addRow("long before the first") << -200.0 << 97.4512;
    QTest::addRow("just before the midpoint") << 8.9 << 97.4512;
    QTest::addRow("just after the midpoint") << 9.1 << 51.6412;
    QTest::addRow("long after the last") << 300.0 << 51.6412;
}

void TestOrbitHistory::nearestEpoch_computesEachInstant()
{
    QFETCH(double, hours);
    QFETCH(double, inclination);
    const OrbitHistory orbit(sets(History));
    const double utc = ElementSets::SunSynchronousEpoch + hours * 3600;
    QCOMPARE(orbit.nearestSet(utc).inclination, inclination);
    const Result<Sgp4> alone = Sgp4::Create(orbit.nearestSet(utc));
    QVERIFY(alone);
    // Sgp4 takes minutes from its own set's epoch. At 9.1 hours the nearest set is the one 18
    // hours on, so this is (9.1 - 18) * 60 = -534 minutes, propagating backwards.
    const Result<TemeState> expected = alone->At((utc - alone->epoch()) / 60);
    const Result<TemeState> state = orbit.stateAt(utc);
    QVERIFY(expected && state);
    // Positions must match exactly, so stateAt must use the nearest set alone and never blend two.
    QCOMPARE(state->position, expected->position);
}

void TestOrbitHistory::stale_beyondMaxAgeFromTheNearestSet_data()
{
    QTest::addColumn<double>("days");   // from the first epoch
    QTest::addColumn<bool>("stale");
    QTest::addRow("13.9 days before") << -13.9 << false;
    QTest::addRow("14.1 days before") << -14.1 << true;
    QTest::addRow("between the sets") << 0.5 << false;
    QTest::addRow("14.6 days after, 13.9 from the last") << 14.65 << false;
    QTest::addRow("14.1 days after the last") << 0.75 + 14.1 << true;
}

void TestOrbitHistory::stale_beyondMaxAgeFromTheNearestSet()
{
    QFETCH(double, days);
    QFETCH(bool, stale);
    const OrbitHistory orbit(sets(History));
    QCOMPARE(orbit.isStale(ElementSets::SunSynchronousEpoch + days * Day), stale);
}

void TestOrbitHistory::decayedOrbit_failsWithItsReasonNeverANumberThatIsNot()
{
    const OrbitHistory orbit(sets(ElementSets::Decaying));
    QVERIFY(!orbit.isEmpty());
    const double epoch = orbit.sets()[0].epoch;
    int failed = 0;
    // Steps of 7 minutes over 30 days. Each failure must name decay, each success must be finite
    // and above ground, and at least one step must fail.
    for (double minutes = 0; minutes < 30 * 1440; minutes += 7) {
        const Result<OrbitPlace> place = PlaceAt(orbit, epoch + minutes * 60, nullptr);
        if (!place) {
            QVERIFY2(place.failure().what.startsWith(QLatin1String("the orbit has decayed")),
                     qPrintable(FailureText(place.failure())));
            ++failed;
            continue;
        }
        QVERIFY(std::isfinite(place->subSatellite.latitude) && std::isfinite(place->subSatellite.longitude)
                && std::isfinite(place->subSatellite.altitude));
        QVERIFY(place->subSatellite.altitude > 0);
    }
    QVERIFY(failed > 0);
}

void TestOrbitHistory::sunlit_outsideTheShadowOfTheSunsCentre_data()
{
    // Positions in km: x towards the Sun, y across it.
    QTest::addColumn<double>("towards");
    QTest::addColumn<double>("across");
    QTest::addColumn<bool>("sunlit");
    QTest::addRow("between the Earth and the Sun") << 7000.0 << 0.0 << true;
    QTest::addRow("behind the Earth") << -7000.0 << 0.0 << false;
    QTest::addRow("over the terminator") << 0.0 << 7000.0 << true;
    // These two rows bracket the shadow's edge between 6370 and 6390 km across.
    QTest::addRow("behind, just inside the edge") << -7000.0 << 6370.0 << false;
    QTest::addRow("behind, just outside the edge") << -7000.0 << 6390.0 << true;
}

void TestOrbitHistory::sunlit_outsideTheShadowOfTheSunsCentre()
{
    QFETCH(double, towards);
    QFETCH(double, across);
    QFETCH(bool, sunlit);
    const Vector3 sun = SunPosition(ElementSets::SunSynchronousEpoch);
    const double distance = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    // Confirms the Sun's position is in km, about one astronomical unit away.
    QVERIFY(distance > 1.47e8 && distance < 1.53e8);
    // A direction square to the Sun's, in the equator's plane.
    const double flat = std::hypot(sun[0], sun[1]);
    // Dividing (-y, x) by the Sun's length in the equator's plane gives a unit vector whose dot
    // product with the Sun's is zero.
    const Vector3 side = {-sun[1] / flat, sun[0] / flat, 0};
    Vector3 satellite;
    for (size_t i = 0; i < 3; ++i)
        satellite[i] = towards * sun[i] / distance + across * side[i];
    QCOMPARE(IsSunlit(satellite, sun), sunlit);
}

// A 500 km orbit spends about a third of each revolution in the shadow, more
// or less with the season and the orbit's plane; never none, never half.
void TestOrbitHistory::sunlitShare_ofALowOrbitIsAboutTwoThirds()
{
    const OrbitHistory orbit(sets(ElementSets::StationLike));
    const double epoch = orbit.sets()[0].epoch;
    int lit = 0;
    // One sample a minute over a day; the sunlit flag adds 1 when set, and the bounds mean 792 to
    // 1152 lit minutes.
    const int samples = 1440;
    for (int i = 0; i < samples; ++i) {
        const Result<OrbitPlace> place = PlaceAt(orbit, epoch + i * 60.0, nullptr);
        QVERIFY(place);
        lit += place->sunlit;
    }
    QVERIFY2(lit > samples * 0.55 && lit < samples * 0.8, qPrintable(QString::number(lit)));
}

void TestOrbitHistory::place_looksFromTheStationOnlyWhenOneIsGiven()
{
    const OrbitHistory orbit(sets(ElementSets::SunSynchronous));
    const double utc = orbit.sets()[0].epoch + 3600;
    const Result<OrbitPlace> alone = PlaceAt(orbit, utc, nullptr);
    QVERIFY(alone);
    QVERIFY(!alone->look);
    QVERIFY(!alone->stale);
    // The station right under the satellite sees it overhead, at its height.
    const Observer under({alone->subSatellite.latitude, alone->subSatellite.longitude, 0});
    const Result<OrbitPlace> seen = PlaceAt(orbit, utc, &under);
    QVERIFY(seen && seen->look);
    QVERIFY(seen->look->elevation > 89.99);
    // Overhead, the distance to the satellite is its height, so range and altitude must agree
    // within 0.001.
    QVERIFY(std::abs(seen->look->range - alone->subSatellite.altitude) < 0.001);
}

QTEST_APPLESS_MAIN(TestOrbitHistory)
#include "tst_orbit_history.moc"
