#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

// A small file system of its own (a tmpfs of 4 MiB, room for a new archive
// of large pages), where a disk really fills: writes fail with the system's
// "No space left on device". Mounting takes root; where it cannot be had,
// mounted() is false and the test says so or falls back on a file size limit.
class SmallTmpfs
{
public:
    SmallTmpfs()
    {
#ifdef Q_OS_LINUX
        m_mounted = m_dir.isValid()
                    && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=4m") == 0;
#endif
    }
    ~SmallTmpfs()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills what is left with a file of its own but `room` bytes (whole
    // pages): the next write that needs more fails.
    void fill(qint64 room = 0)
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        // The last pieces below a block.
        while (filler.write(block.left(1)) == 1) {
        }
        if (room > 0)
            filler.resize(filler.size() - room);
    }
    void makeRoom() { QFile::remove(filePath(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// The rows of a test whose disk fills at some moment: room for `taken`
// only (what is written before the moment, a lock file), and a page more: a
// piece of a file fits, but not the whole of it.
inline void AddRoomLeftRows(qint64 taken = 0)
{
    QTest::addColumn<qint64>("room");
    QTest::addRow("no room") << taken;
    QTest::addRow("one page of room") << taken + 4096;
}
