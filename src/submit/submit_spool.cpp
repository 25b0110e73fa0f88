#include "submit_spool.h"

#include "append_whole.h"
#include "sealed_line.h"
#include "set_aside_format.h"

#include <QDateTime>
#include <QDir>
#include <QtEndian>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QString SpoolName = QStringLiteral("spool.txt");
const QString LockName = QStringLiteral("spool.lock");
const QString SetAsideName = QStringLiteral("set-aside.txt");
const QString LedgerName = QStringLiteral("ledger.txt");
}

SubmitSpool::SubmitSpool(const QString &directory, int ledgerDays)
    : m_directory(directory)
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
    return QDir(m_directory).filePath(SpoolName);
}

QString SubmitSpool::setAsidePath() const
{
    return QDir(m_directory).filePath(SetAsideName);
}

QString SubmitSpool::ledgerPath() const
{
    return m_ledger.path();
}

QByteArray SubmitSpool::key(const QByteArray &frame, qint64 msecs)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(msecs, bytes.data());
    return bytes + frame;
}

Failure SubmitSpool::failure(const QString &what, const QString &reason) const
{
    return Failure{what + QLatin1Char(' ') + QDir::toNativeSeparators(m_directory), reason, m_directory};
}

Result<> SubmitSpool::open()
{
    if (m_directory.isEmpty())
        return failure(QStringLiteral("no folder for the submission spool"), QStringLiteral("no data folder known"));
    if (!QDir().mkpath(m_directory))
        return failure(QStringLiteral("the submission spool cannot be made in"), QStringLiteral("not a writable folder"));
    m_lock = std::make_unique<QLockFile>(QDir(m_directory).filePath(LockName));
    // A lock is stale only when its program is gone: a live program holds it
    // for days.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        return failure(QStringLiteral("the submission spool is in"),
                    held ? QStringLiteral("another program is using it") : QStringLiteral("it cannot be locked"));
    }

    QFile earlier(spoolPath());
    QByteArray bytes;
    if (earlier.exists()) {
        if (!earlier.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("the submission spool cannot be read in"), earlier.errorString());
        bytes = earlier.readAll();
        earlier.close();
    }
    if (const Result<> ledger = m_ledger.open(QDateTime::currentMSecsSinceEpoch()); !ledger)
        return failure(QStringLiteral("the submission ledger cannot be written in"), FailureText(ledger.failure()));
    SpoolContents contents = ReadSpool(bytes);
    m_nextId = contents.nextId;
    m_damagedLines = contents.damagedLines + m_ledger.damagedLines();
    m_waiting.clear();
    m_waitingKeys.clear();
    // A frame the ledger has was taken; only its mark in the spool was lost.
    for (SpoolEntry &entry : contents.waiting) {
        if (m_ledger.contains(entry.frame, entry.msecs))
            continue;
        m_waitingKeys.insert(key(entry.frame, entry.msecs));
        m_waiting.append(std::move(entry));
    }

    // Written again whole, or not at all: only what still waits, so a cut
    // line or a done frame of the last run is gone before anything is added.
    QSaveFile fresh(spoolPath());
    if (!fresh.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("the submission spool cannot be written in"), fresh.errorString());
    for (const SpoolEntry &entry : std::as_const(m_waiting))
        fresh.write(SpoolEntryLine(entry));
    if (!fresh.commit())
        return failure(QStringLiteral("the submission spool cannot be written in"), fresh.errorString());

    m_file.setFileName(spoolPath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failure(QStringLiteral("the submission spool cannot be written in"), m_file.errorString());
    return Done();
}

Result<> SubmitSpool::append(const QByteArray &lines, bool sync)
{
    if (!m_file.isOpen())
        return failure(QStringLiteral("the submission spool is not open in"), QStringLiteral("open it first"));
    if (const std::optional<QString> reason = AppendWhole(m_file, lines))
        return failure(QStringLiteral("the submission spool cannot be written in"), *reason);
#ifdef Q_OS_UNIX
    // A frame is handed to the disk itself, not only to the system: the
    // spool is all that is left of it when the power goes.
    if (sync)
        ::fdatasync(m_file.handle());
#else
    Q_UNUSED(sync);
#endif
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
        const QByteArray frameKey = key(frame.frame, frame.msecs);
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
    if (!lines.isEmpty()) {
        if (Result<> written = append(lines, true); !written)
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
    m_waitingKeys.remove(key(oldest.frame, oldest.msecs));
    m_waiting.removeFirst();
    // Nothing waits: the file starts again empty rather than grow for ever.
    if (m_waiting.isEmpty())
        m_file.resize(0);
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
    const Result<> written = append(SpoolSentLine(oldest.id), false);
    removeOldest();
    Q_UNUSED(written);
    return Done();
}

Result<> SubmitSpool::markSetAside(const QString &reason)
{
    Q_ASSERT(!m_waiting.isEmpty());
    const SpoolEntry &oldest = m_waiting.constFirst();
    QFile setAside(setAsidePath());
    if (!setAside.open(QIODevice::WriteOnly | QIODevice::Append))
        return failure(QStringLiteral("the set-aside list cannot be written in"), setAside.errorString());
    if (const std::optional<QString> why = AppendWhole(setAside, SetAsideLine({oldest.msecs, oldest.frame}, reason)))
        return failure(QStringLiteral("the set-aside list cannot be written in"), *why);
    setAside.close();
    if (Result<> written = append(SpoolSetAsideLine(oldest.id), false); !written)
        return written;
    removeOldest();
    return Done();
}

Result<qsizetype> SubmitSpool::resubmitSetAside()
{
    QFile list(setAsidePath());
    if (!list.exists())
        return qsizetype(0);
    if (!list.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("the set-aside list cannot be read in"), list.errorString());
    const QByteArray bytes = list.readAll();
    list.close();
    QList<Frame> frames;
    QByteArray kept;   // lines that hold no frame stay for the user
    ForEachLine(bytes, [&](QByteArrayView line) {
        if (const std::optional<SetAsideFrame> frame = ReadSetAsideLine(line))
            frames.append(Frame{frame->frame, frame->receivedMsecs});
        else if (!line.trimmed().isEmpty())
            kept += line.toByteArray() + '\n';
    });
    const qsizetype before = m_waiting.size();
    if (Result<> added = add(frames); !added)
        return added.failure();
    QSaveFile rest(setAsidePath());
    if (!rest.open(QIODevice::WriteOnly) || rest.write(kept) != kept.size() || !rest.commit())
        return failure(QStringLiteral("the set-aside list cannot be written in"), rest.errorString());
    return m_waiting.size() - before;
}
