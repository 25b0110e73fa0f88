#include "window_fixture.h"
#include "info_box.h"
#include "channel_chart.h"
#include "view_colours.h"

#include "text/locale_digits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTextLayout>

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup();

    void startUp_showsCaptionsEmptyBoxesAndTickedB();
    void menus_openAndChosenByKeys();
    void startUp_isFixedSizeWithoutMaximise();
    void startUp_confIniHidesSnapshotButton();
    void tab_runsAlongTheBottomLineFromLeftToRight();
    void selectChannel_data();
    void selectChannel();
    void selectFromCode_unmarksTheOthers();
    void selectChannel_captionFromTheTableWhateverTheRowShows();
    void displayForms_data();
    void displayForms();
    void showBeacon_writesAddressAndTimes();
    void localeDigits_oneConventionThroughout_data();
    void localeDigits_oneConventionThroughout();
    void navigator_oneBeacon_readsOneOfOne();
    void navigator_anyLocale_readsPositionThenCount_data();
    void navigator_anyLocale_readsPositionThenCount();
    void navigator_emptyStore_changesNothing();
    void navigator_dragShowsNothingUntilReleased();
    void navigator_maximumBelowPosition_pullsBack();
    void info_openedTwice_givesOneWindow();
    void info_escape_closesBox();
};

namespace {
template <typename Control>
Control *control(QWidget &window, const char *name)
{
    auto *found = window.findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QColor background(const QLineEdit *box)
{
    return box->palette().color(QPalette::Base);
}

QList<QWidget *> openInfoBoxes()
{
    QList<QWidget *> boxes;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Info") && window->isVisible())
            boxes.append(window);
    }
    return boxes;
}
}

void TestForm1::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (QWidget *box : openInfoBoxes())
        box->close();
}

void TestForm1::startUp_showsCaptionsEmptyBoxesAndTickedB()
{
    WindowFixture fixture;
    Form1 &form = *fixture.form;
    const QStringList captions{"Mode", "Batt Voltage", "Batt Current", "3V3 Bus Current",
                               "5V Bus Current", "COMM Temperature", "EPS Temperature", "Battery Temperature"};
    const QStringList units{"", "V", "mA", "mA", "mA", "C", "C", "C"};
    for (int n = 0; n < ChannelCount; ++n) {
        const QByteArray index = QByteArray::number(n);
        QCOMPARE(control<QRadioButton>(form, "Option1_" + index)->text(), captions[n]);
        QVERIFY(!control<QRadioButton>(form, "Option1_" + index)->isChecked());
        QCOMPARE(control<QLabel>(form, "Label2_" + index)->text(), units[n]);
        QLineEdit *value = control<QLineEdit>(form, "Text1_" + index);
        QVERIFY(value->text().isEmpty());
        QCOMPARE(background(value), ValueBoxInitial);
    }
    for (const char *empty : {"Label1", "Label3", "Label4"})
        QVERIFY(control<QLabel>(form, empty)->text().isEmpty());
    QVERIFY(control<QLineEdit>(form, "Text2")->text().isEmpty());
    QVERIFY(control<QLineEdit>(form, "Text4")->text().isEmpty());
    QVERIFY(control<QGroupBox>(form, "Frame1")->title().isEmpty());
    QCOMPARE(control<QGroupBox>(form, "Frame2")->title(), QStringLiteral("Beacon"));
    QCOMPARE(control<QCheckBox>(form, "Check1")->checkState(), Qt::Checked);
    QScrollBar *navigator = control<QScrollBar>(form, "HScroll1");
    QCOMPARE(navigator->value(), 1);
    QCOMPARE(navigator->minimum(), 1);
    QVERIFY(!navigator->hasTracking());
    QVERIFY(!control<QPushButton>(form, "Command1")->isHidden());
    QVERIFY(control<QWidget>(form, "MSChart1")->toolTip() == QLatin1String("graphical value"));
    QCOMPARE(fixture.store().BeaconCount(), 0);
    QCOMPARE(form.imagePath(),
             QDir::toNativeSeparators(QDir(fixture.programDir.path()).absolutePath() + QLatin1Char('/')));
    for (const char *item : {"MenuFileOpen", "MenuFileLive", "MenuFileExit", "WriteCSVFile", "WriteTLMFile", "MnuInfo"})
        QVERIFY2(control<QAction>(form, item)->isEnabled(), item);
    // Live reception from the menu is an addition to File; nothing to stop yet.
    QVERIFY(!control<QAction>(form, "MenuFileLiveStop")->isEnabled());
    QStringList fileItems;
    for (const QAction *action : control<QMenu>(form, "MnuFile")->actions())
        fileItems << action->text();
    QCOMPARE(fileItems, (QStringList{"&Open Kissfile", "Open &archive...", "&Receive live...", "&Stop live reception", "E&xit"}));
}

