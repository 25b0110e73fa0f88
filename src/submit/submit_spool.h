#pragma once

#include "spool_format.h"
#include "submit_ledger.h"

#include "journal/journal.h"
#include "result/result.h"

#include <QLockFile>
#include <QSet>
#include <QString>

#include <memory>

// The frames waiting to be submitted, on disk: one append-only file in a
// folder of the user's data, taken by one program at a time. A frame goes in
// before anything is sent and leaves only once the server took it, or
// refused it; what a crash or a kill leaves is read back on the next open,
// so nothing is lost and nothing the server took is sent again, but the one
// frame whose answer the crash cut off. Beside it, the ledger of what the
// server took keeps a frame from going twice when its logs are given again.
class SubmitSpool
{
public:
    explicit SubmitSpool(const QString &directory, int ledgerDays = SubmitLedger::DefaultKeepDays);
    ~SubmitSpool();
    SubmitSpool(const SubmitSpool &) = delete;
    SubmitSpool &operator=(const SubmitSpool &) = delete;

    // Where the spool lives unless told otherwise: the user's data folder,
    // shared by both programs ($XDG_DATA_HOME/quendar/submit,
    // ~/.local/share/quendar/submit by default).
    static QString defaultDirectory();

    // Takes the folder (made if need be) for this program, reads what an
    // earlier run left and writes the spool and the ledger again with only
    // what they still need. Fails when they cannot be written (and leaves
    // them as they were) or another program holds them; the reason is the
    // whole sentence, naming the folder.
    Result<> open();

    struct Frame
    {
        QByteArray frame;
        qint64 msecs;
    };
    // Adds frames in the order given; written to the system before it
    // returns. When they could not be written, none was added. A frame the
    // ledger says was taken, or one already waiting, is not added again.
    Result<> add(const QList<Frame> &frames);
    // The oldest waiting frame ends: taken (into the ledger), or refused
    // with a reason that goes to the set-aside file.
    Result<> markSent();
    Result<> markSetAside(const QString &reason);
    // Puts the frames of the set-aside file back at the end of the queue and
    // empties the file of them; how many went back. When the file cannot be
    // written again it stays as it was: its frames wait and stay listed too.
    Result<qsizetype> resubmitSetAside();

    // Nothing when none waits.
    const SpoolEntry *oldest() const { return m_waiting.isEmpty() ? nullptr : &m_waiting.constFirst(); }
    qsizetype waitingCount() const { return m_waiting.size(); }
    // Lines an earlier run left damaged or cut off, found by open().
    qsizetype damagedLines() const { return m_damagedLines; }
    // Frames add() left out since the spool was opened: the ledger says the
    // server took them; they were waiting already.
    qsizetype alreadySubmitted() const { return m_alreadySubmitted; }
    qsizetype alreadyWaiting() const { return m_alreadyWaiting; }

    QString directory() const { return m_directory; }
    QString spoolPath() const;
    // Frames the server refused, one line each with its reason, for the user.
    QString setAsidePath() const;
    QString ledgerPath() const;

private:
    Result<> append(const QByteArray &lines, Journal::Sync sync);
    void removeOldest();
    Failure failure(const QString &what, const QString &reason) const;

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    Journal m_journal;
    Journal m_setAside;
    QList<SpoolEntry> m_waiting;
    QSet<QByteArray> m_waitingKeys;
    SubmitLedger m_ledger;
    quint64 m_nextId = 1;
    qsizetype m_damagedLines = 0;
    qsizetype m_alreadySubmitted = 0;
    qsizetype m_alreadyWaiting = 0;
};
