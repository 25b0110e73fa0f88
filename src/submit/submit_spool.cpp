#include "submit_spool.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QString SpoolName = QStringLiteral("spool.txt");
const QString LockName = QStringLiteral("spool.lock");
const QString SetAsideName = QStringLiteral("set-aside.txt");
}

SubmitSpool::SubmitSpool(const QString &directory) : m_directory(directory) {}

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

Failure SubmitSpool::failure(const QString &what, const QString &reason) const
{
    return Failure{QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(m_directory), reason), m_directory};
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
    SpoolContents contents = ReadSpool(bytes);
    m_waiting = std::move(contents.waiting);
    m_nextId = contents.nextId;
    m_damagedLines = contents.damagedLines;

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

// A write cut short is taken back, so the next line does not run on from it.
Result<> SubmitSpool::append(const QByteArray &lines, bool sync)
{
    if (!m_file.isOpen())
        return failure(QStringLiteral("the submission spool is not open in"), QStringLiteral("open it first"));
    const qint64 before = m_file.size();
    if (m_file.write(lines) != lines.size()) {
        const QString reason = m_file.errorString();
        m_file.resize(before);
        return failure(QStringLiteral("the submission spool cannot be written in"), reason);
    }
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
    entries.reserve(frames.size());
    quint64 id = m_nextId;
    for (const Frame &frame : frames) {
        entries.append(SpoolEntry{id++, frame.msecs, frame.frame});
        lines += SpoolEntryLine(entries.constLast());
    }
    if (Result<> written = append(lines, true); !written)
        return written;
    m_nextId = id;
    m_waiting.append(std::move(entries));
    return Done();
}

Result<> SubmitSpool::markSent()
{
    Q_ASSERT(!m_waiting.isEmpty());
    if (Result<> written = append(SpoolSentLine(m_waiting.constFirst().id), false); !written)
        return written;
    m_waiting.removeFirst();
    // Nothing waits: the file starts again empty rather than grow for ever.
    if (m_waiting.isEmpty())
        m_file.resize(0);
    return Done();
}

Result<> SubmitSpool::markSetAside(const QByteArray &reasonLine)
{
    Q_ASSERT(!m_waiting.isEmpty());
    QFile setAside(setAsidePath());
    if (!setAside.open(QIODevice::WriteOnly | QIODevice::Append) || setAside.write(reasonLine + '\n') != reasonLine.size() + 1)
        return failure(QStringLiteral("the set-aside list cannot be written in"), setAside.errorString());
    setAside.close();
    if (Result<> written = append(SpoolSetAsideLine(m_waiting.constFirst().id), false); !written)
        return written;
    m_waiting.removeFirst();
    if (m_waiting.isEmpty())
        m_file.resize(0);
    return Done();
}
