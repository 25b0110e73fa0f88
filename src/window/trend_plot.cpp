#include "trend_plot.h"

#include "limit_bands.h"

#include "time_axis_ticker.h"

#include "beacon/channel_table.h"
#include "text/locale_digits.h"
#include "trend/gap_pieces.h"
#include "trend/time_ticks.h"
#include "trend/trend_index.h"

#include <QRubberBand>

#include <cmath>

namespace {
// Pixels the pointer may move between press and release for a click.
constexpr double ClickSlack = 3;
// A wheel notch zooms by this factor.
constexpr double WheelZoom = 0.8;
// A key moves by this part of the span, or zooms by this factor.
constexpr double KeyPan = 0.1;
constexpr double KeyZoom = 0.5;
// Pixels above and below each band.
constexpr int BandSpacing = 5;
// Room for a label of the time axis.
constexpr int TickLabelWidth = 110;
// The least height of a band's plot: two value labels, apart.
constexpr int LeastBandHeight = 36;

QString AxisCaption(int channel)
{
    const Channel &c = Channels[size_t(channel)];
    const QString caption = QString::fromLatin1(c.caption);
    return *c.unit ? caption + QLatin1String(" (") + QLatin1String(c.unit) + QLatin1Char(')') : caption;
}
}

TrendPlot::TrendPlot(const TrendIndex &index, QWidget *parent)
    : QCustomPlot(parent), m_index(index), m_ticker(new TimeAxisTicker), m_gapFactor(DefaultGapFactor)
{
    setObjectName(QStringLiteral("TrendPlot"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    plotLayout()->clear();
    plotLayout()->setRowSpacing(0);
    m_margins = new QCPMarginGroup(this);
    // Every value is a whole pixel: a line over a year is thousands of strokes.
    setNotAntialiasedElements(QCP::aeAll);
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    m_span = SpanOfAll(index);
}

void TrendPlot::setChannels(const QList<int> &channels)
{
    plotLayout()->clear();
    clearPlottables();
    clearItems();
    m_bands.clear();
    for (const int channel : channels)
        addBand(channel);
    redraw();
}

void TrendPlot::setLimits(const LimitSet &limits)
{
    m_limits = limits;
    setChannels(channels());
}

QList<int> TrendPlot::channels() const
{
    QList<int> shown;
    for (const Band &band : m_bands)
        shown << band.channel;
    return shown;
}

void TrendPlot::addBand(int channel)
{
    auto *rect = new QCPAxisRect(this);
    plotLayout()->addElement(plotLayout()->rowCount(), 0, rect);
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, m_margins);
    rect->setupFullAxesBox(false);
    SetLimitBands(*this, rect, m_limits.channels[size_t(channel)]);
    QCPAxis *time = rect->axis(QCPAxis::atBottom);
    time->setTicker(m_ticker);
    rect->axis(QCPAxis::atTop)->setTicker(m_ticker);
    rect->axis(QCPAxis::atTop)->setTickLabels(false);
    rect->axis(QCPAxis::atRight)->setTickLabels(false);
    // As many value labels as asked, so that a low band keeps them apart.
    rect->axis(QCPAxis::atLeft)->ticker()->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);
    // The caption inside the band, at its top left: written along the value
    // axis it would not fit a band of eight.
    // Above the band, in a margin of its own, so that it covers no value.
    auto *caption = new QCPItemText(this);
    caption->setObjectName(QStringLiteral("bandCaption"));
    caption->setClipToAxisRect(false);
    caption->position->setType(QCPItemPosition::ptAxisRectRatio);
    caption->position->setAxisRect(rect);
    caption->position->setCoords(0, 0);
    caption->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    caption->setText(AxisCaption(channel));
    caption->setPadding(QMargins(2, 0, 2, 1));
    caption->setLayer(QStringLiteral("legend"));
    auto *line = new QCPGraph(time, rect->axis(QCPAxis::atLeft));
    line->setAdaptiveSampling(false);
    line->setPen(QPen(QColor(0, 70, 160), 1));
    auto *points = new QCPGraph(time, rect->axis(QCPAxis::atLeft));
    points->setAdaptiveSampling(false);
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0, 70, 160), 4));
    m_bands.append({channel, rect, line, points, {}});
    // Only the lowest band writes the time under it (UTC says what it is);
    // the others leave no room for labels, so that eight bands still have height.
    for (qsizetype b = 0; b < m_bands.size(); ++b) {
        const bool lowest = b == m_bands.size() - 1;
        QCPAxisRect *band = m_bands[b].rect;
        QCPAxis *axis = band->axis(QCPAxis::atBottom);
        axis->setTickLabels(lowest);
        axis->setLabel(lowest ? QStringLiteral("UTC") : QString());
        band->setAutoMargins(lowest ? QCP::msLeft | QCP::msRight | QCP::msBottom : QCP::msLeft | QCP::msRight);
        band->setMargins(QMargins(0, captionHeight() + BandSpacing, 0, BandSpacing));
        band->setMinimumSize(0, 0);
    }
    // Bands are never squeezed below two value labels: the window grows a
    // least size with them instead.
    setMinimumHeight(int(m_bands.size()) * (LeastBandHeight + captionHeight() + 2 * BandSpacing) + timeLabelsHeight());
}