// Alt and a letter open a menu, and a letter then chooses its item; no two
// items of one menu share their letter.
void TestForm1::menus_openAndChosenByKeys()
{
    WindowFixture fixture;
    Form1 &form = *fixture.form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    QTest::keyClick(&form, Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), control<QMenu>(form, "MnuView"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_R);
    QWidget *trends = nullptr;
    QTRY_VERIFY((trends = [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("TrendsWindow") && top->isVisible())
                return top;
        }
        return static_cast<QWidget *>(nullptr);
    }()));
    trends->close();
    for (const char *name : {"MnuFile", "MnuSettings", "MnuView"}) {
        QSet<QChar> letters;
        for (const QAction *action : control<QMenu>(form, name)->actions()) {
            const qsizetype amp = action->text().indexOf(QLatin1Char('&'));
            if (amp < 0)
                continue;
            const QChar letter = action->text().at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(action->text()));
            letters.insert(letter);
        }
    }
    QStringList titles;
    for (QAction *menu : form.menuBar()->actions())
        titles << menu->text();
    for (const QString &title : titles)
        QVERIFY2(title.contains(QLatin1Char('&')), qPrintable(title));
}

void TestForm1::startUp_isFixedSizeWithoutMaximise()
{
    WindowFixture fixture;
    Form1 &form = *fixture.form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.centralWidget()->size(), QSize(687, 415));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.windowTitle(), QStringLiteral("QUENDAR Telemetry Beacon Decoder (QGS)   "));
    // Twips / 15: HScroll1 at 8880, 5760, 1335 x 375.
    QCOMPARE(control<QScrollBar>(form, "HScroll1")->geometry(), QRect(592, 384, 89, 25));
    QCOMPARE(control<QWidget>(form, "MSChart1")->geometry(), QRect(8, 16, 657, 249));
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY((form.geometry().center() - screen.center()).manhattanLength() <= 2);
}

void TestForm1::startUp_confIniHidesSnapshotButton()
{
    WindowFixture fixture("# our shots\nIMAGE_PATH = /srv/Shots/\nscreenshot = no\n");
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    QVERIFY(!control<QPushButton>(*fixture.form, "Command1")->isVisible());
#ifndef Q_OS_WIN
    QCOMPARE(fixture.form->imagePath(), QStringLiteral("/srv/Shots/"));
#endif
}

void TestForm1::tab_runsAlongTheBottomLineFromLeftToRight()
{
    WindowFixture fixture;
    QStringList order;
    QWidget *control = fixture.formBox();
    while (order.size() < 4) {
        control = control->nextInFocusChain();
        if (control->focusPolicy() & Qt::TabFocus)
            order << control->objectName();
    }
    // The scroll bar takes no focus; after it the rows again.
    QCOMPARE(order, (QStringList{"Command1", "Text4", "Text2", "Option1_0"}));
}

void TestForm1::selectChannel_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("frameCaption");
    QTest::addRow("mode") << 0 << QStringLiteral("Mode");
    QTest::addRow("battery voltage") << 1 << QStringLiteral("Batt Voltage (V)");
    QTest::addRow("battery current") << 2 << QStringLiteral("Batt Current (mA)");
    QTest::addRow("3V3 bus current") << 3 << QStringLiteral("3V3 Bus Current (mA)");
    QTest::addRow("battery temperature") << 7 << QStringLiteral("Battery Temperature (C)");
}

