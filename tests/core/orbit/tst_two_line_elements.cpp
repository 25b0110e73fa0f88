/*
 * Tests ParseElementSets and ReadElementsFile: reading two-line element text with a file name, an
 * optional catalogue number to keep and a "now" time. Each reading yields sets and problems, and
 * problemTexts gives problems as "file:line: text" or "file: text". The tests cover layouts the
 * parser accepts, one message per kind of bad set with later good sets still read, choosing by
 * catalogue number, epoch order, and empty or unreadable files.
 */
#include "element_sets.h"

#include "orbit/two_line_elements.h"

#include <QTemporaryDir>
#include <QTest>

class TestTwoLineElements : public QObject
{
    Q_OBJECT

private slots:
    void goodSet_readsEveryElement();
    void forms_data();
    void forms();
    void badSet_isSaidAndTheRestApplies_data();
    void badSet_isSaidAndTheRestApplies();
    void otherSatellitesOnly_saysWhichTheFileHolds();
    void severalSatellitesWithoutNorad_keepsNone();
    void history_comesInEpochOrder();
    void emptyFile_isSaid();
    void missingFile_isSaid();
};

namespace {
constexpr double Later = 4102444800;   // 2100-01-01
const QByteArray Line1 = ElementSets::SunSynchronous.left(69);
const QByteArray Line2 = ElementSets::SunSynchronous.mid(70, 69);

// A line with one field changed and the checksum made right again.
QByteArray changed(const QByteArray &line, int column, const QByteArray &text)
{
    // column counts from 1. The checksum column is dropped, the text overwrites from column - 1,
    // and Checked appends a new checksum; for example changed(Line2, 9, "197.4512") rewrites
    // columns 9 to 16.
    QByteArray edited = line.left(68);
    edited.replace(column - 1, text.size(), text);
    return ElementSets::Checked(edited);
}
}

void TestTwoLineElements::goodSet_readsEveryElement()
{
    const ElementsReading reading = ParseElementSets(ElementSets::SunSynchronous, QStringLiteral("q.tle"),
                                                     ElementSets::Catalogue, Later);
    QVERIFY(reading.problems.isEmpty());
    QCOMPARE(reading.sets.size(), 1);
    const ElementSet &set = reading.sets[0];
    QCOMPARE(set.catalogueNumber, 99999);
    QCOMPARE(set.epoch, ElementSets::SunSynchronousEpoch);
    QCOMPARE(set.inclination, 97.4512);
    QCOMPARE(set.ascendingNode, 123.4567);
    QCOMPARE(set.eccentricity, 0.0012345);
    QCOMPARE(set.argumentOfPerigee, 87.6543);
    QCOMPARE(set.meanAnomaly, 272.4321);
    QCOMPARE(set.meanMotion, 15.21234567);
    QCOMPARE(set.bstar, 0.45678e-4);
    // line is the file line on which the set's first line stands.
    QCOMPARE(set.line, 1);
    QCOMPARE(set.line1, Line1);
    QCOMPARE(set.line2, Line2);
}

void TestTwoLineElements::forms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("line");
    QTest::addRow("two lines") << Line1 + '\n' + Line2 + '\n' << QString() << 1;
    QTest::addRow("with a name line") << "QUENDAR\n" + Line1 + '\n' + Line2 << QStringLiteral("QUENDAR") << 2;
    // The leading "0 " is taken off the name and the rest kept, including the trailing "1".
    QTest::addRow("three-line form's 0") << "0 QUENDAR 1\r\n" + Line1 + "\r\n" + Line2 + "\r\n"
                                         << QStringLiteral("QUENDAR 1") << 2;
    // A bare carriage return ends a line, and trailing spaces and tabs are ignored.
    QTest::addRow("carriage returns, trailing blanks") << Line1 + "  \r" + Line2 + "\t\r" << QString() << 1;
    QTest::addRow("comments and blank lines") << "# fetched by hand\n\n" + Line1 + '\n' + Line2 + "\n\n"
                                              << QString() << 3;
    // Column 54 starts the drag term; a minus sign there must still parse.
    QTest::addRow("negative drag term") << changed(Line1, 54, "-45678-4") + '\n' + Line2 << QString() << 1;
}

