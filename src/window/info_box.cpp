/*
 * Builds the About window by hand: fixed size, white, every control placed by a fixed rectangle
 * rather than a layout, the version line inside a FrameBox, and a word-wrapped grey notice at the
 * bottom. VersionLine joins the build's version and release-date macros into one line, and the
 * window fills that line and the notice in at construction. Only a plain Esc is handled by the
 * window itself; every other key goes on to QWidget.
 */
#include "info_box.h"

#include "author_tag.h"
#include "frame_box.h"
#include "satellite_picture.h"
#include "window_look.h"

#include "quendar_version.h"

#include <QDate>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>

#include <tuple>

namespace {
const char *const VersionNumber = QUENDAR_VERSION;
const QColor LinkBlue(0x00, 0x00, 0xFF);

QString disclaimer()
{
    return QStringLiteral(
        "THIS PROGRAM IS FREE SOFTWARE AND COMES WITH NO WARRANTY AT ALL, NEITHER "
        "THAT IT DECODES EVERY BEACON CORRECTLY NOR THAT IT SUITS ANY PURPOSE. THE "
        "VALUES IT SHOWS ARE RAW ESTIMATES FROM A SHORT RADIO FRAME AND MUST NOT "
        "GUIDE THE OPERATION OF ANY SPACECRAFT. YOU USE IT AT YOUR OWN RISK; THE "
        "AUTHORS ARE NOT LIABLE FOR ANY DAMAGE OR LOSS ARISING FROM ITS USE. SEE "
        "THE GNU GENERAL PUBLIC LICENSE, VERSION 3 OR LATER, FOR DETAILS.");
}
}

// The release macro is read as an ISO date (yyyy-MM-dd); the C locale keeps the month name in
// English whatever the system locale. A date that does not parse is invalid, and QLocale then
// gives an empty string, leaving empty parentheses.
QString VersionLine()
{
    // "21 June 2017" in English whatever the locale, as the rest of the box.
    const QDate released = QDate::fromString(QStringLiteral(QUENDAR_RELEASE_DATE), Qt::ISODate);
    return QLatin1String("Version ") + QLatin1String(VersionNumber) + QLatin1String("    (")
        + QLocale::c().toString(released, QStringLiteral("d MMMM yyyy")) + QLatin1Char(')');
}

// The label is parented to the window, so the window deletes it. Its object name lets findChild
// reach it by that name. Its geometry is absolute, because there is no layout to place it.
QLabel *Info::addLabel(const char *name, const QRect &geometry, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

Info::Info()
{
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(SatelliteIcon());
    // Only the size of the rectangle is used. A fixed size also removes any resizing by the user,
    // which the absolute geometry of every label depends on.
    setFixedSize(TwipsRect(0, 0, 8865, 4245).size());
    setFont(SansFont(8.25));
    // Without autoFillBackground the white Window colour set just below would not be painted
    // behind the labels.
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, Qt::white);
    SetColour(this, QPalette::WindowText, Qt::black);

    QLabel *title = addLabel("Label1", TwipsRect(120, 120, 3975, 375), QStringLiteral("Quendar Telemetry Decoder"));
    title->setFont(SansFont(13.5));
    addLabel("Label3", TwipsRect(120, 600, 3255, 255),
             QStringLiteral("\u00A9 2017\u20132025 QUENDAR Ground Segment"));
    QLabel *author = addLabel("Label8", TwipsRect(120, 1080, 735, 255), AuthorTag);
    author->setFont(SansFont(8.25, true));

    auto *frame = new FrameBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(TwipsRect(120, 1440, 3375, 615));
    // Parented to the frame rather than the window, so the geometry below is measured from the
    // frame's corner, not the window's.
    auto *version = new QLabel(frame);
    version->setObjectName(QStringLiteral("Label2"));
    version->setGeometry(TwipsRect(120, 240, 3135, 255));
    version->setAlignment(Qt::AlignCenter);

    // No text is given, so the label shows only the pixmap, anchored top-left.
    QLabel *image = addLabel("Image1", TwipsRect(4320, 0, 4500, 2580));
    image->setPixmap(SatellitePicture(300, 172));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    addLabel("Label6", TwipsRect(120, 2280, 855, 255), QStringLiteral("Homepage:"));
    addLabel("Label7", TwipsRect(120, 2520, 615, 255), QStringLiteral("e-mail:"));
    // They look like links but lead nowhere.
    QFont linkFont = SansFont(8.25);
    linkFont.setUnderline(true);
    // Both labels share the underlined font, the same left edge and the same width; only the name,
    // the top and the text differ per tuple.
    for (const auto &[name, top, text] : {std::tuple{"Label4", 2280, "quendar.example.org"},
                                          std::tuple{"Label5", 2520, "qgs@example.org"}}) {
        QLabel *link = addLabel(name, TwipsRect(1080, top, 1815, 255), QLatin1String(text));
        link->setFont(linkFont);
        SetColour(link, QPalette::WindowText, LinkBlue);
    }

    // The notice's rectangle is fixed, so word wrap is what keeps the long disclaimer inside it.
    QLabel *notice = addLabel("Label11", TwipsRect(120, 2880, 8535, 1215));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetColour(notice, QPalette::WindowText, CaptionGrey);

    // What the box sets each time it is opened.
    version->setText(VersionLine());
    notice->setText(disclaimer());
}

void Info::keyPressEvent(QKeyEvent *event)
{
    // Esc with any modifier, such as Shift+Esc, is not taken here and reaches QWidget's own
    // handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
