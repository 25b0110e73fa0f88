#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A folder that cannot be written for as long as this lives, for root too:
// its permission bits for a normal user; for root, whom they do not stop, a
// read-only bind mount of the folder onto itself, in a mount namespace of
// this thread's own so that nothing outside the test sees it.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_permissions = QFile::permissions(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther);
        if (!writable())
            return;
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        m_mounted = true;
        mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            umount2(m_path.constData(), MNT_DETACH);
        QFile::setPermissions(QFile::decodeName(m_path), m_permissions);
    }
    bool active() const { return !writable(); }

private:
    bool writable() const { return access(m_path.constData(), W_OK) == 0; }

    QByteArray m_path;
    QFile::Permissions m_permissions;
    bool m_mounted = false;
};
#endif
