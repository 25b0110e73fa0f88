#include "save_whole.h"

#include "export/export_text.h"

#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {
// A file of hundreds of megabytes goes to the disk while it is being written,
// a few megabytes behind the writer: commit() then waits for the last few
// only, not for all of it after the last byte. The disk's work is only asked
// for early; commit() still waits for it and says what failed.
class WriteBehindFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = QSaveFile::writeData(data, size);
#ifdef Q_OS_LINUX
        if (written > 0 && (m_written += written) - m_sent >= Step) {
            sync_file_range(int(handle()), m_sent, m_written - m_sent, SYNC_FILE_RANGE_WRITE);
            m_sent = m_written;
        }
#endif
        return written;
    }

private:
    static constexpr qint64 Step = qint64(8) << 20;
    qint64 m_written = 0;
    qint64 m_sent = 0;   // bytes the disk was asked to take
};
}

// The writers gather their bytes in blocks of their own and hand each block
// over whole, so the file is unbuffered: a buffered QSaveFile writes only in
// commit(), which can then report success for a file cut short by a full disk.
Result<> SaveWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    WriteBehindFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure{{}, file.errorString(), path};
    if (!write(file)) {
        // The first failed write set the reason; a writer that failed without
        // writing could not make its content.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("the content could not be made");
        file.cancelWriting();
        return Failure{{}, reason, path};
    }
    if (!file.commit())
        return Failure{{}, file.errorString(), path};
    return Done();
}

Result<> SaveWhole(const QString &path, QByteArrayView bytes)
{
    return SaveWhole(path, [&bytes](QIODevice &out) { return WriteAll(out, bytes.constData(), bytes.size()); });
}

