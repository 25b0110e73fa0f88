#include "save_whole.h"

#include <QSaveFile>

namespace {
// Gathers small writes into blocks of a megabyte for an unbuffered file, and
// keeps the reason of the first failed write. Unbuffered, because a buffered
// QSaveFile flushes only in commit(), which can then report success for a
// file cut short by a full disk.
class BlockWriter : public QIODevice
{
public:
    explicit BlockWriter(QSaveFile &file) : m_file(file) { open(QIODevice::WriteOnly); }

    bool flushBlock()
    {
        const bool written = writeAll(m_block.constData(), m_block.size());
        m_block.resize(0);
        return written;
    }
    const QString &error() const { return m_error; }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_error.isEmpty())
            return -1;
        // A writer that gathers blocks of its own needs no second copy.
        if (m_block.isEmpty() && size >= BlockSize / 2)
            return writeAll(data, size) ? size : -1;
        m_block.append(data, size);
        if (m_block.size() >= BlockSize && !flushBlock())
            return -1;
        return size;
    }
    qint64 readData(char *, qint64) override { return -1; }

private:
    bool writeAll(const char *data, qint64 size)
    {
        for (qint64 done = 0; m_error.isEmpty() && done < size;) {
            const qint64 n = m_file.write(data + done, size - done);
            if (n <= 0)
                m_error = m_file.errorString();
            else
                done += n;
        }
        return m_error.isEmpty();
    }

    static constexpr qsizetype BlockSize = 1 << 20;
    QSaveFile &m_file;
    QByteArray m_block;
    QString m_error;
};
}

QString SaveWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    BlockWriter writer(file);
    const bool written = write(writer) && writer.flushBlock();
    if (!written) {
        file.cancelWriting();
        return writer.error().isEmpty() ? QStringLiteral("the content could not be made") : writer.error();
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

QString SaveWhole(const QString &path, const QByteArray &bytes)
{
    return SaveWhole(path, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); });
}
