// File > Open archive...: the beacons of a span of the station's archive,
// decoded into the store as a load of logs would, the window refreshed once.
#include "form1.h"

#include "beacon_view.h"
#include "navigator_text.h"

#include "archive/archive_address.h"
#include "session/decode_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

void Form1::MenuFileOpenArchive_Click()
{
    LoadArchive(m_archiveDialog);
}

// Reception goes on as through a load of logs: beacons that arrive meanwhile
// follow the archive's.
void Form1::LoadArchive(ArchiveSpanDialog &dialog)
{
    if (m_loading)
        return;
    const std::optional<ArchiveSpanChoice> choice = dialog.choose(this, m_archive);
    if (!choice)
        return;
    // Another file chosen in the dialog is the archive for the rest of the run.
    if (!choice->archive.isEmpty())
        m_archive = choice->archive;
    m_loading = true;
    QString loadStatus;
    if (m_live) {
        m_live->decoder().hold();
        m_session.holdLiveBeaconsFrom(m_liveFirstSlot);
        m_session.dropLiveBeaconsKept();
    }
    const auto done = qScopeGuard([this, &loadStatus] {
        m_loading = false;
        if (m_live)
            resumeLiveAfterLoad(loadStatus, false);
        else
            showStatus(loadStatus);
    });
    loadStatus = decodeArchiveSpan(*choice);
}

// Replaces the store's beacons with those of the span; what the status line
// says. The archive is read on a thread of its own behind a progress dialog:
// the window stays responsive, and Cancel leaves the beacons shown before.
QString Form1::decodeArchiveSpan(const ArchiveSpanRead::Span &span)
{
    const std::shared_ptr<ArchiveSpanRead> reading = ArchiveSpanRead::start(m_archive, span);
    m_archiveReads.push_back(reading->thread());
    QProgressDialog progress(QStringLiteral("Reading %1...").arg(QDir::toNativeSeparators(m_archive)),
                             QStringLiteral("Cancel"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("ArchiveProgress"));
    progress.setWindowTitle(QStringLiteral("Open archive"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoReset(false);
    progress.setValue(0);
    QEventLoop waiting;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (reading->finished() || progress.wasCanceled())
            waiting.quit();
        else
            progress.setValue(reading->permille());
    });
    poll.start(50);
    connect(reading->thread(), &QThread::finished, &waiting, &QEventLoop::quit);
    if (!reading->finished())
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    if (progress.wasCanceled() || !reading->finished()) {
        reading->cancel();
        return QStringLiteral("reading %1 cancelled; the beacons shown before stay").arg(QDir::toNativeSeparators(m_archive));
    }
    if (!reading->beacons()) {
        const Failure &failure = reading->beacons().failure();
        const QString status = QStringLiteral("%1 cannot be opened: %2").arg(failure.path, failure.reason);
        sayOnStandardError(status);
        return status;
    }
    progress.setLabelText(QStringLiteral("Showing the beacons..."));
    progress.setCancelButton(nullptr);
    progress.setValue(999);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const std::vector<ArchivedBeacon> beacons = reading->takeBeacons();
    m_view->InitChannels();
    m_session.resetCount();
    m_view->clearValues();
    m_view->goToFirst();
    // Exports go beside the SQLite file, or into the working folder named
    // after a server's database.
    const Result<ArchiveAddress> address = ParseArchiveAddress(m_archive);
    CurrentLogPath = address && address->postgres ? address->database : m_archive;
    m_session.DecodeArchivedBeacons(beacons);
    m_archiveShown = reading->bounds();
    m_view->refreshAfterLog();
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_archive), BeaconCountText(qsizetype(beacons.size())));
}
