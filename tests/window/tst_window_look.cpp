#include "window_fixture.h"
#include "frame_box.h"
#include "info_box.h"
#include "live_source_dialog.h"
#include "window_look.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>

// The window drawn as its layout means it: frames, faces, backgrounds and
// texts that keep to their boxes, checked on the controls and on the pixels.
class TestWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frame_lineAboveEverythingInside_data() { frames(); }
    void frame_lineAboveEverythingInside();
    void frame_insideIsTheBackgroundColour_data() { frames(); }
    void frame_insideIsTheBackgroundColour();
    void checkB_standsOnTheBackgroundColour();
    void texts_useTheLayoutFace();
    void menus_useTheMenuBarsFace();
    void dialogs_useTheWindowsFace();
    void statusLine_emptyWindowSaysWhereToBegin();
    void statusLine_drawnInTheLayoutsGrey_data();
    void statusLine_drawnInTheLayoutsGrey();
    void valueBoxes_showTheWholeText_data();
    void valueBoxes_showTheWholeText();
    void captions_fitTheirControls_data();
    void captions_fitTheirControls();

private:
    void frames();
    // The main window showing a beacon in EOP mode, or the About box.
    QWidget *windowOf(const QString &name);

    std::unique_ptr<WindowFixture> m_window;
    std::unique_ptr<Info> m_info;
};

void TestWindowLook::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_window = std::make_unique<WindowFixture>();
    m_window->load(KissBytes::stamp("2017-06-21 12:00:00")
                   + KissBytes::framed(KissBytes::withByte(KissBytes::beacon(), 36, 4)));
}

void TestWindowLook::cleanup()
{
    m_info.reset();
    m_window.reset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QWidget *TestWindowLook::windowOf(const QString &name)
{
    if (name == QLatin1String("Info")) {
        m_info = std::make_unique<Info>();
        return m_info.get();
    }
    return m_window->clientArea();
}

void TestWindowLook::frames()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QColor>("background");
    QTest::addRow("channel rows") << "Form1" << "Frame2" << QColor(240, 240, 240);
    QTest::addRow("chart, its channel named") << "Form1" << "Frame1" << QColor(240, 240, 240);
    QTest::addRow("About box, version") << "Info" << "Frame1" << QColor(255, 255, 255);
}

// Below the caption, in every pixel column right of it, the first thing
// drawn from the top is the frame's line, one row for the whole width, and
// every control inside lies below it.
void TestWindowLook::frame_lineAboveEverythingInside()
{
    QFETCH(QString, window);
    QFETCH(QString, frame);
    QFETCH(QColor, background);
    QWidget *top = windowOf(window);
    auto *box = top->findChild<FrameBox *>(frame);
    QVERIFY(box);
    const QImage picture = top->grab().toImage();
    const QPoint origin = box->mapTo(top, QPoint(0, 0));
    const int right = QFontMetrics(box->font()).horizontalAdvance(box->title()) + 12;

    QSet<int> lineRows;
    for (int x = right; x < box->width() - 2; x += 7) {
        int y = 0;
        while (y < box->height() && picture.pixelColor(origin + QPoint(x, y)) == background)
            ++y;
        lineRows.insert(y);
    }
    QCOMPARE(lineRows.size(), 1);
    const int line = *lineRows.cbegin();
    QCOMPARE(line, box->lineTop());
    for (const QWidget *inside : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(inside->y() > line, qPrintable(inside->objectName()));
}

// The snapshot's PNG copy makes the window colour transparent: the inside
// of a frame must be exactly that colour wherever no control lies.
void TestWindowLook::frame_insideIsTheBackgroundColour()
{
    QFETCH(QString, window);
    QFETCH(QString, frame);
    QFETCH(QColor, background);
    QWidget *top = windowOf(window);
    auto *box = top->findChild<FrameBox *>(frame);
    QVERIFY(box);
    const QImage picture = top->grab().toImage();
    const QPoint origin = box->mapTo(top, QPoint(0, 0));
    QRegion free(QRect(2, box->lineTop() + 2, box->width() - 4, box->height() - box->lineTop() - 4));
    for (const QWidget *inside : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        free -= inside->geometry().adjusted(-1, -1, 1, 1);
    const QFontMetrics caption(box->font());
    free -= QRect(0, 0, caption.horizontalAdvance(box->title()) + 12, caption.height() + 1);
    QStringList other;
    for (const QRect &area : free) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor colour = picture.pixelColor(origin + QPoint(x, y));
                if (colour != background && other.size() < 5)
                    other << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(colour.name());
            }
    }
    QVERIFY2(other.isEmpty(), qPrintable(other.join(QStringLiteral("; "))));
}

