#include "trends_window.h"

#include "satellite_picture.h"
#include "trend_plot.h"

#include "beacon/beacon_store.h"
#include "export/export_file.h"
#include "export/export_formats.h"
#include "text/locale_digits.h"
#include "trend/gap_pieces.h"
#include "trend/span_export.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
constexpr qint64 DayMsecs = 24 * 3600 * 1000LL;
// What a new window shows: the battery's voltage and temperature.
constexpr int FirstChannels[] = {1, 7};

QDateTime Utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QDateTimeEdit *SpanEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(name);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    edit->setMinimumDateTime(Utc(EarliestTrustedMsecs));
    edit->setMaximumDateTime(Utc(LatestTrustedMsecs - 1000));
    return edit;
}

QPushButton *Button(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}
}

TrendsWindow::TrendsWindow(const BeaconStore &store, const FrameLog &frames, QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(store), m_frames(frames)
{
    setObjectName(QStringLiteral("TrendsWindow"));
    setWindowTitle(QStringLiteral("QUENDAR Trends"));
    setWindowIcon(SatelliteIcon());
    m_index.rebuild(store);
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

    channelsTicked();
    // The keys zoom and move from the start.
    m_plot->setFocus();
    m_plot->setSpan(SpanOfAll(m_index));
    spanShown(m_plot->span());
    showUntimed();
}

QWidget *TrendsWindow::buildSpanRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto preset = [this, layout, row](const QString &text, const QString &name, auto span) {
        QPushButton *button = Button(text, name, row);
        connect(button, &QPushButton::clicked, this, [this, span] { showPreset(span()); });
        layout->addWidget(button);
    };
    preset(QStringLiteral("Last pass"), QStringLiteral("LastPass"), [this] { return SpanOfLastPass(m_index, std::max(PassGapMsecs, m_plot->gapThreshold())); });
    preset(QStringLiteral("24 h"), QStringLiteral("Span24h"), [this] { return SpanUpToNewest(m_index, DayMsecs); });
    preset(QStringLiteral("7 days"), QStringLiteral("Span7d"), [this] { return SpanUpToNewest(m_index, 7 * DayMsecs); });
    preset(QStringLiteral("30 days"), QStringLiteral("Span30d"), [this] { return SpanUpToNewest(m_index, 30 * DayMsecs); });
    preset(QStringLiteral("All"), QStringLiteral("SpanAll"), [this] { return SpanOfAll(m_index); });
    layout->addSpacing(20);
    layout->addWidget(new QLabel(QStringLiteral("From"), row));
    m_from = SpanEdit(QStringLiteral("SpanFrom"), row);
    layout->addWidget(m_from);
    layout->addWidget(new QLabel(QStringLiteral("to"), row));
    m_to = SpanEdit(QStringLiteral("SpanTo"), row);
    layout->addWidget(m_to);
    layout->addWidget(new QLabel(QStringLiteral("UTC"), row));
    QPushButton *show = Button(QStringLiteral("Show"), QStringLiteral("ShowSpan"), row);
    connect(show, &QPushButton::clicked, this, &TrendsWindow::showTypedSpan);
    layout->addWidget(show);
    layout->addStretch(1);
    return row;
}

QWidget *TrendsWindow::buildSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    m_channels = new QListWidget(side);
    m_channels->setObjectName(QStringLiteral("TrendChannels"));
    for (int channel = 0; channel < ChannelCount; ++channel) {
        auto *item = new QListWidgetItem(QString::fromLatin1(Channels[size_t(channel)].caption), m_channels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool first = std::find(std::begin(FirstChannels), std::end(FirstChannels), channel) != std::end(FirstChannels);
        item->setCheckState(first ? Qt::Checked : Qt::Unchecked);
    }
    m_channels->setFixedWidth(170);
    m_channels->setFixedHeight(m_channels->sizeHintForRow(0) * ChannelCount + 2 * m_channels->frameWidth() + 4);
    connect(m_channels, &QListWidget::itemChanged, this, &TrendsWindow::channelsTicked);
    layout->addWidget(m_channels);

    layout->addWidget(new QLabel(QStringLiteral("A gap: more than"), side));
    m_gapFactor = new QDoubleSpinBox(side);
    m_gapFactor->setObjectName(QStringLiteral("GapFactor"));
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

void TrendsWindow::channelsTicked()
{
    QList<int> ticked;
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
    if (follow && !m_index.isEmpty())
        m_plot->setSpan(SpanUpToNewest(m_index, m_plot->span().length()));
}

void TrendsWindow::showTypedSpan()
{
    const qint64 from = m_from->dateTime().toMSecsSinceEpoch();
    const qint64 to = m_to->dateTime().toMSecsSinceEpoch();
    showPreset({std::min(from, to), std::max(from, to)});
}

void TrendsWindow::spanShown(const TimeSpan &span)
{
    m_from->setDateTime(Utc(span.begin));
    m_to->setDateTime(Utc(span.end));
}

void TrendsWindow::storeChanged()
{
    const TimeSpan before = m_plot->span();
    const bool wasEmpty = m_index.isEmpty();
    m_index.update(m_store);
    if (wasEmpty)
        m_plot->setSpan(SpanOfAll(m_index));
    else if (m_follow->isChecked() && !m_index.isEmpty())
        m_plot->setSpan(SpanUpToNewest(m_index, before.length()));
    else
        m_plot->redraw();
    showUntimed();
}

void TrendsWindow::showUntimed()
{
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
    const TimeSpan span = m_plot->span();
    return SaveWhole(path, [&](QIODevice &out) { return WriteSpanExport(out, format, m_store, m_frames, m_index, span); });
}

Result<> TrendsWindow::savePicture(const QString &path)
{
    const bool pdf = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    // The chart library writes the file itself, and says only whether it could.
    const bool saved = pdf ? m_plot->savePdf(path) : m_plot->savePng(path);
    if (!saved)
        return Failure{{}, QStringLiteral("the picture could not be written"), path};
    return Done();
}

QString TrendsWindow::suggestedPath(const QString &extension) const
{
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
    if (path.isEmpty())
        return;
    const Result<> saved = exportSpan(format, path);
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
    m_pointed->setText(saved ? QDir::toNativeSeparators(path) + QLatin1String(" has been written")
                             : QDir::toNativeSeparators(path) + QLatin1String(" could not be written"));
}

void TrendsWindow::setLimits(const LimitSet &limits)
{
    m_plot->setLimits(limits);
}
