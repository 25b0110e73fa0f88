#include "recording_catch_up.h"

#include "archive/beacon_archive.h"

#include <QDir>
#include <QFileInfo>

RecordingCatchUp::RecordingCatchUp(const QString &directory, const RecordingMark &start,
                                   std::optional<BeaconSource> source)
    : m_directory(directory), m_markName(RecordingMarkName(directory)), m_start(start), m_source(std::move(source))
{
}

// The logs of the days from the mark's to this run's, each to its end (the
// day's to where this run begins). A log shorter than the mark is another
// file than the one marked (moved away and made again): it is read whole.
void RecordingCatchUp::listPieces(const RecordingMark &mark)
{
    m_pieces.emplace();
    const QDir folder(m_directory);
    for (const QString &name : StreamRecorder::dayLogs(m_directory)) {
        if (name < mark.file || name > m_start.file)
            continue;
        LogPiece piece{folder.filePath(name), 0, QFileInfo(folder.filePath(name)).size(), QByteArray()};
        if (name == m_start.file)
            piece.to = std::min(piece.to, m_start.offset);
        if (name == mark.file && mark.offset <= piece.to) {
            piece.from = mark.offset;
            piece.stamp = mark.stamp;
        }
        if (piece.from < piece.to)
            m_pieces->push_back(piece);
    }
}

Result<RecordingCatchUp::Outcome> RecordingCatchUp::run(BeaconArchive &archive)
{
    if (m_done)
        return m_outcome;
    if (!m_pieces) {
        const Result<QString> text = archive.metaValue(m_markName);
        if (!text)
            return text.failure();
        const std::optional<RecordingMark> mark = RecordingMark::fromText(*text);
        if (!mark) {
            if (Result<> marked = archive.setMetaValue(m_markName, m_start.text()); !marked)
                return marked.failure();
            m_done = true;
            return m_outcome;
        }
        listPieces(*mark);
    }
    while (!m_pieces->empty()) {
        const LogPiece &piece = m_pieces->front();
        // After the piece, the next beacon of the log has a stamp of its own:
        // the run that writes it begins with one.
        const RecordingMark after{QFileInfo(piece.path).fileName(), piece.to, QByteArray()};
        const Result<FileImport> imported = ImportLogPiece(archive, piece, m_source, {{m_markName, after.text()}});
        if (imported) {
            m_outcome.added += imported->counts.added;
        } else if (imported.failure().path == archive.displayName()) {
            return imported.failure();
        } else {
            // A log that cannot be read cannot be waited for.
            m_outcome.unreadable << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(piece.path),
                                                               imported.failure().reason);
        }
        m_pieces->pop_front();
    }
    m_done = true;
    return m_outcome;
}
