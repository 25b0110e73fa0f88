#include "submit_ledger.h"

#include "append_whole.h"
#include "ledger_format.h"

#include <QSaveFile>
#include <QtEndian>

SubmitLedger::SubmitLedger(const QString &path, int keepDays)
    : m_path(path)
    , m_keepMsecs(qint64(keepDays) * 24 * 60 * 60 * 1000)
{
}

QByteArray SubmitLedger::key(QByteArrayView frame, qint64 receivedMsecs)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(receivedMsecs, bytes.data());
    return bytes.append(frame);
}

bool SubmitLedger::contains(QByteArrayView frame, qint64 receivedMsecs) const
{
    return m_keys.contains(key(frame, receivedMsecs));
}

Result<> SubmitLedger::open(qint64 nowMsecs)
{
    QFile earlier(m_path);
    QByteArray bytes;
    if (earlier.exists()) {
        if (!earlier.open(QIODevice::ReadOnly))
            return Failure{{}, earlier.errorString(), m_path};
        bytes = earlier.readAll();
        earlier.close();
    }
    const LedgerContents contents = ReadLedger(bytes);
    m_damagedLines = contents.damagedLines;
    m_keys.clear();

    // Written again whole, or not at all, with what is still kept: the
    // ledger of a station running for years stays the size of its last days.
    QSaveFile fresh(m_path);
    if (!fresh.open(QIODevice::WriteOnly))
        return Failure{{}, fresh.errorString(), m_path};
    for (const LedgerEntry &entry : contents.entries) {
        if (nowMsecs - entry.sentMsecs > m_keepMsecs)
            continue;
        m_keys.insert(key(entry.frame, entry.receivedMsecs));
        fresh.write(LedgerLine(entry));
    }
    if (!fresh.commit())
        return Failure{{}, fresh.errorString(), m_path};

    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Failure{{}, m_file.errorString(), m_path};
    return Done();
}

Result<> SubmitLedger::add(const QByteArray &frame, qint64 receivedMsecs, qint64 nowMsecs)
{
    if (!m_file.isOpen())
        return Failure{{}, QStringLiteral("not open"), m_path};
    if (const std::optional<QString> reason = AppendWhole(m_file, LedgerLine(LedgerEntry{nowMsecs, receivedMsecs, frame})))
        return Failure{{}, *reason, m_path};
    m_keys.insert(key(frame, receivedMsecs));
    return Done();
}