void TestTwoLineElements::forms()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(int, line);
    const ElementsReading reading = ParseElementSets(text, QStringLiteral("q.tle"), ElementSets::Catalogue, Later);
    QCOMPARE(reading.problemTexts(), QStringList());
    QCOMPARE(reading.sets.size(), 1);
    QCOMPARE(reading.sets[0].name, name);
    QCOMPARE(reading.sets[0].line, line);
    QCOMPARE(reading.sets[0].inclination, 97.4512);
}

void TestTwoLineElements::badSet_isSaidAndTheRestApplies_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("problem");
    QByteArray wrongSum = Line2;
    // Index 68 is column 69, the checksum.
    wrongSum[68] = '9';
    QTest::addRow("wrong checksum") << Line1 + '\n' + wrongSum
                                    << QStringLiteral("q.tle:2: the checksum is 9, but the line's columns add up to 8");
    QTest::addRow("short line") << Line1 + '\n' + Line2.left(60)
                                << QStringLiteral("q.tle:2: line 2 of a set has 60 columns; it needs 69");
    QTest::addRow("first line alone") << Line1 + "\nQUENDAR"
                                      << QStringLiteral("q.tle:1: a set's first line without its second line after it");
    QTest::addRow("second line alone") << Line2 << QStringLiteral("q.tle:1: a set's second line without its first line before it");
    QTest::addRow("stray text") << QByteArray("garbage\nmore garbage")
                                << QStringLiteral("q.tle:1: \"garbage\" is neither a line of a set nor the name line "
                                                  "before one");
    QTest::addRow("letters for a number") << Line1 + '\n' + changed(Line2, 9, " 97.4x12")
                                          << QStringLiteral("q.tle:2: the inclination \"97.4x12\" is not a number");
    QTest::addRow("inclination out of range") << Line1 + '\n' + changed(Line2, 9, "197.4512")
                                              << QStringLiteral("q.tle:2: the inclination 197.4512 is outside 0..180");
    QTest::addRow("eccentricity with a point") << Line1 + '\n' + changed(Line2, 27, ".012345")
                                               << QStringLiteral("q.tle:2: the eccentricity \".012345\" is not seven "
                                                                 "digits");
    QTest::addRow("drag term") << changed(Line1, 54, " 4567x-4") + '\n' + Line2
                               << QStringLiteral("q.tle:1: the drag term (B*) \"4567x-4\" is not a number such as "
                                                 "12345-4");
    QTest::addRow("day 367") << changed(Line1, 19, "26366.50000000") + '\n' + Line2
                             << QStringLiteral("q.tle:1: the epoch's day 366.50000000 is past the end of 2026");
    QTest::addRow("lines of two sets") << Line1 + '\n' + changed(Line2, 3, "12345")
                                       << QStringLiteral("q.tle:2: catalogue number 12345 here, 99999 on the line "
                                                         "before: the lines are of two sets");
    QTest::addRow("epoch in the future") << changed(Line1, 19, "27340.50000000") + '\n' + Line2
                                         << QStringLiteral("q.tle:1: the set's epoch 2027-12-06 12:00:00 UTC is in "
                                                           "the future");
    // Column 53 starts the mean motion; about two revolutions a day gives the 718-minute period
    // that the message names.
    QTest::addRow("deep space") << Line1 + '\n' + changed(Line2, 53, " 2.00561234")
                                << QStringLiteral("q.tle:1: a deep-space orbit is not computed: its period is 718.0 "
                                                  "min, 225 or more; only near-earth orbits are");
    // Perigee below the ground, and the satellite at perigee at the epoch.
    QTest::addRow("decayed at its epoch") << Line1 + '\n' + changed(changed(Line2, 27, "9000000"), 44, "  0.0000")
                                          << QStringLiteral("q.tle:1: the orbit has decayed: the satellite is below "
                                                            "the Earth's surface: 0.00 days from the set's epoch");
}

// A bad set is said with its file and line; the good set after it applies.
void TestTwoLineElements::badSet_isSaidAndTheRestApplies()
{
    // The bad text is followed by the StationLike set. The reading must hold exactly that one
    // problem and still keep the StationLike set, whose inclination is 51.6412.
    QFETCH(QByteArray, bad);
    QFETCH(QString, problem);
    const QByteArray text = bad + '\n' + ElementSets::StationLike;
    const double now = ElementSets::SunSynchronousEpoch + 30 * 86400;
    const ElementsReading reading = ParseElementSets(text, QStringLiteral("q.tle"), ElementSets::Catalogue, now);
    QCOMPARE(reading.problemTexts(), QStringList{problem});
    QCOMPARE(reading.sets.size(), 1);
    QCOMPARE(reading.sets[0].inclination, 51.6412);
}