void TestForm1::selectChannel()
{
    QFETCH(int, channel);
    QFETCH(QString, frameCaption);
    WindowFixture fixture;
    fixture.load(KissBytes::stamp("2017-06-21 12:00:00") + KissBytes::framed(KissBytes::beacon()));
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));

    QSignalSpy drawn(&fixture.view(), &BeaconView::chartDrawn);
    // Twice: selecting the selected channel changes nothing.
    for (int click = 0; click < 2; ++click) {
        QRadioButton *option = fixture.option(channel);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        QCOMPARE(drawn.size(), click + 1);
        QCOMPARE(drawn.last().at(0).toInt(), channel);
        QCOMPARE(fixture.highlightedChannel(), channel);
        QCOMPARE(fixture.chartFrame()->title(), frameCaption);
        for (int n = 0; n < ChannelCount; ++n) {
            QCOMPARE(background(fixture.valueBox(n)), n == channel ? ValueBoxSelected : ValueBoxWhite);
            QCOMPARE(fixture.option(n)->isChecked(), n == channel);
        }
    }
}

// The selection a load makes: the button of channel 3 alone stays marked,
// whichever the user had chosen before.
void TestForm1::selectFromCode_unmarksTheOthers()
{
    WindowFixture fixture;
    fixture.choose(5);
    QVERIFY(fixture.option(5)->isChecked());
    fixture.load(BeaconLog(1, 3, [](int) { return uchar(2); }));
    for (int n = 0; n < ChannelCount; ++n)
        QCOMPARE(fixture.option(n)->isChecked(), n == 3);
    QCOMPARE(fixture.highlightedChannel(), 3);
    QCOMPARE(fixture.chartFrame()->title(), QStringLiteral("3V3 Bus Current (mA)"));
}

// The chart's caption comes from the channel table, not from what the row's
// controls happen to hold.
void TestForm1::selectChannel_captionFromTheTableWhateverTheRowShows()
{
    WindowFixture fixture;
    fixture.option(2)->setText(QStringLiteral("Batt Current (changed)"));
    fixture.control<QLabel>("Label2", 2)->setText(QStringLiteral("A"));
    fixture.choose(2);
    QCOMPARE(fixture.chartFrame()->title(), QStringLiteral("Batt Current (mA)"));
}

void TestForm1::displayForms_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("text");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::addRow("mode 0") << english << 0 << 0 << "SAFE";
    QTest::addRow("mode 1") << english << 0 << 1 << "INITIAL";
    QTest::addRow("mode 2") << english << 0 << 2 << "2";
    QTest::addRow("mode 3") << english << 0 << 3 << "NOMINAL";
    QTest::addRow("mode 4") << english << 0 << 4 << "EOP MODE";
    QTest::addRow("mode 255") << english << 0 << 255 << "255";
    QTest::addRow("voltage 4.5, en") << english << 1 << 30 << "4.50";
    QTest::addRow("voltage 4.5, de") << german << 1 << 30 << "4,50";
    QTest::addRow("current -968.50, en") << english << 2 << 0 << "-968.50";
    QTest::addRow("current -968.50, de") << german << 2 << 0 << "-968,50";
    QTest::addRow("bus current 6375, de") << german << 3 << 255 << "6375,00";
    QTest::addRow("bus current 0") << english << 4 << 0 << "0.00";
    QTest::addRow("temperature 21.25, en") << english << 5 << 145 << "21.25";
    QTest::addRow("temperature 21.25, de") << german << 5 << 145 << "21,25";
    QTest::addRow("temperature -15") << german << 6 << 0 << "-15";
    QTest::addRow("temperature 0") << german << 7 << 60 << "0";
}

void TestForm1::displayForms()
{
    QFETCH(QLocale, locale);
    QFETCH(int, channel);
    QFETCH(int, byte);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    WindowFixture fixture;
    fixture.load(BeaconLog(1, channel, [byte](int) { return uchar(byte); }));
    QCOMPARE(fixture.valueBox(channel)->text(), text);
}

void TestForm1::showBeacon_writesAddressAndTimes()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    WindowFixture fixture;
    fixture.load(KissBytes::stamp("2017-06-21 12:00:05 and more") + KissBytes::framed(KissBytes::beacon()));
    QCOMPARE(fixture.label("Label1")->text(), QStringLiteral("CQ     -> N0CALL"));
    QCOMPARE(fixture.label("Label3")->text(), QStringLiteral("2017-06-21 12:00:05"));
    QCOMPARE(fixture.label("Label4")->text(), QStringLiteral("21.06.2017 12:00:00"));
    const QStringList values{"NOMINAL", "4,50", "0,00", "25,00", "50,00", "21,25", "20", "19,75"};
    for (int n = 0; n < ChannelCount; ++n)
        QCOMPARE(fixture.valueBox(n)->text(), values[n]);
}

