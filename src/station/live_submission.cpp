#include "live_submission.h"

#include "live_decoder.h"

#include <QDir>

#include <utility>

LiveSubmission::LiveSubmission(const SubmitSetup &setup, const QString &spoolDirectory, int countsIntervalMs,
                               QObject *parent)
    : QObject(parent)
    , m_spool(spoolDirectory, setup.ledgerDays)
    , m_sender(m_spool, setup.station, setup.url)
    , m_countsThrottle(countsIntervalMs)
    , m_resubmitSetAside(setup.resubmitSetAside)
{
    m_spoolTurn.setSingleShot(true);
    connect(&m_spoolTurn, &QTimer::timeout, this, &LiveSubmission::spoolPending);
    connect(&m_countsThrottle, &Throttle::due, this, &LiveSubmission::countsChanged);
    connect(&m_sender, &SidsSender::countsChanged, &m_countsThrottle, &Throttle::request);
    connect(&m_sender, &SidsSender::sendingFailed, this, &LiveSubmission::sendingFailed);
    connect(&m_sender, &SidsSender::sendingHeld, this, &LiveSubmission::sendingFailed);
    connect(&m_sender, &SidsSender::sendingResumed, this, &LiveSubmission::sendingResumed);
    connect(&m_sender, &SidsSender::frameSetAside, this, &LiveSubmission::said);
    // The sender owns whether the spool fails: it writes both the frames
    // that come and the answers that go.
    connect(&m_sender, &SidsSender::spoolFailed, this, &LiveSubmission::said);
    connect(&m_sender, &SidsSender::spoolResumed, this,
            [this] { emit said(QStringLiteral("the submission spool is written again")); });
}

// The beacons of the last turn are kept too; nobody is told any more, as
// whoever listened may be going as well.
LiveSubmission::~LiveSubmission()
{
    blockSignals(true);
    spoolPending();
}

Result<> LiveSubmission::open()
{
    if (const Result<> opened = m_spool.open(); !opened)
        return opened;
    if (!m_resubmitSetAside)
        return Done();
    const Result<qsizetype> back = m_spool.resubmitSetAside();
    if (!back)
        return back.failure();
    m_resubmitted = *back;
    return Done();
}

// What the spool held at open is said here, once whoever listens is connected.
void LiveSubmission::attach(LiveDecoder &decoder)
{
    if (m_spool.waitingCount() > 0)
        emit said(EarlierRunText(m_spool.waitingCount(), m_spool.spoolPath()) + QLatin1String("; they go first"));
    if (m_spool.damagedLines() > 0)
        emit said(QStringLiteral("%1 damaged lines of the spool were let go").arg(m_spool.damagedLines()));
    if (m_resubmitted > 0)
        emit said(ResubmittedText(m_resubmitted));
    connect(&decoder, &LiveDecoder::beaconReceived, this, &LiveSubmission::beaconReceived);
    m_sender.start();
}

void LiveSubmission::stop()
{
    spoolPending();
    m_sender.stop();
    m_countsThrottle.stop();
}

// Beacons that came in one read are spooled together at the end of its turn:
// one write to the disk for a burst, not one per beacon, so that a thousand
// beacons a second do not hold up their own lines.
void LiveSubmission::beaconReceived(int, const QByteArray &frame, qint64 rxMsecs)
{
    // A stamp before 1970 dates nothing a server would file.
    if (rxMsecs < 0)
        return;
    // The command byte is the TNC's, not a byte that was on the air.
    m_pending.append(SubmitSpool::Frame{frame.mid(1), rxMsecs});
    if (!m_spoolTurn.isActive())
        m_spoolTurn.start(0);
}

void LiveSubmission::spoolPending()
{
    m_spoolTurn.stop();
    if (m_pending.isEmpty())
        return;
    const QList<SubmitSpool::Frame> frames = std::exchange(m_pending, {});
    if (!m_sender.submit(frames))
        m_unspooled += frames.size();
}

QString LiveSubmission::failureText() const
{
    const QString spool = m_sender.spoolFailure();
    return spool.isEmpty() ? m_sendError : spool;
}

void LiveSubmission::sendingFailed(const QString &message)
{
    m_sendError = message;
    emit said(message);
}

void LiveSubmission::sendingResumed()
{
    m_sendError.clear();
    emit said(QStringLiteral("submitting again"));
}

QString SubmissionStatusText(const LiveSubmission &submission)
{
    const QString failure = submission.failureText();
    return QLatin1String("; ") + SubmitCountsText(submission.counts())
           + (failure.isEmpty() ? QString() : QLatin1String(", ") + failure);
}