// It covers the chart's corner with the window colour, its caption whole.
void TestWindowLook::checkB_standsOnTheBackgroundColour()
{
    QWidget *client = m_window->clientArea();
    const QCheckBox *check = m_window->formBox();
    const QImage picture = client->grab().toImage();
    const QPoint origin = check->mapTo(client, QPoint(0, 0));
    for (const QPoint corner : {QPoint(0, 0), QPoint(check->width() - 1, 0), QPoint(check->width() - 1, check->height() - 1)})
        QCOMPARE(picture.pixelColor(origin + corner), QColor(240, 240, 240));
}

void TestWindowLook::texts_useTheLayoutFace()
{
    QVERIFY2(QFontDatabase::hasFamily(LayoutFace), "fonts-liberation2 is missing: scripts/install-deps.sh installs it");
    QWidget *frame1 = m_window->chartFrame();
    for (const QWidget *control : {static_cast<QWidget *>(m_window->option(0)), static_cast<QWidget *>(m_window->label("Label4")),
                                   frame1, static_cast<QWidget *>(m_window->valueBox(1))}) {
        const QFontInfo face(control->font());
        QCOMPARE(face.family(), LayoutFace);
        QCOMPARE(face.pixelSize(), control == frame1 ? 13 : 11);
        QCOMPARE(control->font().stretch() % 100, 0);   // any width, or the face's own
    }
}

void TestWindowLook::menus_useTheMenuBarsFace()
{
    QMenuBar *bar = m_window->form->menuBar();
    const QFontInfo barFace(bar->font());
    const QList<QMenu *> menus = bar->findChildren<QMenu *>();
    QCOMPARE(menus.size(), 4);   // File, TLM File, View, Help
    for (QMenu *menu : menus) {
        const QFontInfo face(menu->font());
        QCOMPARE(face.family(), barFace.family());
        QCOMPARE(face.pixelSize(), barFace.pixelSize());
        QCOMPARE(face.bold(), barFace.bold());
    }
}

// The toolkit's dialogs and our own are set in the window's face, not in the
// desktop's default.
void TestWindowLook::dialogs_useTheWindowsFace()
{
    const QFont before = QApplication::font();
    UseLayoutFaceThroughout();
    LiveSourceDialog live(LiveChoice{}, m_window->form.get());
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), QStringLiteral("nconvert.exe not found"),
                    QMessageBox::Ok, m_window->form.get());
    const QFontInfo window(m_window->option(0)->font());
    const QList<const QWidget *> dialogs{&live, live.findChild<QLineEdit *>(QStringLiteral("submitLocation")), &box};
    QApplication::setFont(before);
    for (const QWidget *dialog : dialogs) {
        const QFontInfo face(dialog->font());
        QCOMPARE(face.family(), window.family());
        QCOMPARE(face.pixelSize(), window.pixelSize());
    }
}

namespace {
// The darkest grey among a picture's pixels, and how many are at least as
// dark as `ink`.
QPair<int, int> darkest(const QImage &picture, int ink)
{
    int darkestGrey = 255, inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            darkestGrey = std::min(darkestGrey, grey);
            inked += grey <= ink;
        }
    }
    return {darkestGrey, inked};
}
}

// The empty window says where to begin; the first message takes its place.
void TestWindowLook::statusLine_emptyWindowSaysWhereToBegin()
{
    WindowFixture fresh;
    auto *status = fresh.form->findChild<QLineEdit *>(QStringLiteral("Text4"));
    QVERIFY(status->text().isEmpty());
    QCOMPARE(status->placeholderText(), QStringLiteral("File > Open Kissfile... or File > Receive live..."));
    const QPair<int, int> hint = darkest(status->grab().toImage(), 0xA0);
    QVERIFY2(hint.first <= 0x80 && hint.second > 50, qPrintable(QStringLiteral("%1 %2").arg(hint.first).arg(hint.second)));
    MenuItem(*fresh.form, "WriteCSVFile")->trigger();
    QCOMPARE(status->text(), QStringLiteral("no input file"));
}

void TestWindowLook::statusLine_drawnInTheLayoutsGrey_data()
{
    QTest::addColumn<bool>("active");
    QTest::addRow("window active") << true;
    QTest::addRow("window in the background") << false;
}

