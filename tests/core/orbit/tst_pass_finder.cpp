/*
 * Exercises FindPasses on an OrbitHistory built from test element sets, always seen from Munich.
 * Together the checks show that passes are ordered and do not overlap. A pass under way at the
 * start of the window is returned whole. A higher least elevation trims and drops passes. An empty
 * history yields no passes, and a decaying orbit makes the whole search fail with a message.
 */
#include "element_sets.h"

#include "orbit/pass_finder.h"

#include <QTest>

class TestPassFinder : public QObject
{
    Q_OBJECT

private slots:
    void passes_areWholeOrderedAndAboveTheLeast();
    void passUnderWayAtTheStart_isGivenWhole();
    void higherLeastElevation_shortensAndDropsPasses();
    void noElements_noPasses();
    void decayedOrbit_failsSayingWhen();
};

namespace {
constexpr double Later = 4102444800;   // 2100-01-01
// Height is in kilometres: 0.52 is 520 m.
const Observer Munich({48.1507, 11.5691, 0.52});

// Only sets of ElementSets::Catalogue are kept, and any problems from parsing are ignored.
OrbitHistory orbitOf(const QByteArray &text)
{
    return OrbitHistory(ParseElementSets(text, QStringLiteral("q.tle"), ElementSets::Catalogue, Later).sets);
}
}

void TestPassFinder::passes_areWholeOrderedAndAboveTheLeast()
{
    const OrbitHistory orbit = orbitOf(ElementSets::SunSynchronous);
    const double from = ElementSets::SunSynchronousEpoch;
    const Result<QList<Pass>> passes = FindPasses(orbit, Munich, from, from + 86400, 0);
    QVERIFY(passes);
    // A sun-synchronous orbit passes over 48° north four to six times a day.
    QVERIFY2(passes->size() >= 4 && passes->size() <= 8, qPrintable(QString::number(passes->size())));
    // Starting at 0 lets the first aos pass; after that, each aos must follow the previous los, so
    // passes never overlap.
    double last = 0;
    for (const Pass &pass : *passes) {
        QVERIFY(pass.aos > last && pass.aos < pass.tca && pass.tca < pass.los);
        QVERIFY(pass.los - pass.aos < 20 * 60);
        QVERIFY(pass.maxElevation > 0 && pass.maxElevation <= 90);
        QVERIFY(!pass.stale);
        last = pass.los;
    }
}

void TestPassFinder::passUnderWayAtTheStart_isGivenWhole()
{
    const OrbitHistory orbit = orbitOf(ElementSets::SunSynchronous);
    const double from = ElementSets::SunSynchronousEpoch;
    const Result<QList<Pass>> all = FindPasses(orbit, Munich, from, from + 86400, 0);
    QVERIFY(all && all->size() > 1);
    const Pass second = (*all)[1];
    const double middle = (second.aos + second.los) / 2;
    // A 60-second window in the middle of the second pass must return that pass with its original
    // aos and los, not one clipped to the window.
    const Result<QList<Pass>> fromMiddle = FindPasses(orbit, Munich, middle, middle + 60, 0);
    QVERIFY(fromMiddle);
    QCOMPARE(fromMiddle->size(), 1);
    QCOMPARE((*fromMiddle)[0].aos, second.aos);
    QCOMPARE((*fromMiddle)[0].los, second.los);
}

void TestPassFinder::higherLeastElevation_shortensAndDropsPasses()
{
    const OrbitHistory orbit = orbitOf(ElementSets::SunSynchronous);
    const double from = ElementSets::SunSynchronousEpoch;
    // A two-day span gives enough passes that some stay below 20°.
    const Result<QList<Pass>> all = FindPasses(orbit, Munich, from, from + 2 * 86400, 0);
    const Result<QList<Pass>> high = FindPasses(orbit, Munich, from, from + 2 * 86400, 20);
    QVERIFY(all && high);
    QVERIFY(high->size() < all->size());
    QVERIFY(!high->isEmpty());
    for (const Pass &pass : *high) {
        QVERIFY(pass.maxElevation >= 20);
        // The same pass is found by a tca within one second. Its part above 20° must lie strictly
        // inside its part above 0°.
        const auto same = std::find_if(all->begin(), all->end(),
                                       [&](const Pass &p) { return std::abs(p.tca - pass.tca) < 1; });
        QVERIFY(same != all->end());
        QVERIFY(pass.aos > same->aos && pass.los < same->los);
    }
}

void TestPassFinder::noElements_noPasses()
{
    // An empty history is a success with no passes, not a failure.
    const Result<QList<Pass>> passes = FindPasses(OrbitHistory(), Munich, 0, 86400, 0);
    QVERIFY(passes);
    QVERIFY(passes->isEmpty());
}

void TestPassFinder::decayedOrbit_failsSayingWhen()
{
    const OrbitHistory orbit = orbitOf(ElementSets::Decaying);
    const double from = orbit.sets()[0].epoch;
    // A 30-day span from the epoch runs past the decay, so the search fails. The what text names
    // the time at which computing stopped, and the reason says why.
    const Result<QList<Pass>> passes = FindPasses(orbit, Munich, from, from + 30 * 86400, 0);
    QVERIFY(!passes);
    QVERIFY2(passes.failure().what.startsWith(QLatin1String("the orbit cannot be computed at 2026-12-")),
             qPrintable(passes.failure().what));
    QVERIFY2(passes.failure().reason.startsWith(QLatin1String("the orbit has decayed")),
             qPrintable(passes.failure().reason));
}

QTEST_APPLESS_MAIN(TestPassFinder)
#include "tst_pass_finder.moc"
