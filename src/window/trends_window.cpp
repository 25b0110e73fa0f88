/*
 * Builds the Trends window around a TrendPlot, which draws a TrendIndex built from the beacon
 * store. A side column holds the channel list, the gap factor, Follow and the export menu; above
 * the plot are the preset spans and a typed span. Control flows into the plot through setChannels,
 * setSpan, setGapFactor and redraw, and comes back through its signals: spanChanged refills the
 * From and to fields, pointed fills the label below, and beaconClicked is passed on as
 * beaconChosen. Here the index is built in the constructor and brought up to date only in
 * storeChanged. Exports and pictures take the span the plot shows at that moment.
 */
#include "trends_window.h"

#include "date_time_field.h"
#include "satellite_picture.h"
#include "trend_plot.h"

#include "beacon/beacon_store.h"
#include "export/export_file.h"
#include "export/export_formats.h"
#include "text/locale_digits.h"
#include "trend/gap_pieces.h"
#include "trend/span_export.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// One day in milliseconds. The LL makes the product 64-bit, so 30 * DayMsecs = 2 592 000 000 fits,
// which is past the range of a 32-bit int.
constexpr qint64 DayMsecs = 24 * 3600 * 1000LL;
// What a new window shows: the battery's voltage and temperature.
constexpr int FirstChannels[] = {1, 7};

// Every time shown or typed in this window is read as UTC, whatever the system's time zone.
QDateTime Utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The field's format fixes what may be typed, down to the second.
DateTimeField *SpanEdit(const QString &name, QWidget *parent)
{
    auto *edit = new DateTimeField(QStringLiteral("yyyy-MM-dd HH:mm:ss"), parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton *Button(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}
}

// Order matters here: the index is built before the plot that holds a reference to it, and the
// plot exists before buildSide connects the gap spin box to it.
TrendsWindow::TrendsWindow(const BeaconStore &store, const FrameLog &frames, QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(store), m_frames(frames)
{
    setObjectName(QStringLiteral("TrendsWindow"));
    setWindowTitle(QStringLiteral("QUENDAR Trends"));
    setWindowIcon(SatelliteIcon());
    m_index.rebuild(store);
    // Kept so that storeChanged can tell a store loaded anew (a different reset number) from
    // beacons added live.
    m_storeResets = store.resetNumber();
    m_plot = new TrendPlot(m_index, this);
    connect(m_plot, &TrendPlot::spanChanged, this, &TrendsWindow::spanShown);
    connect(m_plot, &TrendPlot::beaconClicked, this, &TrendsWindow::beaconChosen);

    auto *middle = new QHBoxLayout;
    middle->addWidget(buildSide());
    middle->addWidget(m_plot, 1);
    m_pointed = new QLabel(this);
    m_pointed->setObjectName(QStringLiteral("Pointed"));
    m_pointed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(m_plot, &TrendPlot::pointed, m_pointed, &QLabel::setText);
    m_untimed = new QLabel(this);
    m_untimed->setObjectName(QStringLiteral("Untimed"));
    m_untimed->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildSpanRow());
    layout->addLayout(middle, 1);
    layout->addWidget(m_pointed);
    layout->addWidget(m_untimed);
    resize(1000, 700);

    // Every button made so far, the presets, Show, Export and the Follow box among them, passes
    // its key presses through eventFilter.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->installEventFilter(this);
    // The list was filled with FirstChannels ticked before itemChanged was connected, so the plot
    // learns its first channels only from this call.
    channelsTicked();
    // The keys zoom and move from the start.
    m_plot->setFocus();
    // The whole index to start with; spanShown then fills the fields with the span the plot
    // settled on, which clamping may have changed.
    m_plot->setSpan(SpanOfAll(m_index));
    spanShown(m_plot->span());
    showUntimed();
}

QWidget *TrendsWindow::buildSpanRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each preset takes a function, not a span: the span is worked out when the button is clicked,
    // from the index as it stands then. For example, 24 h clicked is SpanOfLast(m_index, 86 400
    // 000).
    const auto preset = [this, layout, row](const QString &text, const QString &name, auto span) {
        QPushButton *button = Button(text, name, row);
        connect(button, &QPushButton::clicked, this, [this, span] { showPreset(span()); });
        layout->addWidget(button);
    };
    // Passes are parted by PassGapMsecs or by the plot's gap threshold, whichever is larger: with
    // a threshold of 600 000 ms above PassGapMsecs, 600 000 is used.
    preset(QStringLiteral("Last pass"), QStringLiteral("LastPass"), [this] { return SpanOfLastPass(m_index, std::max(PassGapMsecs, m_plot->gapThreshold())); });
    preset(QStringLiteral("24 h"), QStringLiteral("Span24h"), [this] { return SpanOfLast(m_index, DayMsecs); });
    preset(QStringLiteral("7 days"), QStringLiteral("Span7d"), [this] { return SpanOfLast(m_index, 7 * DayMsecs); });
    preset(QStringLiteral("30 days"), QStringLiteral("Span30d"), [this] { return SpanOfLast(m_index, 30 * DayMsecs); });
    preset(QStringLiteral("All"), QStringLiteral("SpanAll"), [this] { return SpanOfAll(m_index); });
    layout->addSpacing(20);
    m_from = SpanEdit(QStringLiteral("SpanFrom"), row);
    auto *fromLabel = new QLabel(QStringLiteral("&From"), row);
    fromLabel->setBuddy(m_from);
    layout->addWidget(fromLabel);
    layout->addWidget(m_from);
    m_to = SpanEdit(QStringLiteral("SpanTo"), row);
    auto *toLabel = new QLabel(QStringLiteral("&to"), row);
    toLabel->setBuddy(m_to);
    layout->addWidget(toLabel);
    layout->addWidget(m_to);
    layout->addWidget(new QLabel(QStringLiteral("UTC"), row));
    QPushButton *show = Button(QStringLiteral("&Show"), QStringLiteral("ShowSpan"), row);
    connect(show, &QPushButton::clicked, this, &TrendsWindow::showTypedSpan);
    // Enter in either field shows the span typed, as the button does.
    connect(m_from, &QLineEdit::returnPressed, this, &TrendsWindow::showTypedSpan);
    connect(m_to, &QLineEdit::returnPressed, this, &TrendsWindow::showTypedSpan);
    layout->addWidget(show);
    m_spanProblem = new QLabel(row);
    m_spanProblem->setObjectName(QStringLiteral("SpanProblem"));
    m_spanProblem->setStyleSheet(QStringLiteral("color: #C00000"));
    // A long complaint must not widen the window: it is cut, and whole in its tooltip.
    m_spanProblem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Typing in either field clears the complaint at once; it comes back only if Show or Enter is
    // used and the span is still refused.
    for (DateTimeField *field : {m_from, m_to})
        connect(field, &QLineEdit::textEdited, m_spanProblem, &QLabel::clear);
    layout->addWidget(m_spanProblem, 1);
    return row;
}