namespace {
// The text without the marks that only steer its direction.
QString visibleText(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return text;
}

// Where each character of a line edit's text lands, from the left, in the
// order of the text: its cursor position before it.
QList<qreal> placesOf(const QLineEdit &box)
{
    QTextLayout layout(box.text(), box.font());
    QTextOption option;
    option.setTextDirection(box.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QList<qreal> places;
    for (int i = 0; i < box.text().size(); ++i) {
        if (box.text()[i].category() != QChar::Other_Format)
            places << line.cursorToX(i);
    }
    return places;
}
}

void TestForm1::localeDigits_oneConventionThroughout_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addRow("English, ASCII digits") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::addRow("Arabic, Egypt: Arabic-Indic digits") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::addRow("Persian: Extended Arabic-Indic digits") << QLocale(QLocale::Persian, QLocale::Iran);
    QTest::addRow("Marathi: Devanagari digits") << QLocale(QLocale::Marathi, QLocale::India);
}

// Every number the window shows, in the value boxes, the times, the
// navigator and both axes of the chart, is written in the locale's digits.
void TestForm1::localeDigits_oneConventionThroughout()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    WindowFixture fixture;
    fixture.form->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    fixture.load(BeaconLog(12, 1, [](int i) { return uchar(20 + i); }));
    fixture.navigator()->setValue(10);
    fixture.chart()->replot();

    QStringList shown;
    for (int n = 0; n < ChannelCount; ++n)
        shown << fixture.valueBox(n)->text();
    shown << fixture.label("Label3")->text() << fixture.label("Label4")->text() << fixture.navigatorText()->text();
    shown << fixture.chart()->reading().shownLabels;
    shown << fixture.chart()->yAxis->tickVectorLabels().toList();
    const char32_t zero = locale.zeroDigit().toUcs4().value(0);
    int digits = 0;
    for (const QString &text : shown) {
        for (const char32_t c : text.toUcs4()) {
            if (!QChar::isDigit(c))
                continue;
            QVERIFY2(c >= zero && c <= zero + 9, qPrintable(text));
            ++digits;
        }
    }
    // The times, the navigator, the values and the axes hold well over a hundred.
    QVERIFY2(digits > 100, qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(visibleText(fixture.navigatorText()->text()), LocaleDigits(QStringLiteral("#10 / 12"), locale));
    QCOMPARE(fixture.label("Label3")->text(), LocaleDigits(QStringLiteral("2017-06-21 12:00:10"), locale));
}

void TestForm1::navigator_oneBeacon_readsOneOfOne()
{
    WindowFixture fixture;
    fixture.load(BeaconLog(1, 0, [](int) { return uchar(3); }));
    QCOMPARE(fixture.navigatorText()->text(), QStringLiteral("#1 / 1"));
    QCOMPARE(fixture.label("Label3")->text(), QStringLiteral("2017-06-21 12:00:01"));
}

void TestForm1::navigator_anyLocale_readsPositionThenCount_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::addRow("Arabic, Egypt: Arabic-Indic digits") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::addRow("Persian: Extended Arabic-Indic digits") << QLocale(QLocale::Persian, QLocale::Iran);
    QTest::addRow("Hebrew: a right-to-left locale with ASCII digits") << QLocale(QLocale::Hebrew, QLocale::Israel);
}

// "#1 / 150" is drawn as it is written, "#", the position, the slash, the
// count, from left to right on the window's line, whatever digits the
// locale writes: Arabic-Indic digits with a slash between them would
// otherwise be drawn as one right-to-left run, "#150 / 1".
void TestForm1::navigator_anyLocale_readsPositionThenCount()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    WindowFixture fixture;
    fixture.form->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    fixture.load(BeaconLog(150, 0, [](int) { return uchar(3); }));
    fixture.navigator()->setValue(1);
    const QLineEdit &box = *fixture.navigatorText();
    QCOMPARE(visibleText(box.text()), LocaleDigits(QStringLiteral("#1 / 150"), locale));
    const QList<qreal> places = placesOf(box);
    QCOMPARE(places.size(), 8);
    for (qsizetype i = 1; i < places.size(); ++i) {
        QVERIFY2(places[i - 1] < places[i], qPrintable(QStringLiteral("character %1 of \"%2\" is drawn left of the one before it")
                                                           .arg(i)
                                                           .arg(box.text())));
    }
}

