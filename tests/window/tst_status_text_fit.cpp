// A status message fitted into the status line's box: the state at its
// start and the cause at its end stay; the middle of a path gives way.
#include "status_text_fit.h"

#include <QFont>
#include <QFontMetrics>
#include <QTest>

class TestStatusTextFit : public QObject
{
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
};

namespace {
constexpr int Width = 457;   // the status line's box at 96 dots per inch

// Sixty 'd's make the path far wider than the box; the rows rely on its ends, "/home/" and ".kss",
// surviving.
const QString LongPath = QStringLiteral("/home/station/recordings/of-a-long-campaign/") + QString(60, QLatin1Char('d'))
                         + QStringLiteral("/quendar-2026-12-13.kss");
}

void TestStatusTextFit::fit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");   // kept as it is
    QTest::addColumn<QString>("end");     // kept as it is
    // True only when the text comes back unchanged.
    QTest::addColumn<bool>("whole");

    // An empty end matches every text, so this row checks only the start and the width.
    QTest::addRow("fits: as it is") << "Connected to localhost:8001, 12 beacons"
                                    << "Connected to localhost:8001, 12 beacons" << "" << true;
    QTest::addRow("a long path: its middle gives way")
        << "Connected to localhost:8001, 12 beacons; not recorded: " + LongPath + " cannot be written: disk full"
        << "Connected to localhost:8001, 12 beacons; not recorded: /" << "kss cannot be written: disk full"
        << false;
    // The ellipsis stands where the whole path was, and the cause after the last colon is cut as
    // well.
    QTest::addRow("no room for the path's ends: it gives way whole, then the end")
        << "Connected to localhost:8001, 12 beacons; not recorded: " + LongPath
               + " cannot be written: No space left on device"
        << "Connected to localhost:8001, 12 beacons; not recorded: \u2026 cannot be written" << "" << false;
    QTest::addRow("the longest of two paths gives way")
        << "/tmp/a.kss cannot be opened; " + LongPath + " was removed; recording into a new one"
        << "/tmp/a.kss cannot be opened; /home/" << ".kss was removed; recording into a new one" << false;
    // There is no path to shorten here, so the text is cut from its end, keeping the device and
    // "Permission denied".
    QTest::addRow("a serial device refused: the cause stays")
        << "No connection to /dev/ttyUSB0 at 9600 baud (Permission denied: user nobody is not in group dialout, which "
           "may use the device (sudo adduser nobody dialout, then log in again)); retrying, 0 beacons"
        << "No connection to /dev/ttyUSB0 at 9600 baud (Permission denied" << "" << false;
    QTest::addRow("a bad line of a limits file: the folders give way, its name stays")
        << "/home/station/" + QString(60, QLatin1Char('d')) + "/.config/quendar/window-limits.ini:4: red_low 3,5 is no number"
        << "/home/" << "/window-limits.ini:4: red_low 3,5 is no number" << false;
    // The ellipsis replaces the folders before the file's name, and then the reason is cut from
    // its end.
    QTest::addRow("a bad line of a limits file, a long reason: the file's name stays, the end gives way")
        << "/home/station/.config/quendar/window-limits.ini:4: red_low = 3,5 is not a number: the line is left out, "
           "and the channel has no red low limit until it is mended (and 3 more lines left out)"
        << "\u2026/window-limits.ini:4: red_low = 3,5 is not a number" << "" << false;
    // 200 'w's with no path: only a start can be kept.
    QTest::addRow("no path: the end gives way") << QString(200, QLatin1Char('w')) << "wwww" << "" << false;
}

void TestStatusTextFit::fit()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, whole);
    // Fitting and checking use the same metrics, so the width check holds for whichever font Qt
    // finds for this name.
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    const QString fitted = FitStatusText(text, metrics, Width);
    QVERIFY2(metrics.horizontalAdvance(fitted) <= Width, qPrintable(fitted));
    // The output equals the input exactly when the row says it fits whole.
    QCOMPARE(fitted == text, whole);
    QVERIFY2(fitted.startsWith(start), qPrintable(fitted));
    QVERIFY2(fitted.endsWith(end), qPrintable(fitted));
}

QTEST_MAIN(TestStatusTextFit)
#include "tst_status_text_fit.moc"