// The status line's text is the layout's grey, &H808080, as dark as that
// and never the lighter grey of a disabled control, whether the window is
// active or not.
void TestWindowLook::statusLine_drawnInTheLayoutsGrey()
{
    QFETCH(bool, active);
    auto *status = m_window->form->findChild<QLineEdit *>(QStringLiteral("Text4"));
    status->setText(QStringLiteral("/logs/pass.csv has been written"));
    const QPalette palette = status->palette();
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    QCOMPARE(palette.color(group, QPalette::Text), QColor(0x80, 0x80, 0x80));
    QCOMPARE(palette.color(group, QPalette::Base), QColor(0xF0, 0xF0, 0xF0));
    QCOMPARE(palette.color(group, QPalette::PlaceholderText), QColor(0x80, 0x80, 0x80));
    const QPair<int, int> ink = darkest(status->grab().toImage(), 0x90);
    QCOMPARE(ink.first, 0x80);
    QVERIFY2(ink.second > 20, qPrintable(QString::number(ink.second)));
}

namespace {
// First and last pixel column holding a pixel darker than mid grey.
QPair<int, int> inkColumns(const QImage &image, const QRect &area)
{
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}
}

void TestWindowLook::valueBoxes_showTheWholeText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addRow("mode EOP MODE") << "Text1_0" << "EOP MODE";
    QTest::addRow("mode NOMINAL") << "Text1_0" << "NOMINAL";
    QTest::addRow("battery current") << "Text1_2" << "-968,50";
    QTest::addRow("bus current") << "Text1_3" << "6375,00";
    QTest::addRow("position, six digits") << "Text2" << "#368036 / 368036";
    QTest::addRow("position, five digits") << "Text2" << "#36036 / 36036";
    QTest::addRow("position 1 of 1") << "Text2" << "#1 / 1";
}

// The ink of the box is the ink of the whole text drawn alone in the box's
// face, not cut at either side, and the face stays legible.
void TestWindowLook::valueBoxes_showTheWholeText()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    auto *line = m_window->form->findChild<QLineEdit *>(box);
    QVERIFY(line);
    line->setText(text);
    const QImage shown = line->grab().toImage();
    const QPair<int, int> inBox = inkColumns(shown, shown.rect().adjusted(1, 1, -1, -1));

    QImage alone(400, 40, QImage::Format_RGB32);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setFont(line->font());
    painter.setPen(Qt::black);
    painter.drawText(20, 28, text);
    painter.end();
    const QPair<int, int> whole = inkColumns(alone, alone.rect());

    QVERIFY2(std::abs((inBox.second - inBox.first) - (whole.second - whole.first)) <= 1,
             qPrintable(QStringLiteral("%1 of %2 columns").arg(inBox.second - inBox.first).arg(whole.second - whole.first)));
    QVERIFY(QFontInfo(line->font()).pixelSize() >= 8);
    QVERIFY(line->font().stretch() == 0 || line->font().stretch() >= 60);
}

void TestWindowLook::captions_fitTheirControls_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::addRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain);
}

namespace {
// Pixels free for a caption: a button's beside its indicator, a label's all.
int captionRoom(const QWidget *control)
{
    const auto *button = qobject_cast<const QAbstractButton *>(control);
    if (!button)
        return control->contentsRect().width();
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<const QRadioButton *>(button);
    return control->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                            &option, control).width();
}

QString captionOf(const QWidget *control)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    return qobject_cast<const QLabel *>(control)->text();
}
}

// Every caption within the room its control leaves it, dates in the
// locale's form included.
void TestWindowLook::captions_fitTheirControls()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    WindowFixture fixture;
    fixture.load(KissBytes::stamp("2017-12-31 23:59:59") + KissBytes::framed(KissBytes::beacon()));
    QWidget *client = fixture.clientArea();
    QList<QWidget *> captioned;
    for (QAbstractButton *button : client->findChildren<QAbstractButton *>())
        captioned << button;
    for (QLabel *label : client->findChildren<QLabel *>())
        captioned << label;
    QVERIFY(captioned.size() > 20);
    QStringList cut;
    for (const QWidget *control : std::as_const(captioned)) {
        const int needed = QFontMetrics(control->font()).horizontalAdvance(captionOf(control));
        if (needed > captionRoom(control))
            cut << QStringLiteral("%1 \"%2\" %3 > %4").arg(control->objectName(), captionOf(control)).arg(needed).arg(captionRoom(control));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestWindowLook)
#include "tst_window_look.moc"
