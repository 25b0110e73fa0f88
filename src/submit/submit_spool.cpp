#include "submit_spool.h"

#include "set_aside_format.h"

#include "journal/crc_checked_line.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace {
const QString SpoolName = QStringLiteral("spool.txt");
const QString LockName = QStringLiteral("spool.lock");
const QString SetAsideName = QStringLiteral("set-aside.txt");
const QString LedgerName = QStringLiteral("ledger.txt");
}

SubmitSpool::SubmitSpool(const QString &directory, int ledgerDays)
    : m_directory(directory)
    , m_journal(QDir(directory).filePath(SpoolName))
    , m_setAside(QDir(directory).filePath(SetAsideName))
    , m_ledger(QDir(directory).filePath(LedgerName), ledgerDays)
{
}

SubmitSpool::~SubmitSpool() = default;

QString SubmitSpool::defaultDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("quendar/submit"));
}

QString SubmitSpool::spoolPath() const
{
    return m_journal.path();
}

QString SubmitSpool::setAsidePath() const
{
    return m_setAside.path();
}

QString SubmitSpool::ledgerPath() const
{
    return m_ledger.path();
}

Failure SubmitSpool::failure(const QString &what, const QString &reason) const
{
    return Failure{what + QLatin1Char(' ') + QDir::toNativeSeparators(m_directory), reason, m_directory};
}

Result<> SubmitSpool::open()
{
    Result<std::unique_ptr<QLockFile>> lock = TakeFolder(m_directory, LockName, QStringLiteral("the submission spool"));
    if (!lock)
        return lock.failure();
    m_lock = std::move(lock.value());

    const Result<QByteArray> bytes = m_journal.read();
    if (!bytes)
        return failure(QStringLiteral("the submission spool cannot be read in"), bytes.failure().reason);
    if (const Result<> ledger = m_ledger.open(QDateTime::currentMSecsSinceEpoch()); !ledger)
        return failure(QStringLiteral("the submission ledger cannot be written in"), FailureText(ledger.failure()));
    SpoolContents contents = ReadSpool(*bytes);
    m_nextId = contents.nextId;
    m_damagedLines = contents.damagedLines + m_ledger.damagedLines();
    m_waiting.clear();
    m_waitingKeys.clear();
    // A frame the ledger has was taken; only its mark in the spool was lost.
    QByteArray lines;
    for (SpoolEntry &entry : contents.waiting) {
        if (m_ledger.contains(entry.frame, entry.msecs))
            continue;
        m_waitingKeys.insert(FrameKey(entry.frame, entry.msecs));
        lines += SpoolEntryLine(entry);
        m_waiting.append(std::move(entry));
    }
    // Only what still waits, so a cut line or a done frame of the last run is
    // gone before anything is added.
    if (const Result<> written = m_journal.rewrite(lines); !written)
        return failure(QStringLiteral("the submission spool cannot be written in"), written.failure().reason);
    return Done();
}

Result<> SubmitSpool::append(const QByteArray &lines, Journal::Sync sync)
{
    if (const Result<> written = m_journal.append(lines, sync); !written)
        return failure(QStringLiteral("the submission spool cannot be written in"), written.failure().reason);
    return Done();
}

Result<> SubmitSpool::add(const QList<Frame> &frames)
{
    QByteArray lines;
    QList<SpoolEntry> entries;
    QSet<QByteArray> keys;
    entries.reserve(frames.size());
    quint64 id = m_nextId;
    qsizetype submitted = 0;
    qsizetype waiting = 0;
    for (const Frame &frame : frames) {
        const QByteArray frameKey = FrameKey(frame.frame, frame.msecs);
        if (m_ledger.contains(frame.frame, frame.msecs)) {
            ++submitted;
            continue;
        }
        if (m_waitingKeys.contains(frameKey) || keys.contains(frameKey)) {
            ++waiting;
            continue;
        }
        keys.insert(frameKey);
        entries.append(SpoolEntry{id++, frame.msecs, frame.frame});
        lines += SpoolEntryLine(entries.constLast());
    }
    // A frame is handed to the disk itself, not only to the system: the
    // spool is all that is left of it when the power goes.
    if (!lines.isEmpty()) {
        if (Result<> written = append(lines, Journal::Sync::ToDisk); !written)
            return written;
    }
    m_nextId = id;
    m_waiting.append(std::move(entries));
    m_waitingKeys.unite(keys);
    m_alreadySubmitted += submitted;
    m_alreadyWaiting += waiting;
    return Done();
}

void SubmitSpool::removeOldest()
{
    const SpoolEntry &oldest = m_waiting.constFirst();
    m_waitingKeys.remove(FrameKey(oldest.frame, oldest.msecs));
    m_waiting.removeFirst();
    // Nothing waits: the file starts again empty rather than grow for ever.
    // Should that fail, the file only holds more than it needs.
    if (m_waiting.isEmpty()) {
        const Result<> emptied = m_journal.empty();
        Q_UNUSED(emptied);
    }
}

// The ledger's line is the mark that counts: once it is written, the frame
// is done even should the spool's own mark fail, for the next open drops
// what the ledger has.
Result<> SubmitSpool::markSent()
{
    Q_ASSERT(!m_waiting.isEmpty());
    const SpoolEntry &oldest = m_waiting.constFirst();
    if (const Result<> ledger = m_ledger.add(oldest.frame, oldest.msecs, QDateTime::currentMSecsSinceEpoch()); !ledger)
        return failure(QStringLiteral("the submission ledger cannot be written in"), FailureText(ledger.failure()));
    // A lost mark only costs the ledger's look at the next open.
    const Result<> marked = append(SpoolSentLine(oldest.id), Journal::Sync::ToSystem);
    Q_UNUSED(marked);
    removeOldest();
    return Done();
}

Result<> SubmitSpool::markSetAside(const QString &reason)
{
    Q_ASSERT(!m_waiting.isEmpty());
    const SpoolEntry &oldest = m_waiting.constFirst();
    // Opened again each time: the user may have moved the list away to read it.
    Result<> listed = m_setAside.openToAppend();
    if (listed)
        listed = m_setAside.append(SetAsideLine({oldest.msecs, oldest.frame}, reason), Journal::Sync::ToSystem);
    if (!listed)
        return failure(QStringLiteral("the set-aside list cannot be written in"), listed.failure().reason);
    if (Result<> written = append(SpoolSetAsideLine(oldest.id), Journal::Sync::ToSystem); !written)
        return written;
    removeOldest();
    return Done();
}

Result<qsizetype> SubmitSpool::resubmitSetAside()
{
    const Result<QByteArray> bytes = m_setAside.read();
    if (!bytes)
        return failure(QStringLiteral("the set-aside list cannot be read in"), bytes.failure().reason);
    if (bytes->isEmpty())
        return qsizetype(0);
    QList<Frame> frames;
    QByteArray kept;   // lines that hold no frame stay for the user
    ForEachLine(*bytes, [&](QByteArrayView line) {
        if (const std::optional<SetAsideFrame> frame = ReadSetAsideLine(line))
            frames.append(Frame{frame->frame, frame->receivedMsecs});
        else if (!line.trimmed().isEmpty())
            kept += line.toByteArray() + '\n';
    });
    const qsizetype before = m_waiting.size();
    if (Result<> added = add(frames); !added)
        return added.failure();
    // Added first: a list that cannot be written again leaves its frames
    // both waiting and listed, never neither.
    if (const Result<> written = m_setAside.rewrite(kept); !written)
        return failure(QStringLiteral("the set-aside list cannot be written in"), written.failure().reason);
    return m_waiting.size() - before;
}