QWidget *TrendsWindow::buildSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    m_channels = new QListWidget(side);
    m_channels->setObjectName(QStringLiteral("TrendChannels"));
    // Items go in channel order, so row i is channel i; channelsTicked relies on this when it
    // reads the rows back.
    for (int channel = 0; channel < ChannelCount; ++channel) {
        auto *item = new QListWidgetItem(QString::fromLatin1(Channels[size_t(channel)].caption), m_channels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool first = std::find(std::begin(FirstChannels), std::end(FirstChannels), channel) != std::end(FirstChannels);
        item->setCheckState(first ? Qt::Checked : Qt::Unchecked);
    }
    m_channels->setFixedWidth(170);
    // Tall enough for every channel without a scroll bar. With rows of 18 px, 12 channels and a 1
    // px frame, the height is 18 * 12 + 2 + 4 = 222.
    m_channels->setFixedHeight(m_channels->sizeHintForRow(0) * ChannelCount + 2 * m_channels->frameWidth() + 4);
    // Connected after the check states were set, so filling the list emitted nothing.
    connect(m_channels, &QListWidget::itemChanged, this, &TrendsWindow::channelsTicked);
    layout->addWidget(m_channels);

    layout->addWidget(new QLabel(QStringLiteral("A gap: more than"), side));
    m_gapFactor = new QDoubleSpinBox(side);
    m_gapFactor->setObjectName(QStringLiteral("GapFactor"));
    // Never below 1, so a gap is never shorter than the median spacing. With 3.0 and a median
    // spacing of 60 s, spacings beyond 180 s count as gaps.
    m_gapFactor->setRange(1, 100000);
    m_gapFactor->setDecimals(1);
    m_gapFactor->setValue(DefaultGapFactor);
    m_gapFactor->setSuffix(QStringLiteral(" x"));
    connect(m_gapFactor, &QDoubleSpinBox::valueChanged, m_plot, &TrendPlot::setGapFactor);
    layout->addWidget(m_gapFactor);
    layout->addWidget(new QLabel(QStringLiteral("the median spacing"), side));

    m_follow = new QCheckBox(QStringLiteral("Follow"), side);
    m_follow->setObjectName(QStringLiteral("Follow"));
    m_follow->setToolTip(QStringLiteral("Keep the newest beacon in view as beacons arrive"));
    connect(m_follow, &QCheckBox::toggled, this, &TrendsWindow::followTicked);
    layout->addWidget(m_follow);

    QPushButton *out = Button(QStringLiteral("Export"), QStringLiteral("Export"), side);
    auto *menu = new QMenu(out);
    // One entry per export format. The action's object name is Export plus the extension without
    // its first character, so an extension .abc gives Exportabc.
    for (const ExportFormat *format : ExportFormats) {
        QAction *action = menu->addAction(QLatin1String(format->name) + QLatin1String("..."), this,
                                          [this, format] { askExport(*format); });
        action->setObjectName(QLatin1String("Export") + QLatin1String(format->extension).mid(1));
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("PNG picture..."), this, [this] { askPicture(QStringLiteral(".png")); });
    menu->addAction(QStringLiteral("PDF picture..."), this, [this] { askPicture(QStringLiteral(".pdf")); });
    out->setMenu(menu);
    layout->addWidget(out);
    layout->addStretch(1);
    return side;
}

