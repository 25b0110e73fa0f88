/*
 * Tests the parsing of the KEY=VALUE settings file into SettingsValues, where a key that is never
 * set stays an empty optional, and the choice of the file's path. ParseSettings works on bytes and
 * ReadSettingsFile on a path; both take a PathCase that upper-cases only the picture path.
 * SettingsFilePath picks the file beside the program, or else one under XDG_CONFIG_HOME.
 */
#include "settings/settings_file.h"
#include "settings/settings_location.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets PathCase sit in a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PathCase)

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void readFile_givesWhatTheBytesGive();
    void missingFile_setsNothing();
    void stationKeys_keepTheirCase_pathCaseAside();
    void location_data();
    void location();
};

namespace {
constexpr int Unset = -1;
constexpr int Hidden = 0;
constexpr int Shown = 1;

// Folds the optional bool into one int, so that unset, hidden and shown fit a single data column.
int buttonState(const SettingsValues &values)
{
    return values.showSnapshotButton ? int(*values.showSnapshotButton) : Unset;
}
}

void TestSettingsFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PathCase>("pathCase");
    QTest::addColumn<QString>("imagePath");   // null: not set
    QTest::addColumn<int>("button");

    const PathCase keep = PathCase::Keep;
    const QString unset;
    QTest::addRow("empty file") << QByteArray() << keep << unset << Unset;
    QTest::addRow("lower-case key and value, blanks around =")
        << QByteArray("screenshot = yes\r\n") << keep << unset << Shown;
    QTest::addRow("NO hides") << QByteArray("SCREENSHOT=NO\r\n") << keep << unset << Hidden;
    // Only the value YES, in any case, shows the button; an empty value, NO, or YES followed by
    // more text all hide it.
    QTest::addRow("empty value hides") << QByteArray("SCREENSHOT=\r\n") << keep << unset << Hidden;
    QTest::addRow("YES and more text hides") << QByteArray("SCREENSHOT=YES please\r\n") << keep << unset << Hidden;
    // A line without = sets nothing, and when a key is repeated the last line wins.
    QTest::addRow("no = is ignored") << QByteArray("SCREENSHOT\r\n") << keep << unset << Unset;
    QTest::addRow("hide then show: shown") << QByteArray("SCREENSHOT=NO\r\nSCREENSHOT=YES\r\n") << keep << unset << Shown;
    QTest::addRow("show then hide: hidden") << QByteArray("SCREENSHOT=YES\r\nSCREENSHOT=NO\r\n") << keep << unset << Hidden;
    QTest::addRow("# first is a comment") << QByteArray("#SCREENSHOT=NO\r\n") << keep << unset << Unset;
    // Only a # in the first column starts a comment; a blank or tab in front, or a blank inside
    // the name, leaves a key that matches nothing and is ignored.
    QTest::addRow("blank before # makes an unknown key") << QByteArray(" #SCREENSHOT=NO\r\n") << keep << unset << Unset;
    QTest::addRow("tab ahead of the key") << QByteArray("\tSCREENSHOT=NO\r\n") << keep << unset << Unset;
    QTest::addRow("blank inside the key") << QByteArray("SCREEN SHOT=NO\r\n") << keep << unset << Unset;
    QTest::addRow("key in any case") << QByteArray("Image_Path=/srv/shots/\r\n") << keep << QStringLiteral("/srv/shots/") << Unset;
    QTest::addRow("path keeps its case")
        << QByteArray("IMAGE_PATH = /home/op/Pictures/ \r\n") << keep << QStringLiteral("/home/op/Pictures/") << Unset;
    QTest::addRow("path upper-cased on Windows")
        << QByteArray("IMAGE_PATH = c:\\pics\\\r\n") << PathCase::Upper << QStringLiteral("C:\\PICS\\") << Unset;
    // The line splits at its first =, so any later ones stay in the value.
    QTest::addRow("= in the value stays") << QByteArray("IMAGE_PATH=/a=b/\r\n") << keep << QStringLiteral("/a=b/") << Unset;
    // QStringLiteral("") is empty but not null, so unlike unset this row expects the path to be
    // set, to an empty string.
    QTest::addRow("empty path") << QByteArray("IMAGE_PATH=\r\n") << keep << QStringLiteral("") << Unset;
    // Only blanks are trimmed from the ends of the value; the tab after the first blank and the
    // blank inside are kept.
    QTest::addRow("tabs and inner blanks stay")
        << QByteArray("IMAGE_PATH= \t/my shots/ \r\n") << keep << QStringLiteral("\t/my shots/") << Unset;
    QTest::addRow("CR line ends") << QByteArray("IMAGE_PATH=/a/\rSCREENSHOT=NO\r") << keep << QStringLiteral("/a/") << Hidden;
    QTest::addRow("CR LF line ends") << QByteArray("IMAGE_PATH=/a/\r\nSCREENSHOT=NO\r\n") << keep << QStringLiteral("/a/") << Hidden;
    QTest::addRow("LF line ends") << QByteArray("IMAGE_PATH=/a/\nSCREENSHOT=NO\n") << keep << QStringLiteral("/a/") << Hidden;
    QTest::addRow("no line end at the end") << QByteArray("# shots\nSCREENSHOT=yes") << keep << unset << Shown;
}

void TestSettingsFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PathCase, pathCase);
    QFETCH(QString, imagePath);
    QFETCH(int, button);

    const SettingsValues values = ParseSettings(bytes, pathCase);
    // A null expected path means the key must stay unset; a set but empty path compares equal to
    // "".
    QCOMPARE(values.imagePath.has_value(), !imagePath.isNull());
    if (values.imagePath)
        QCOMPARE(*values.imagePath, imagePath);
    QCOMPARE(buttonState(values), button);
}

void TestSettingsFile::readFile_givesWhatTheBytesGive()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("conf.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("IMAGE_PATH=/data/Shots/\nSCREENSHOT=no\n");
    // close() writes the bytes out before ReadSettingsFile opens the same path.
    file.close();
    const SettingsValues values = ReadSettingsFile(file.fileName(), PathCase::Keep);
    QCOMPARE(values.imagePath, std::optional<QString>(QStringLiteral("/data/Shots/")));
    QCOMPARE(buttonState(values), Hidden);
}

// The station for --submit: the values as written, even where the picture
// directory is upper-cased.
void TestSettingsFile::stationKeys_keepTheirCase_pathCaseAside()
{
    // PathCase::Upper touches none of these keys: names match in any case, values keep their case,
    // and only the blanks at the ends go, so "48.1, -11.5" keeps its inner blank.
    const SettingsValues values = ParseSettings(
        "norad = 99999\r\nCallSign = dl1abc/p\r\nLOCATION =48.1, -11.5\r\nSUBMIT_URL=https://example.org/Api/\r\n"
        "Source = qu1ndr-2\r\nLedger_Days = 90\r\nArchive = /srv/Quendar/archive.sqlite\r\n",
        PathCase::Upper);
    QCOMPARE(values.norad, std::optional<QString>(QStringLiteral("99999")));
    QCOMPARE(values.callsign, std::optional<QString>(QStringLiteral("dl1abc/p")));
    QCOMPARE(values.location, std::optional<QString>(QStringLiteral("48.1, -11.5")));
    QCOMPARE(values.submitUrl, std::optional<QString>(QStringLiteral("https://example.org/Api/")));
    QCOMPARE(values.source, std::optional<QString>(QStringLiteral("qu1ndr-2")));
    QCOMPARE(values.ledgerDays, std::optional<QString>(QStringLiteral("90")));
    QCOMPARE(values.archive, std::optional<QString>(QStringLiteral("/srv/Quendar/archive.sqlite")));
    // Called with the default PathCase; keys that are absent from the text stay unset.
    QVERIFY(!ParseSettings("IMAGE_PATH=/a/\n").callsign);
    QVERIFY(!ParseSettings("IMAGE_PATH=/a/\n").source);
}

void TestSettingsFile::missingFile_setsNothing()
{
    QTemporaryDir dir;
    // A path with no file behind it gives values with nothing set.
    const SettingsValues values = ReadSettingsFile(dir.filePath(QStringLiteral("conf.ini")));
    QVERIFY(!values.imagePath);
    QCOMPARE(buttonState(values), Unset);
}

void TestSettingsFile::location_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("expected");   // relative to the temporary folder
    QTest::addRow("beside the program") << true << "program/conf.ini";
    QTest::addRow("none beside the program: the configuration home") << false << "config/quendar/conf.ini";
}

void TestSettingsFile::location()
{
    QFETCH(bool, besideProgram);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The program folder exists in both rows, so only its conf.ini decides the choice, and an
    // empty file is enough.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("program"))));
    if (besideProgram) {
        // Opening for writing creates the empty file, which closes when conf leaves the block.
        QFile conf(dir.filePath(QStringLiteral("program/conf.ini")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
    }
    // XDG_CONFIG_HOME points into the temporary folder only while SettingsFilePath runs and then
    // gets its old value back, so the fallback path can be known in advance.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString path = SettingsFilePath(dir.filePath(QStringLiteral("program")));
    qputenv("XDG_CONFIG_HOME", old);
    QCOMPARE(path, dir.filePath(expected));
}

QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
