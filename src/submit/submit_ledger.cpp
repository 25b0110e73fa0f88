/*
 * Keeps the frames a server took as a journal on disk, with their frame keys in a set. open()
 * loads the keys and drops old entries, add() appends, and contains() consults only the set, so it
 * knows nothing before open().
 */
#include "submit_ledger.h"

#include "ledger_format.h"
#include "spool_format.h"

SubmitLedger::SubmitLedger(const QString &path, int keepDays)
    : m_journal(path)
    , m_keepMsecs(qint64(keepDays) * 24 * 60 * 60 * 1000)
{
}

bool SubmitLedger::contains(QByteArrayView frame, qint64 receivedMsecs) const
{
    return m_keys.contains(FrameKey(frame, receivedMsecs));
}

Result<> SubmitLedger::open(qint64 nowMsecs)
{
    const Result<QByteArray> bytes = m_journal.read();
    if (!bytes)
        return bytes.failure();
    const LedgerContents contents = ReadLedger(*bytes);
    m_damagedLines = contents.damagedLines;
    m_keys.clear();

    // Only what is still kept: the ledger of a station running for years
    // stays the size of its last days.
    QByteArray kept;
    for (const LedgerEntry &entry : contents.entries) {
        // Age runs from the time the frame was sent, and an entry exactly the kept span old stays.
        if (nowMsecs - entry.sentMsecs > m_keepMsecs)
            continue;
        m_keys.insert(FrameKey(entry.frame, entry.receivedMsecs));
        kept += LedgerLine(entry);
    }
    return m_journal.rewrite(kept);
}

Result<> SubmitLedger::add(const QByteArray &frame, qint64 receivedMsecs, qint64 nowMsecs)
{
    if (Result<> written = m_journal.append(LedgerLine(LedgerEntry{nowMsecs, receivedMsecs, frame}), Journal::Sync::ToSystem);
        !written)
        return written;
    // The key goes in only after the line is written, so a failed write leaves contains() false
    // for the frame.
    m_keys.insert(FrameKey(frame, receivedMsecs));
    return Done();
}
