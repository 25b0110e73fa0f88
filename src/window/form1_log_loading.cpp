// Open Kissfile: the logs chosen in the dialog, decoded one after the other
// into the store, the window refreshed after each.
#include "form1.h"

#include "beacon_view.h"
#include "window_status.h"

#include "session/decode_session.h"
#include "session/log_order.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>

namespace {
void reportTooManyFiles(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("Es wurden zu viele Dateien ausgewählt!"),
                    QMessageBox::Ok, parent);
    box.exec();
}

// Rows of an export that were skipped end nothing: they are said, and the
// load goes on.
QString skippedRowsNote(const QString &path, const DecodeSession::SkippedRows &skipped)
{
    return QStringLiteral("%1: rows skipped that are no frame: %2, the first on line %3")
        .arg(QDir::toNativeSeparators(path))
        .arg(skipped.count)
        .arg(skipped.firstLine);
}

// Frames that a broken escape damaged are dropped, counted over the load.
class BrokenEscapes
{
public:
    void add(const QString &path, qsizetype count)
    {
        if (count > 0 && m_first.isEmpty())
            m_first = QDir::toNativeSeparators(path);
        m_count += count;
    }
    QString note() const
    {
        if (m_count == 0)
            return QString();
        return QStringLiteral("frames with a broken escape dropped: %1, the first in %2").arg(m_count).arg(m_first);
    }

private:
    qsizetype m_count = 0;
    QString m_first;
};

QString joinNotes(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : b.isEmpty() ? a : a + QLatin1String("; ") + b;
}
}

// Shows the log about to be read, and lets the status line paint and what
// the user did meanwhile run before the busy pointer. Exit chosen meanwhile
// ends the load: the program ends with no further log read.
bool Form1::beforeLog(const QString &path)
{
    CurrentLogPath = path;
    m_status->showPassing(QDir::toNativeSeparators(path));
    QCoreApplication::processEvents();
    if (m_exitChosen)
        return false;
    setCursor(Qt::WaitCursor);
    return true;
}

void Form1::LoadLogFiles(LogFileDialog &dialog)
{
    // Chosen again while a load lets pending events run: the loop must not
    // run over a list that changes under it.
    if (m_loading)
        return;
    m_loading = true;
    // Reception and recording go on; beacons that arrive meanwhile are added
    // after the loaded ones.
    if (m_live)
        m_live->decoder().hold();
    QString loadStatus;
    bool keepLive = false;   // the live beacons shown before stay after the logs
    const auto done = qScopeGuard([this, &loadStatus, &keepLive] {
        m_loading = false;
        if (m_live)
            resumeLiveAfterLoad(loadStatus, keepLive);
        else if (!loadStatus.isEmpty())
            showStatus(loadStatus);
        else
            m_status->keepMessage(QString());   // the last path shown is no message to keep
    });

    // The live beacons shown wait again before the count is reset: a cancel
    // decodes the previous choice again, and they follow it, as nothing was
    // chosen in their place; chosen logs take their place in the view.
    if (m_live)
        m_session.holdLiveBeaconsFrom(m_liveFirstSlot);

    m_view->InitChannels();
    m_session.resetCount();
    m_view->clearValues();
    m_session.resetCount();
    // Where a load puts the view, live or not: at the first beacon.
    m_view->goToFirst();

    const LogFileChoice choice = dialog.choose(this);
    keepLive = m_live && choice.result != LogFileChoice::Chosen;
    if (m_live && !keepLive)
        m_session.dropLiveBeaconsKept();
    if (choice.result == LogFileChoice::TooManyFiles) {
        reportTooManyFiles(this);
        return;
    }
    if (choice.result == LogFileChoice::Chosen) {
        List3 = SortLogPaths(choice.paths);
        m_archiveShown.reset();
    } else if (m_archiveShown) {
        // The previous choice was a span of the archive: it comes back.
        loadStatus = decodeArchiveSpan(*m_archiveShown);
        return;
    }

    // The first note of skipped rows, and the frames a broken escape damaged
    // over the whole load, outlast the paths of the logs after them.
    QString note;
    BrokenEscapes broken;
    DecodeSession::LoadSteps steps;
    steps.beforeEach = [this](const QString &path) { return beforeLog(path); };
    steps.afterEach = [this, &note, &broken](const QString &path) {
        unsetCursor();
        if (const DecodeSession::SkippedRows skipped = m_session.skippedRows(); skipped.count > 0 && note.isEmpty())
            note = skippedRowsNote(path, skipped);
        broken.add(path, m_session.brokenEscapeFrames());
        m_view->refreshAfterLog();
    };
    if (const Result<> read = m_session.decodeLogs(List3, steps); !read) {
        unsetCursor();
        loadStatus = QDir::toNativeSeparators(read.failure().path) + QLatin1String(" cannot be opened");
        sayOnStandardError(loadStatus);
    } else if (const QString notes = joinNotes(note, broken.note()); !notes.isEmpty()) {
        loadStatus = notes;
    }
}

// The view shows the loaded logs; the live beacons kept and those held
// meanwhile follow them, and the view follows the newest again. The status
// line says the connection's state, and beside it what the load said until
// the user acts.
void Form1::resumeLiveAfterLoad(const QString &loadStatus, bool keptLive)
{
    m_liveShownCount = m_session.beacons().BeaconCount();
    m_liveFirstSlot = m_liveShownCount + 1;
    m_live->decoder().release(keptLive ? m_session.liveBeaconsKept() : 0);
    m_view->followNewest();
    m_status->keepMessage(loadStatus);
    if (m_session.beacons().BeaconCount() > m_liveShownCount)
        refreshLive();
    showLiveStatus();
}
