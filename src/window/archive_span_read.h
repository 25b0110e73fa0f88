#pragma once

#include "archive_span_dialog.h"

#include "archive/archived_beacon.h"
#include "result/result.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

class QThread;

// The beacons of a span of an archive, read on a thread of their own so that
// the window stays responsive: how far the reading got, by the time of the
// beacons read against the span's, and a cancel that lets the window go on
// at once. The database cannot be stopped in the middle of a statement: a
// cancelled read ends on its thread, dropping what it still reads.
class ArchiveSpanRead
{
public:
    using Span = std::variant<ArchiveSpanChoice, ArchiveBounds>;
    // Starts reading `span` (a choice of the dialog, or bounds read before)
    // of the archive `target`.
    static std::shared_ptr<ArchiveSpanRead> start(const QString &target, const Span &span);

    QThread *thread() const { return m_thread; }
    bool finished() const { return m_finished; }
    // From 0 to 1000.
    int permille() const { return m_permille; }
    void cancel() { m_cancelled = true; }

    // Once finished: the beacons in time order, or why they could not be
    // read, and the bounds the span was read within.
    const Result<std::vector<ArchivedBeacon>> &beacons() const { return m_beacons; }
    std::vector<ArchivedBeacon> takeBeacons() { return std::move(m_beacons.value()); }
    const ArchiveBounds &bounds() const { return m_bounds; }

private:
    void read(const QString &target, const Span &span);

    QPointer<QThread> m_thread;
    std::atomic<bool> m_finished = false;
    std::atomic<bool> m_cancelled = false;
    std::atomic<int> m_permille = 0;
    Result<std::vector<ArchivedBeacon>> m_beacons{std::vector<ArchivedBeacon>()};
    ArchiveBounds m_bounds;
};
