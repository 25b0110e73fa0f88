#pragma once

#include "archive_span_dialog.h"
#include "archive_span_read.h"
#include "live_reception.h"
#include "log_file_dialog.h"

#include "limits/channel_limits.h"
#include "settings/settings_file.h"

#include <QMainWindow>
#include <QPointer>

#include <variant>

class BeaconView;
class DecodeSession;
struct ExportFormat;
class Info;
class QImage;
class QLineEdit;
class QPushButton;
class WindowStatus;
class TrendsWindow;
class UserGuideWindow;

// The main window. It places the beacon view and its own controls (the
// status line and "S"), runs the start-up and decides what each command and
// notification does. It and its view are the only code that writes widgets:
// the view writes its own controls when the window tells it the store changed.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // `programDir` may hold conf.ini; it is the default picture directory
    // unless the program is installed or cannot write there.
    Form1(DecodeSession &session, const QString &programDir);
    ~Form1() override;

    void showCentred();
    // Logs named on the program's command line, loaded as if chosen in the
    // dialog once the window shows.
    void setCommandLineLogs(const QStringList &paths) { m_commandLineLogs = paths; }
    void loadCommandLineLogs();

    // Live reception, after the logs of the command line, over this
    // window's session. It goes on for the program's run, through every
    // Open Kissfile.
    void startLiveReception(std::unique_ptr<LiveRun> run);
    const LiveReception *liveReception() const { return m_live.get(); }
    // File > Receive live...: the dialog, then reception from its choice.
    void MenuFileLive_Click();
    // File > Stop live reception.
    void MenuFileLiveStop_Click();
    // The commands, as the menus and the button run them.
    void LoadLogFiles(LogFileDialog &dialog);
    // File > Open archive...: a span of the station's archive, loaded as logs are.
    void LoadArchive(ArchiveSpanDialog &dialog);
    const QString &archive() const { return m_archive; }
    void Command1_Click();
    void MenuFileExit_Click();
    // View > Trends...: the window of its own over the store, raised when open.
    void MenuViewTrends_Click();

    const QString &imagePath() const { return ImagePath; }
    // Whether --source named the satellite; otherwise the live dialog's
    // field, once saved, names it instead of conf.ini's SOURCE.
    void setSourceGiven(bool given);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildClientArea();
    void buildMenus();
    void writeExport(const ExportFormat &format);
    void ReadSettings(const QString &programDir);
    void readLimits(const QString &programDir);
    void limitChanged(const QString &text);

    void MenuFileOpen_Click();
    void MenuFileOpenArchive_Click();
    void MnuInfo_Click();
    void MenuHelpGuide_Click();
    QString decodeArchiveSpan(const ArchiveSpanRead::Span &span);
    bool beforeLog(const QString &path);
    void SaveWindowSnapshot();
    bool pictureWouldReplaceLog();
    QImage pictureWithoutButtons();
    QString picturePath(const QString &extension) const;
    void refreshLive();
    void resumeLiveAfterLoad(const QString &loadStatus, bool keptLive);
    void showLiveStatus();
    void showStatus(const QString &message);
    void addLiveNote(const QString &note);
    void sendersMixed(const QStringList &senders);
    void sayOnStandardError(const QString &message);
    void updateLiveMenu();

    DecodeSession &m_session;
    QWidget *m_clientArea = nullptr;
    BeaconView *m_view = nullptr;     // over the whole client area
    QLineEdit *Text4 = nullptr;       // the status line's box
    std::unique_ptr<WindowStatus> m_status;   // what it shows
    QPushButton *Command1 = nullptr;  // "S"
    QPointer<Info> m_info;
    QPointer<UserGuideWindow> m_guide;
    QPointer<TrendsWindow> m_trends;
    QtLogFileDialog m_openDialog;
    QtArchiveSpanDialog m_archiveDialog;
    QString m_archive;                // the station's archive: conf.ini's ARCHIVE, or the default file
    QStringList m_commandLineLogs;
    SettingsValues m_confIni;         // as read at start-up
    LimitSet m_limits;                // of limits.ini, as read at start-up

    QString CurrentLogPath;
    QString ImagePath;                // prefix of snapshot files
    bool m_makeImagePath = false;     // ImagePath is the user's picture folder, made when missing
    QStringList List3;                // work list of Open Kissfile, in sorted order
    std::optional<ArchiveBounds> m_archiveShown;   // the span of the archive loaded since, in List3's place
    std::vector<QPointer<QThread>> m_archiveReads;   // reading threads, waited for at the end
    bool m_loading = false;           // Open Kissfile is running
    bool m_exitChosen = false;        // the program ends once the event loop is back
    std::unique_ptr<LiveReception> m_live;
    QAction *m_liveStart = nullptr;   // File > Receive live...
    QAction *m_liveStop = nullptr;    // File > Stop live reception
    int m_liveShownCount = 0;         // beacons the view showed at its last live refresh
    int m_liveFirstSlot = 1;          // slot of the first live beacon in the store
    bool m_sourceGiven = false;       // --source named the satellite
    QString m_lastSaid;               // the last thing said on standard error
};