// Keys a button or a label left unused move and zoom the bands, as if the
// plot had the focus: the user need not click it first. The fields and the
// channel list keep their own keys.
void TrendsWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys the plot does not take go on to QWidget, which leaves them to the parent.
    if (m_plot->moveOrZoomByKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// A button takes the arrows to move the focus among its neighbours: here
// they move and zoom the bands instead.
bool TrendsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on buttons are taken, and only those moveOrZoomByKey uses. Returning true
    // keeps them from the button, so its other keys, such as Space, still press it.
    if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractButton *>(watched)
        && m_plot->moveOrZoomByKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TrendsWindow::channelsTicked()
{
    QList<int> ticked;
    // Reads the ticks back by row and hands the plot the whole list each time; the list is empty
    // when nothing is ticked.
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (m_channels->item(channel)->checkState() == Qt::Checked)
            ticked << channel;
    }
    m_plot->setChannels(ticked);
}

void TrendsWindow::showPreset(const TimeSpan &span)
{
    m_plot->setSpan(span);
}

void TrendsWindow::followTicked(bool follow)
{
    // Ticking Follow shows a span of the same length up to the newest beacon; unticking leaves the
    // span where it is. With no beacon there is nothing to follow.
    if (follow && !m_index.isEmpty())
        m_plot->setSpan(SpanUpToNewest(m_index, m_plot->span().length()));
}

// A span typed is shown as typed, or refused beside the fields with why.
void TrendsWindow::showTypedSpan()
{
    // The complaint also goes into the tooltip, because the label is cut to its width.
    if (const QString problem = SpanProblem(*m_from, *m_to); !problem.isEmpty()) {
        m_spanProblem->setText(problem);
        m_spanProblem->setToolTip(problem);
        return;
    }
    m_spanProblem->clear();
    // SpanProblem found nothing wrong, so both fields' date and times are read here.
    showPreset({m_from->dateTime()->toMSecsSinceEpoch(), m_to->dateTime()->toMSecsSinceEpoch()});
    // The plot may have kept the span to the beacons: the fields say what it shows.
    spanShown(m_plot->span());
}

// Runs on each spanChanged of the plot and after a typed span. It overwrites both fields and drops
// any complaint.
void TrendsWindow::spanShown(const TimeSpan &span)
{
    m_from->setDateTime(Utc(span.begin));
    m_to->setDateTime(Utc(span.end));
    m_spanProblem->clear();
}

