#include "form1.h"

#include "author_tag.h"
#include "beacon_view.h"
#include "info_box.h"
#include "satellite_picture.h"
#include "window_status.h"
#include "trends_window.h"
#include "user_guide.h"
#include "window_look.h"

#include "export/export_formats.h"
#include "session/decode_session.h"
#include "settings/picture_directory.h"

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>
#include <QThread>

Form1::Form1(DecodeSession &session, const QString &programDir)
    : m_session(session)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QLatin1String("QUENDAR Telemetry Beacon Decoder (") + AuthorTag + QLatin1String(")   "));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(SatelliteIcon());
    setFont(SansFont(8.25));
    SetColour(this, QPalette::Window, FormBackground);

    m_clientArea = buildClientArea();
    setCentralWidget(m_clientArea);
    buildMenus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Start-up, before the window is first shown.
    m_view->InitChannels();
    const PictureDirectory pictures = DefaultPictureDirectory(programDir);
    ImagePath = pictures.prefix;
    m_makeImagePath = pictures.makeIfMissing;
    ReadSettings(programDir);
    // Any click or key in this window, whichever control takes it.
    QCoreApplication::instance()->installEventFilter(this);
}

// The About box and Trends have no owner, so they are not children of this
// window; they end with the program all the same.
Form1::~Form1()
{
    delete m_info;
    delete m_trends;
    delete m_guide;
    // A cancelled read of the archive ends on its own thread; the program
    // must not end under it.
    for (const QPointer<QThread> &thread : m_archiveReads) {
        if (thread)
            thread->wait();
    }
}

void Form1::showCentred()
{
    adjustSize();
    CentreOnScreen(this);
    show();
}

void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    QAction *open = file->addAction(QStringLiteral("&Open Kissfile"), this, &Form1::MenuFileOpen_Click);
    open->setObjectName(QStringLiteral("MenuFileOpen"));
    QAction *openArchive = file->addAction(QStringLiteral("Open &archive..."), this, &Form1::MenuFileOpenArchive_Click);
    openArchive->setObjectName(QStringLiteral("MenuFileOpenArchive"));
    m_liveStart = file->addAction(QStringLiteral("&Receive live..."), this, &Form1::MenuFileLive_Click);
    m_liveStart->setObjectName(QStringLiteral("MenuFileLive"));
    m_liveStop = file->addAction(QStringLiteral("&Stop live reception"), this, &Form1::MenuFileLiveStop_Click);
    m_liveStop->setObjectName(QStringLiteral("MenuFileLiveStop"));
    m_liveStop->setEnabled(false);
    QAction *exit = file->addAction(QStringLiteral("E&xit"), this, &Form1::MenuFileExit_Click);
    exit->setObjectName(QStringLiteral("MenuFileExit"));

    // The exports' menu keeps the control name the window has always given
    // it, which tests and automation find it by.
    QMenu *tlmFile = bar->addMenu(QStringLiteral("&TLM File"));
    tlmFile->setObjectName(QStringLiteral("MnuSettings"));
    for (const ExportFormat *format : ExportFormats) {
        if (*format->menuCaption == '\0')
            continue;
        QAction *write = tlmFile->addAction(QLatin1String(format->menuCaption), this,
                                        [this, format] { writeExport(*format); });
        write->setObjectName(QLatin1String(format->menuName));
    }

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("MnuView"));
    QAction *trends = view->addAction(QStringLiteral("T&rends..."), this, &Form1::MenuViewTrends_Click);
    trends->setObjectName(QStringLiteral("MenuViewTrends"));

    // Drop-down menus are windows of their own: they take the menu bar's face.
    for (QMenu *menu : {file, tlmFile, view})
        menu->setFont(font());

    // A menu title that is itself the command.
    QAction *info = bar->addAction(QStringLiteral("&Info"), this, &Form1::MnuInfo_Click);
    info->setObjectName(QStringLiteral("MnuInfo"));

    // Where a desktop user looks for the manual: the guide, and About beside
    // it as the same box Info opens.
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MnuHelp"));
    help->setFont(font());
    QAction *guide = help->addAction(QStringLiteral("&User Guide"), this, &Form1::MenuHelpGuide_Click);
    guide->setObjectName(QStringLiteral("MenuHelpGuide"));
    guide->setShortcut(QKeySequence::HelpContents);
    QAction *about = help->addAction(QStringLiteral("&About"), this, &Form1::MnuInfo_Click);
    about->setObjectName(QStringLiteral("MenuHelpAbout"));
}

void Form1::loadCommandLineLogs()
{
    if (m_commandLineLogs.isEmpty())
        return;
    PresetLogFileDialog preset(m_commandLineLogs);
    LoadLogFiles(preset);
}

void Form1::MenuFileOpen_Click()
{
    LoadLogFiles(m_openDialog);
}

void Form1::MenuFileExit_Click()
{
    // A load running its pending events sees this before its next log.
    m_exitChosen = true;
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void Form1::MenuHelpGuide_Click()
{
    if (!m_guide) {
        m_guide = new UserGuideWindow(UserGuidePath(QCoreApplication::applicationDirPath()));
        m_guide->setAttribute(Qt::WA_DeleteOnClose);
        CentreOnScreen(m_guide);
    }
    m_guide->show();
    m_guide->raise();
    m_guide->activateWindow();
}

void Form1::MnuInfo_Click()
{
    if (!m_info) {
        m_info = new Info;
        m_info->setAttribute(Qt::WA_DeleteOnClose);
        CentreOnScreen(m_info);
    }
    m_info->show();
    m_info->raise();
    m_info->activateWindow();
}