int TrendPlot::captionHeight() const
{
    return QFontMetrics(font()).height() + 1;
}

// The room of the time labels under the lowest band: "UTC" under them.
int TrendPlot::timeLabelsHeight() const
{
    return 2 * QFontMetrics(font()).height() + 20;
}

// The lowest band's outer rectangle holds the time labels as well: the rows
// are stretched so that every band's plot gets the same height.
void TrendPlot::evenBandHeights()
{
    if (m_bands.size() < 2)
        return;
    plotLayout()->update(QCPLayoutElement::upPreparation);
    plotLayout()->update(QCPLayoutElement::upMargins);
    const int labels = m_bands.back().rect->margins().bottom();
    const int n = int(m_bands.size());
    const int outer = captionHeight() + 2 * BandSpacing;
    const double inner = std::max(1.0, double(height() - labels + BandSpacing - n * outer) / n);
    QList<double> factors(n, inner + outer);
    factors.back() += labels - BandSpacing;
    plotLayout()->setRowStretchFactors(factors);
    plotLayout()->update(QCPLayoutElement::upLayout);
}

void TrendPlot::setSpan(const TimeSpan &span)
{
    const TimeSpan clamped = Clamped(span, m_index);
    const bool changed = clamped != m_span;
    m_span = clamped;
    redraw();
    if (changed)
        emit spanChanged(m_span);
}

void TrendPlot::setGapFactor(double factor)
{
    m_gapFactor = factor;
    redraw();
}

int TrendPlot::plotColumns() const
{
    if (m_bands.isEmpty())
        return std::max(width(), 1);
    return std::max(m_bands.front().rect->width(), 1);
}

void TrendPlot::redraw()
{
    // Other beacons may keep the span elsewhere: whoever shows it is told.
    const TimeSpan clamped = Clamped(m_span, m_index);
    if (clamped != m_span) {
        m_span = clamped;
        emit spanChanged(m_span);
    }
    // The layout places the bands at the next replot; until then their width is unknown.
    if (!m_bands.isEmpty() && m_bands.front().rect->width() <= 1)
        plotLayout()->update(QCPLayoutElement::upLayout);
    const TrendColumns columns = SpreadOverColumns(m_index, m_span, plotColumns());
    m_gapThreshold = GapThreshold(MedianSpacing(m_index.times(), columns.first(), columns.last()), m_gapFactor);
    m_ticker->setMaxTicks(std::max(plotColumns() / TickLabelWidth, 2));
    evenBandHeights();
    for (Band &band : m_bands)
        drawBand(band, columns);
    showEmptyNote(columns);
    replot(rpQueuedReplot);
}

// An empty span says so, and where the beacons are, so that an empty plot
// is never read as values of nought.
void TrendPlot::showEmptyNote(const TrendColumns &columns)
{
    QString text;
    if (m_index.isEmpty()) {
        text = QStringLiteral("No beacons are loaded: File > Open Kissfile, Open archive... or Receive live... "
                              "in the main window");
    } else if (columns.shown() == 0) {
        text = LocaleDigits(QStringLiteral("No beacons from %1 to %2.\nThe %3 loaded lie from %4 to %5 (Home shows them all).")
                                .arg(TrendTimeText(m_span.begin), TrendTimeText(m_span.end))
                                .arg(m_index.size() == 1 ? QStringLiteral("1 beacon") : QStringLiteral("%1 beacons").arg(m_index.size()))
                                .arg(TrendTimeText(m_index.msecs(0)), TrendTimeText(m_index.msecs(m_index.size() - 1))));
    }
    if (text.isEmpty() || m_bands.isEmpty()) {
        if (m_emptyNote)
            m_emptyNote->setVisible(false);
        return;
    }
    if (!m_emptyNote) {
        m_emptyNote = new QCPItemText(this);
        m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
        m_emptyNote->setClipToAxisRect(false);
        m_emptyNote->position->setType(QCPItemPosition::ptViewportRatio);
        m_emptyNote->position->setCoords(0.5, 0.45);
        m_emptyNote->setPositionAlignment(Qt::AlignCenter);
        m_emptyNote->setTextAlignment(Qt::AlignCenter);
        m_emptyNote->setBrush(QColor(255, 255, 255, 230));
        m_emptyNote->setPen(QPen(QColor(150, 150, 150)));
        m_emptyNote->setPadding(QMargins(8, 4, 8, 4));
        m_emptyNote->setLayer(QStringLiteral("legend"));
    }
    m_emptyNote->setText(text);
    m_emptyNote->setVisible(true);
}