void TestForm1::navigator_emptyStore_changesNothing()
{
    // A log without beacons in a new window: nothing to show.
    WindowFixture fixture;
    fixture.load(QByteArray());
    QVERIFY(fixture.navigatorText()->text().isEmpty());
    QVERIFY(fixture.valueBox(0)->text().isEmpty());

    // The count reset of a new load, then the user moves the navigator
    // before a log is read: the position lies above the count of 0, and
    // neither the navigator's text nor the beacon shown changes.
    fixture.load(BeaconLog(3, 0, [](int i) { return uchar(i); }));
    fixture.navigator()->setValue(3);
    QCOMPARE(fixture.valueBox(0)->text(), QStringLiteral("NOMINAL"));
    fixture.view().InitChannels();
    fixture.state.resetCount();
    fixture.navigator()->setValue(2);
    QCOMPARE(fixture.navigatorText()->text(), QStringLiteral("#3 / 3"));
    QCOMPARE(fixture.valueBox(0)->text(), QStringLiteral("NOMINAL"));
    QCOMPARE(fixture.navigator()->minimum(), 1);
    QCOMPARE(fixture.navigator()->value(), 1);
}

void TestForm1::navigator_dragShowsNothingUntilReleased()
{
    WindowFixture fixture;
    fixture.load(BeaconLog(3, 0, [](int i) { return uchar(i); }));
    QScrollBar *navigator = fixture.navigator();
    navigator->setSliderDown(true);
    navigator->setSliderPosition(3);
    QCOMPARE(fixture.navigatorText()->text(), QStringLiteral("#1 / 3"));
    QCOMPARE(fixture.valueBox(0)->text(), QStringLiteral("INITIAL"));
    navigator->setSliderDown(false);
    QCOMPARE(fixture.navigatorText()->text(), QStringLiteral("#3 / 3"));
    QCOMPARE(fixture.valueBox(0)->text(), QStringLiteral("NOMINAL"));
    QCOMPARE(fixture.label("Label3")->text(), QStringLiteral("2017-06-21 12:00:03"));
}

void TestForm1::navigator_maximumBelowPosition_pullsBack()
{
    WindowFixture fixture;
    fixture.load(BeaconLog(3, 0, [](int i) { return uchar(i); }));
    fixture.navigator()->setValue(3);
    QCOMPARE(fixture.navigatorText()->text(), QStringLiteral("#3 / 3"));

    // A new load of a single beacon.
    fixture.view().InitChannels();
    fixture.state.resetCount();
    fixture.load(BeaconLog(1, 0, [](int) { return uchar(4); }));
    QCOMPARE(fixture.navigatorText()->text(), QStringLiteral("#1 / 1"));
    QCOMPARE(fixture.valueBox(0)->text(), QStringLiteral("EOP MODE"));
}

void TestForm1::info_openedTwice_givesOneWindow()
{
    WindowFixture fixture;
    fixture.form->show();
    QAction *info = control<QAction>(*fixture.form, "MnuInfo");
    info->trigger();
    info->trigger();
    const QList<QWidget *> boxes = openInfoBoxes();
    QCOMPARE(boxes.size(), 1);
    QWidget *box = boxes.first();
    QVERIFY(!box->parentWidget());
    QVERIFY(!box->isModal());
    QCOMPARE(control<QLabel>(*box, "Label2")->text(), QStringLiteral("Version 0.2    (21 June 2017)"));
    const QString disclaimer = control<QLabel>(*box, "Label11")->text();
    QVERIFY(disclaimer.size() > 100);
    QCOMPARE(disclaimer, disclaimer.toUpper());

    // Closed, it opens anew.
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(openInfoBoxes().isEmpty());
    info->trigger();
    QCOMPARE(openInfoBoxes().size(), 1);
}

void TestForm1::info_escape_closesBox()
{
    WindowFixture fixture;
    fixture.form->show();
    control<QAction>(*fixture.form, "MnuInfo")->trigger();
    QCOMPARE(openInfoBoxes().size(), 1);
    QWidget *box = openInfoBoxes().first();
    QVERIFY(QTest::qWaitForWindowExposed(box));

    // Another key leaves it open; Esc closes it, the main window stays.
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(openInfoBoxes().size(), 1);
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(openInfoBoxes().isEmpty());
    QVERIFY(fixture.form->isVisible());
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
