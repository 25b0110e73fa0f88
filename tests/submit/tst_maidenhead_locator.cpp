// A station's place as radio amateurs give it: Maidenhead locators and their
// centres, and the location of the station that takes either form.
#include "settings/maidenhead_locator.h"
#include "station_identity.h"

#include <QTest>

#include <cmath>

class TestMaidenheadLocator : public QObject
{
    Q_OBJECT

private slots:
    void centre_data();
    void centre();
    void notALocator_refused_data();
    void notALocator_refused();
    void location_takesLocatorOrDegrees_data();
    void location_takesLocatorOrDegrees();
};

namespace {
// Closer than a metre on the ground.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}
}

void TestMaidenheadLocator::centre_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    // Centres worked out by hand: field, square, subsquare and extended
    // square, each adding its steps, then half of the last step.
    QTest::addRow("square, 4 characters") << "JO62" << 52.5 << 13.0;
    QTest::addRow("subsquare, 6 characters") << "JO62qm" << 52 + 12.0 / 24 + 1.0 / 48 << 12 + 16.0 / 12 + 1.0 / 24;
    QTest::addRow("extended square, 8 characters")
        << "JO62qm52" << 52.5 + 2.0 / 240 + 1.0 / 480 << 12 + 16.0 / 12 + 5.0 / 120 + 1.0 / 240;
    QTest::addRow("letter case ignored") << "jo62QM" << 52 + 12.0 / 24 + 1.0 / 48 << 12 + 16.0 / 12 + 1.0 / 24;
    QTest::addRow("west and north: FN31pr") << "FN31pr" << 41 + 17.0 / 24 + 1.0 / 48 << -74 + 15.0 / 12 + 1.0 / 24;
    QTest::addRow("east and south: QF56od") << "QF56od" << -90 + 50 + 6 + 3.0 / 24 + 1.0 / 48
                                            << -180 + 320 + 10 + 14.0 / 12 + 1.0 / 24;
    QTest::addRow("south-west corner of the world") << "AA00aa00" << -90 + 1.0 / 480 << -180 + 1.0 / 240;
    QTest::addRow("north-east corner of the world") << "RR99xx99" << 90 - 1.0 / 480 << 180 - 1.0 / 240;
}

void TestMaidenheadLocator::centre()
{
    QFETCH(QString, locator);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const std::optional<LocatorCentre> centre = ParseMaidenheadLocator(locator);
    QVERIFY(centre);
    QVERIFY2(near(centre->latitude, latitude), qPrintable(QString::number(centre->latitude, 'f', 9)));
    QVERIFY2(near(centre->longitude, longitude), qPrintable(QString::number(centre->longitude, 'f', 9)));
}

void TestMaidenheadLocator::notALocator_refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("empty") << "";
    QTest::addRow("field alone") << "JO";
    QTest::addRow("odd length") << "JO62q";
    QTest::addRow("10 characters") << "JO62qm52ab";
    QTest::addRow("field letter beyond R") << "SO62";
    QTest::addRow("subsquare letter beyond X") << "JO62ym";
    QTest::addRow("letter where a digit goes") << "JOA2";
    QTest::addRow("digit where a letter goes") << "J062";
    QTest::addRow("letters in the extended square") << "JO62qmab";
    QTest::addRow("blank inside") << "JO62 qm";
    QTest::addRow("a letter beyond ASCII that upper-cases to I") << QStringLiteral("JO62q\u0131");
    QTest::addRow("degrees") << "52.5,13.4";
}

void TestMaidenheadLocator::notALocator_refused()
{
    QFETCH(QString, text);
    QVERIFY(!ParseMaidenheadLocator(text));
}

void TestMaidenheadLocator::location_takesLocatorOrDegrees_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addRow("degrees") << "48.1,-11.5" << true << 48.1 << -11.5;
    QTest::addRow("locator") << "JO62qm" << true << 52 + 12.0 / 24 + 1.0 / 48 << 12 + 16.0 / 12 + 1.0 / 24;
    QTest::addRow("locator between blanks") << " JO62 " << true << 52.5 << 13.0;
    QTest::addRow("latitude beyond 90") << "91,0" << false << 0.0 << 0.0;
    QTest::addRow("not a locator either") << "JO62q" << false << 0.0 << 0.0;
}

void TestMaidenheadLocator::location_takesLocatorOrDegrees()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const std::optional<Location> location = ParseLocation(text);
    QCOMPARE(bool(location), taken);
    if (taken) {
        QVERIFY(near(location->latitude, latitude));
        QVERIFY(near(location->longitude, longitude));
    }
}

QTEST_APPLESS_MAIN(TestMaidenheadLocator)
#include "tst_maidenhead_locator.moc"
