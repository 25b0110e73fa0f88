#include "append_whole.h"

#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

Result<> AppendWhole(int fd, QByteArrayView bytes)
{
    struct stat status;
    const off_t before = ::fstat(fd, &status) == 0 ? status.st_size : -1;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write the disk cut short reports no error of its own; the
            // next one, for the rest, gets the system's reason.
            const int error = written < 0 ? errno : ENOSPC;
            if (done > 0 && before >= 0 && ::ftruncate(fd, before) != 0) {
                // Nothing more to be done: the caller finds the size changed.
            }
            return Failure{{}, QString::fromLocal8Bit(std::strerror(error)), {}};
        }
        done += written;
    }
    return Done();
}
