#pragma once

#include "journal/journal.h"
#include "result/result.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// What this station has submitted, so that the same frame heard once is
// filed once, however often its logs are given: the frame bytes and their
// reception time for each frame a server took, kept for a number of days
// after it was sent. The spool's folder holds it, under the spool's lock.
class SubmitLedger
{
public:
    static constexpr int DefaultKeepDays = 30;

    SubmitLedger(const QString &path, int keepDays);

    // Reads the ledger, lets go of what was sent more than the days kept
    // before `nowMsecs`, and writes it again without it; when that cannot be
    // written the ledger stays as it was. The failure is the system's reason.
    Result<> open(qint64 nowMsecs);
    bool contains(QByteArrayView frame, qint64 receivedMsecs) const;
    // Written to the system before it returns.
    Result<> add(const QByteArray &frame, qint64 receivedMsecs, qint64 nowMsecs);

    qsizetype size() const { return m_keys.size(); }
    qsizetype damagedLines() const { return m_damagedLines; }
    QString path() const { return m_journal.path(); }

private:
    Journal m_journal;
    qint64 m_keepMsecs;
    QSet<QByteArray> m_keys;
    qsizetype m_damagedLines = 0;
};