void TestTwoLineElements::otherSatellitesOnly_saysWhichTheFileHolds()
{
    // A set of another satellite, with catalogue number 25544 on both lines.
    const QByteArray other = changed(Line1, 3, "25544") + '\n' + changed(Line2, 3, "25544") + '\n';
    // When no set matches the number asked for, one file-level problem names the numbers the file
    // holds.
    const ElementsReading reading = ParseElementSets("ISS (ZARYA)\n" + other, QStringLiteral("stations.txt"), 43017, Later);
    QVERIFY(reading.sets.isEmpty());
    QCOMPARE(reading.problemTexts(),
             QStringList{QStringLiteral("stations.txt: no set of catalogue number 43017 (the station's NORAD); the "
                                        "file holds sets of 25544")});
    // Among others, ours are picked and the others pass unremarked.
    const ElementsReading ours = ParseElementSets(other + ElementSets::StationLike, QStringLiteral("stations.txt"),
                                                  ElementSets::Catalogue, Later);
    QVERIFY(ours.problems.isEmpty());
    QCOMPARE(ours.sets.size(), 1);
    QCOMPARE(ours.sets[0].catalogueNumber, ElementSets::Catalogue);
}

void TestTwoLineElements::severalSatellitesWithoutNorad_keepsNone()
{
    const QByteArray other = changed(Line1, 3, "25544") + '\n' + changed(Line2, 3, "25544") + '\n';
    // Without a catalogue number, a file with two satellites keeps neither and asks for NORAD in
    // conf.ini, listing both numbers.
    const ElementsReading reading = ParseElementSets(other + ElementSets::StationLike, QStringLiteral("all.txt"),
                                                     std::nullopt, Later);
    QVERIFY(reading.sets.isEmpty());
    QCOMPARE(reading.problemTexts(),
             QStringList{QStringLiteral("all.txt: sets of 2 satellites (25544, 99999): NORAD in conf.ini says which "
                                        "one is ours")});
}

void TestTwoLineElements::history_comesInEpochOrder()
{
    // Input order is StationLike, Eccentric, SunSynchronous. The expected inclinations
    // (Eccentric's 85.1234, then 97.4512, then 51.6412) show the sets are reordered by epoch, not
    // left in file order.
    const ElementsReading reading = ParseElementSets(ElementSets::StationLike + ElementSets::Eccentric
                                                         + ElementSets::SunSynchronous,
                                                     QStringLiteral("q.tle"), ElementSets::Catalogue, Later);
    QVERIFY(reading.problems.isEmpty());
    QCOMPARE(reading.sets.size(), 3);
    QCOMPARE(reading.sets[0].inclination, 85.1234);
    QCOMPARE(reading.sets[1].inclination, 97.4512);
    QCOMPARE(reading.sets[2].inclination, 51.6412);
}

void TestTwoLineElements::emptyFile_isSaid()
{
    // Blank and comment lines alone count as a file without sets.
    const ElementsReading reading = ParseElementSets("\n# nothing\n", QStringLiteral("q.tle"), std::nullopt, Later);
    QVERIFY(reading.sets.isEmpty());
    QCOMPARE(reading.problemTexts(), QStringList{QStringLiteral("q.tle: holds no two-line element set")});
}

void TestTwoLineElements::missingFile_isSaid()
{
    QTemporaryDir dir;
    // The path lies in a fresh temporary directory and is never created. The system's reason
    // follows "cannot be read: ", so only that prefix is checked.
    const ElementsReading reading = ReadElementsFile(dir.filePath(QStringLiteral("none.tle")), std::nullopt, Later);
    QVERIFY(reading.sets.isEmpty());
    QCOMPARE(reading.problems.size(), 1);
    QVERIFY(reading.problemTexts()[0].contains(QLatin1String("none.tle: cannot be read: ")));
}

QTEST_APPLESS_MAIN(TestTwoLineElements)
#include "tst_two_line_elements.moc"