QString TrendPlot::emptyNote() const
{
    return m_emptyNote && m_emptyNote->visible() ? m_emptyNote->text() : QString();
}

void TrendPlot::drawBand(Band &band, const TrendColumns &columns)
{
    band.trace = MakeTrendTrace(m_index, band.channel, columns, m_gapThreshold);
    band.line->setData(band.trace.keys, band.trace.values, true);
    band.points->setData(band.trace.pointKeys, band.trace.pointValues, true);
    band.rect->axis(QCPAxis::atBottom)->setRange(double(m_span.begin) / 1000, double(m_span.end) / 1000);
    band.rect->axis(QCPAxis::atTop)->setRange(band.rect->axis(QCPAxis::atBottom)->range());
    // A value label every two lines' height or so: the ticker rounds its
    // steps and may place one more than asked, so a low band asks for two.
    const int lineHeight = QFontMetrics(band.rect->axis(QCPAxis::atLeft)->tickLabelFont()).height();
    band.rect->axis(QCPAxis::atLeft)->ticker()->setTickCount(std::max(band.rect->height() / (2 * lineHeight), 2));
    const ValueAxis values = ValueAxisFor(m_index, band.channel, columns);
    band.rect->axis(QCPAxis::atLeft)->setRange(values.low, values.high);
    band.rect->axis(QCPAxis::atRight)->setRange(values.low, values.high);
    ShowLimitBandsWithin(*this, band.rect, columns.shown() > 0);
}

QCPAxisRect *TrendPlot::bandRect(int channel) const
{
    for (const Band &band : m_bands) {
        if (band.channel == channel)
            return band.rect;
    }
    return nullptr;
}

const TrendTrace *TrendPlot::trace(int channel) const
{
    for (const Band &band : m_bands) {
        if (band.channel == channel)
            return &band.trace;
    }
    return nullptr;
}

qint64 TrendPlot::msecsAt(double x) const
{
    const QRect area = m_bands.isEmpty() ? rect() : m_bands.front().rect->rect();
    const double fraction = area.width() > 0 ? (x - area.left()) / area.width() : 0.5;
    return m_span.begin + std::llround(fraction * double(m_span.length()));
}

double TrendPlot::xOf(qint64 msecs) const
{
    const QRect area = m_bands.isEmpty() ? rect() : m_bands.front().rect->rect();
    return area.left() + double(msecs - m_span.begin) / double(std::max<qint64>(m_span.length(), 1)) * area.width();
}

const TrendPlot::Band *TrendPlot::bandAt(const QPointF &pos) const
{
    for (const Band &band : m_bands) {
        if (band.rect->rect().contains(pos.toPoint()))
            return &band;
    }
    return nullptr;
}

void TrendPlot::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_pressPos = event->position();
    m_pressSpan = m_span;
    m_moved = false;
    const bool rectangle = event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier);
    if (rectangle) {
        m_drag = Drag::Rectangle;
        m_rubberBand->setGeometry(QRect(m_pressPos.toPoint(), QSize()));
        m_rubberBand->show();
    } else if (event->button() == Qt::LeftButton) {
        m_drag = Drag::Pan;
    }
    event->accept();
}

void TrendPlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (std::abs(pos.x() - m_pressPos.x()) > ClickSlack || std::abs(pos.y() - m_pressPos.y()) > ClickSlack)
        m_moved = true;
    switch (m_drag) {
    case Drag::Pan: {
        const QRect area = m_bands.isEmpty() ? rect() : m_bands.front().rect->rect();
        if (m_moved && area.width() > 0)
            setSpan(Panned(m_pressSpan, -(pos.x() - m_pressPos.x()) / area.width()));
        break;
    }
    case Drag::Rectangle:
        m_rubberBand->setGeometry(QRect(m_pressPos.toPoint(), pos.toPoint()).normalized());
        break;
    case Drag::None:
        point(pos);
        break;
    }
    event->accept();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPointF pos = event->position();
    if (drag == Drag::Rectangle) {
        m_rubberBand->hide();
        if (std::abs(pos.x() - m_pressPos.x()) > ClickSlack) {
            const qint64 a = msecsAt(m_pressPos.x()), b = msecsAt(pos.x());
            setSpan({std::min(a, b), std::max(a, b)});
        }
    } else if (drag == Drag::Pan && !m_moved) {
        click(pos);
    }
    event->accept();
}

void TrendPlot::wheelEvent(QWheelEvent *event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        setSpan(Zoomed(m_span, std::pow(WheelZoom, notches), msecsAt(event->position().x())));
    event->accept();
}

bool TrendPlot::moveOrZoomByKey(int key)
{
    const qint64 middle = m_span.begin + m_span.length() / 2;
    switch (key) {
    case Qt::Key_Left: setSpan(Panned(m_span, -KeyPan)); return true;
    case Qt::Key_Right: setSpan(Panned(m_span, KeyPan)); return true;
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Equal: setSpan(Zoomed(m_span, KeyZoom, middle)); return true;
    case Qt::Key_Down:
    case Qt::Key_Minus: setSpan(Zoomed(m_span, 1 / KeyZoom, middle)); return true;
    case Qt::Key_Home: setSpan(SpanOfAll(m_index)); return true;
    default: return false;
    }
}

void TrendPlot::keyPressEvent(QKeyEvent *event)
{
    if (moveOrZoomByKey(event->key()))
        event->accept();
    else
        QCustomPlot::keyPressEvent(event);
}

void TrendPlot::resizeEvent(QResizeEvent *event)
{
    QCustomPlot::resizeEvent(event);
    redraw();
}

void TrendPlot::leaveEvent(QEvent *event)
{
    QCustomPlot::leaveEvent(event);
    hideMarker();
    emit pointed(QString());
}

void TrendPlot::point(const QPointF &pos)
{
    const Band *band = bandAt(pos);
    const qsizetype i = band ? m_index.nearest(msecsAt(pos.x())) : -1;
    if (i < 0) {
        hideMarker();
        emit pointed(QString());
        return;
    }
    const double value = m_index.value(band->channel, i);
    markBeacon(*band, m_index.msecs(i), value);
    const Channel &channel = Channels[size_t(band->channel)];
    QString text = TrendTimeText(m_index.msecs(i)) + QLatin1String("   ") + QLatin1String(channel.caption)
        + QLatin1Char(' ') + LocaleDigits(ChannelDisplayText(band->channel, value));
    if (*channel.unit)
        text += QLatin1Char(' ') + QLatin1String(channel.unit);
    emit pointed(text + QLatin1String("   ") + LocaleDigits(QStringLiteral("beacon %1").arg(m_index.slot(i))));
}

// A ring round the beacon the text below is about.
void TrendPlot::markBeacon(const Band &band, qint64 msecs, double value)
{
    if (!m_marker) {
        m_marker = new QCPItemTracer(this);
        m_marker->setStyle(QCPItemTracer::tsCircle);
        m_marker->setSize(9);
        m_marker->setPen(QPen(QColor(200, 30, 30), 1.5));
        m_marker->setLayer(QStringLiteral("legend"));
    }
    m_marker->setClipAxisRect(band.rect);
    m_marker->position->setAxes(band.rect->axis(QCPAxis::atBottom), band.rect->axis(QCPAxis::atLeft));
    m_marker->position->setCoords(double(msecs) / 1000, value);
    m_marker->setVisible(true);
    replot(rpQueuedReplot);
}

void TrendPlot::hideMarker()
{
    if (m_marker && m_marker->visible()) {
        m_marker->setVisible(false);
        replot(rpQueuedReplot);
    }
}

void TrendPlot::click(const QPointF &pos)
{
    if (!bandAt(pos))
        return;
    const qsizetype i = m_index.nearest(msecsAt(pos.x()));
    if (i >= 0)
        emit beaconClicked(m_index.slot(i));
}