void TrendsWindow::storeChanged()
{
    // The span before the update is kept only for its length, which Follow keeps: a 2 h span with
    // Follow ticked becomes the 2 h up to the newest beacon.
    const TimeSpan before = m_plot->span();
    const bool wasEmpty = m_index.isEmpty();
    // The reset number changes when the store is loaded anew. It is compared with the one kept,
    // then kept for the next call.
    const bool loadedAnew = m_store.resetNumber() != m_storeResets;
    m_storeResets = m_store.resetNumber();
    m_index.update(m_store);
    // Other beacons than before (a load, not live ones added): all of them,
    // as when the window opened.
    if (wasEmpty || loadedAnew)
        m_plot->setSpan(SpanOfAll(m_index));
    else if (m_follow->isChecked() && !m_index.isEmpty())
        m_plot->setSpan(SpanUpToNewest(m_index, before.length()));
    else
        m_plot->redraw();
    showUntimed();
}

void TrendsWindow::showUntimed()
{
    // The label is hidden when every beacon has a trusted time. Otherwise the full count is given
    // but at most 10 slots are listed, then "...": 12 untimed beacons list the first ten slots and
    // the dots.
    const std::vector<int> &untimed = m_index.untimedSlots();
    m_untimed->setVisible(!untimed.empty());
    if (untimed.empty())
        return;
    QStringList shown;
    for (size_t i = 0; i < untimed.size() && i < 10; ++i)
        shown << QString::number(untimed[i]);
    if (untimed.size() > 10)
        shown << QStringLiteral("...");
    m_untimed->setText(LocaleDigits(QStringLiteral("%1 beacon(s) without a trusted reception time, not on the time axis: %2")
                                        .arg(untimed.size())
                                        .arg(shown.join(QStringLiteral(", ")))));
}

Result<> TrendsWindow::exportSpan(const ExportFormat &format, const QString &path) const
{
    // The span is read once, so the export holds what the plot showed when it was asked for.
    const TimeSpan span = m_plot->span();
    return SaveWhole(path, [&](QIODevice &out) { return WriteSpanExport(out, format, m_store, m_frames, m_index, span); });
}

Result<> TrendsWindow::savePicture(const QString &path)
{
    // The suffix decides, whatever its case: trend.PDF is a PDF, and any other name, one without a
    // suffix too, is a PNG.
    const bool pdf = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    // The chart library writes the file itself, and says only whether it could.
    const bool saved = pdf ? m_plot->savePdf(path) : m_plot->savePng(path);
    if (!saved)
        return Failure{{}, QStringLiteral("the picture could not be written"), path};
    return Done();
}

QString TrendsWindow::suggestedPath(const QString &extension) const
{
    // Both ends of the span, in UTC to the second, name the file in the user's documents folder,
    // with the extension asked for.
    const TimeSpan span = m_plot->span();
    const QString name = QStringLiteral("quendar-trends-%1-%2%3")
                             .arg(Utc(span.begin).toString(QStringLiteral("yyyyMMdd-hhmmss")),
                                  Utc(span.end).toString(QStringLiteral("yyyyMMdd-hhmmss")), extension);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

void TrendsWindow::askExport(const ExportFormat &format)
{
    const QString extension = QLatin1String(format.extension);
    const QString path = QFileDialog::getSaveFileName(this, QLatin1String(format.name), suggestedPath(extension),
                                                      QLatin1Char('*') + extension);
    // An empty path means the dialog was cancelled: nothing is written.
    if (path.isEmpty())
        return;
    const Result<> saved = exportSpan(format, path);
    // The outcome goes into the label below the plot, with the failure's reason; pointing at a
    // beacon later replaces it.
    m_pointed->setText(saved ? QDir::toNativeSeparators(path) + QLatin1String(" has been written")
                             : QDir::toNativeSeparators(path) + QLatin1String(" could not be written: ") + saved.failure().reason);
}

void TrendsWindow::askPicture(const QString &extension)
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Picture"), suggestedPath(extension),
                                                      QLatin1Char('*') + extension);
    if (path.isEmpty())
        return;
    const Result<> saved = savePicture(path);
    // savePicture gives no reason worth showing, so only the path is named.
    m_pointed->setText(saved ? QDir::toNativeSeparators(path) + QLatin1String(" has been written")
                             : QDir::toNativeSeparators(path) + QLatin1String(" could not be written"));
}

void TrendsWindow::setLimits(const LimitSet &limits)
{
    m_plot->setLimits(limits);
}
