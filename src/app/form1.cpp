/*
 * Builds the main window and turns each menu command, Command1 and Check1 into a call on an
 * operation elsewhere. Every operation shares one WindowContext, which holds the decoder state,
 * the beacon view and the window's controls. The constructor builds the controls and menus first,
 * then sets up the channels and reads the settings. Logs from the command line are loaded later,
 * through loadCommandLineLogs.
 */
#include "form1.h"

#include "author_tag.h"
#include "info_box.h"
#include "read_settings.h"
#include "satellite_picture.h"
#include "window_look.h"
#include "decode/decoder_state.h"
#include "decode/log_loading.h"
#include "export/export_commands.h"
#include "export/window_snapshot.h"
#include "view/draw_channel_chart.h"
#include "view/init_channels.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMenuBar>

// m_context keeps references to state and m_view, so state must outlive the window.
Form1::Form1(DecoderState &state, const QString &programDir)
    : m_context(state, m_view)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QLatin1String("QUENDAR Telemetry Beacon Decoder (") + AuthorTag + QLatin1String(")   "));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(SatelliteIcon());
    setFont(SansFont(8.25));
    SetColour(this, QPalette::Window, FormBackground);

    m_context.window = this;
    // The client area is built before the menus and settings, which work on the controls it stores
    // in the context.
    m_context.clientArea = buildClientArea();
    setCentralWidget(m_context.clientArea);
    buildMenus();
    // The window takes its layout's size and cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Start-up, before the window is first shown.
    InitChannels(m_view, state.beacons);
    // The default snapshot prefix is the program directory made absolute and ending in a
    // separator, so a file name can be appended: programDir "." run from /opt/q gives "/opt/q/".
    m_context.ImagePath = QDir::toNativeSeparators(QDir(programDir).absolutePath() + QLatin1Char('/'));
    // Settings come last: conf.ini may replace the default above, and the snapshot button it shows
    // or hides must already exist.
    ReadSettings(m_context, programDir);
}

// The About box has no owner, so it is not a child of this window; it ends
// with the program all the same.
Form1::~Form1()
{
    delete m_info;
}

void Form1::showCentred()
{
    // The size is settled first, because centring places the window by its frame size.
    adjustSize();
    CentreOnScreen(this);
    show();
}

void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    QAction *open = file->addAction(QStringLiteral("Open Kissfile"), this, &Form1::MenuFileOpen_Click);
    open->setObjectName(QStringLiteral("MenuFileOpen"));
    QAction *exit = file->addAction(QStringLiteral("Exit"), this, &Form1::MenuFileExit_Click);
    exit->setObjectName(QStringLiteral("MenuFileExit"));

    QMenu *tlm = bar->addMenu(QStringLiteral("TLM File"));
    tlm->setObjectName(QStringLiteral("MnuSettings"));
    QAction *csv = tlm->addAction(QStringLiteral("Write CSV File"), this, &Form1::WriteCSVFile_Click);
    csv->setObjectName(QStringLiteral("WriteCSVFile"));
    QAction *report = tlm->addAction(QStringLiteral("Write TLM File"), this, &Form1::WriteTLMFile_Click);
    report->setObjectName(QStringLiteral("WriteTLMFile"));

    // A menu title that is itself the command.
    QAction *info = bar->addAction(QStringLiteral("Info"), this, &Form1::MnuInfo_Click);
    info->setObjectName(QStringLiteral("MnuInfo"));
}

void Form1::loadCommandLineLogs()
{
    if (m_commandLineLogs.isEmpty())
        return;
    PresetLogFileDialog preset(m_commandLineLogs);
    LoadLogFiles(m_context, preset);
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The snapshot canvas is refitted after every resize.
    FitSnapshotCanvas(m_context);
}

void Form1::MenuFileOpen_Click()
{
    LoadLogFiles(m_context, m_openDialog);
}

void Form1::WriteCSVFile_Click()
{
    ExportCsv(m_context);
}

void Form1::WriteTLMFile_Click()
{
    ExportTlmReport(m_context);
}

void Form1::Command1_Click()
{
    SaveWindowSnapshot(m_context);
}

void Form1::MenuFileExit_Click()
{
    // Closing every window also takes the About box, which has no owner.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void Form1::MnuInfo_Click()
{
    // The box deletes itself on close and the QPointer then reads null, so a new box is made; an
    // open box is only raised.
    if (!m_info) {
        m_info = new Info;
        m_info->setAttribute(Qt::WA_DeleteOnClose);
        CentreOnScreen(m_info);
    }
    m_info->show();
    m_info->raise();
    m_info->activateWindow();
}

void Form1::Check1_Click()
{
    DrawChannelChart(m_view, m_context.state.beacons, m_view.SelectedChannel);
}
