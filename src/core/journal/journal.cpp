/*
 * Keeps one journal file open for appending through a raw handle. read() takes the bytes whole,
 * rewrite() replaces the file through SaveWhole and then reopens it, append() adds bytes through
 * AppendWhole and may sync them, and empty() truncates. append() and empty() need openToAppend()
 * or rewrite() to have succeeded first. TakeFolder makes and locks the folder the journals live
 * in.
 */
#include "journal.h"

#include "append_whole.h"
#include "save_whole.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Result<QByteArray> Journal::read() const
{
    QFile file(m_path);
    // A missing file reads as no bytes, the same as an empty one.
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return Failure{{}, file.errorString(), m_path};
    QByteArray bytes = file.readAll();
    // readAll can return part of the file on a read error, so the error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        return Failure{{}, file.errorString(), m_path};
    return bytes;
}

Result<> Journal::rewrite(QByteArrayView lines)
{
    // On failure this returns before closing, so the old handle still appends to the old file.
    if (Result<> saved = SaveWhole(m_path, lines); !saved)
        return saved;
    // The name is the new file's now; the one still open is gone.
    m_file.close();
    return openToAppend();
}

Result<> Journal::openToAppend()
{
    m_file.close();
    m_file.setFileName(m_path);
    // Unbuffered, because append() writes past QFile on the handle; Append keeps every write at
    // the end.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Failure{{}, m_file.errorString(), m_path};
    return Done();
}

Result<> Journal::append(QByteArrayView lines, Sync sync)
{
    if (!m_file.isOpen())
        return Failure{{}, QStringLiteral("it is not open"), m_path};
    // The raw handle lets AppendWhole truncate a short write back to the old size.
    if (Result<> written = AppendWhole(m_file.handle(), lines); !written)
        return Failure{{}, written.failure().reason, m_path};
#ifdef Q_OS_UNIX
    // Only ToDisk waits for fdatasync; off Unix, sync is ignored.
    if (sync == Sync::ToDisk && ::fdatasync(m_file.handle()) != 0)
        return Failure{{}, QString::fromLocal8Bit(std::strerror(errno)), m_path};
#else
    Q_UNUSED(sync);
#endif
    return Done();
}

Result<> Journal::empty()
{
    if (!m_file.isOpen())
        return Failure{{}, QStringLiteral("it is not open"), m_path};
    if (!m_file.resize(0))
        return Failure{{}, m_file.errorString(), m_path};
    return Done();
}

Result<std::unique_ptr<QLockFile>> TakeFolder(const QString &directory, const QString &lockName, const QString &name)
{
    if (directory.isEmpty())
        return Failure{QStringLiteral("no folder for ") + name, QStringLiteral("no data folder known"), directory};
    const QString shown = QDir::toNativeSeparators(directory);
    if (!QDir().mkpath(directory))
        return Failure{name + QStringLiteral(" cannot be made in ") + shown, QStringLiteral("not a writable folder"),
                       directory};
    auto lock = std::make_unique<QLockFile>(QDir(directory).filePath(lockName));
    // A lock is stale only when its program is gone: a live program holds it
    // for days.
    lock->setStaleLockTime(0);
    // A wait of 0 fails at once instead of waiting for another program.
    if (!lock->tryLock(0)) {
        const bool held = lock->error() == QLockFile::LockFailedError;
        return Failure{name + QStringLiteral(" is in ") + shown,
                       held ? QStringLiteral("another program is using it") : QStringLiteral("it cannot be locked"),
                       directory};
    }
    // The caller owns the lock; destroying the QLockFile lets the folder go.
    return lock;
}
