#pragma once

#include "result/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QLockFile>
#include <QString>

#include <memory>

// A file that holds the only copy of something (a queue, a ledger): it is
// appended to a whole line at a time, and written again only whole or not at
// all, so that whatever the disk or a crash does, the file reads as a state
// it was in. What the lines mean, and when the file is written again, is its
// owner's; a line's checksum, if any, too (see crc_checked_line.h).
//
// Failures carry the system's reason and the file's path; the owner says
// what it could not do.
class Journal
{
public:
    enum class Sync {
        ToSystem,   // the system has it: a crash of the program loses nothing
        ToDisk,     // the disk has it: a power cut loses nothing
    };

    explicit Journal(const QString &path) : m_path(path) {}
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    QString path() const { return m_path; }

    // The file's bytes, whole; none when there is no file yet.
    Result<QByteArray> read() const;
    // Writes the file again as `lines` through SaveWhole, then appends go to
    // the new file. When that fails the file is as it was, and appends go
    // to it as before (if it was open).
    Result<> rewrite(QByteArrayView lines);
    // Appends go to the file as it is, made empty if missing.
    Result<> openToAppend();
    bool isOpen() const { return m_file.isOpen(); }
    // Whole lines or nothing; said by the system's reason.
    Result<> append(QByteArrayView lines, Sync sync);
    // Nothing in the file is needed any more: it starts again empty rather
    // than grow for ever.
    Result<> empty();

private:
    QString m_path;
    QFile m_file;
};

// Takes `directory` (made when missing) for this program alone until the
// lock is let go: the files in it are one program's at a time. `name` ("the
// submission spool") starts the failure's sentence, which names the folder.
Result<std::unique_ptr<QLockFile>> TakeFolder(const QString &directory, const QString &lockName, const QString &name);
