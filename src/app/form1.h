#pragma once

#include "log_file_dialog.h"
#include "window_context.h"
#include "view/beacon_view.h"

#include <QMainWindow>
#include <QPointer>

class Info;
class QGroupBox;

// The main window. It lays out the controls, runs the start-up and forwards
// each notification to the operation that handles it.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // `programDir` holds conf.ini and is the default picture directory.
    Form1(DecoderState &state, const QString &programDir);
    ~Form1() override;

    WindowContext &context() { return m_context; }

    // Logs named on the program's command line, to be loaded once the window
    // is shown.
    void setCommandLineLogs(const QStringList &paths) { m_commandLineLogs = paths; }
    const QStringList &commandLineLogs() const { return m_commandLineLogs; }

    void showCentred();
    // Loads the logs of the command line as if chosen in the dialog.
    void loadCommandLineLogs();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildClientArea();
    void buildBeaconRows(QGroupBox *frame2);
    void buildChartArea(QGroupBox *frame1);
    void buildMenus();

    void MenuFileOpen_Click();
    void MenuFileExit_Click();
    void WriteCSVFile_Click();
    void WriteTLMFile_Click();
    void MnuInfo_Click();
    void Command1_Click();
    void Check1_Click();

    BeaconView m_view;
    WindowContext m_context;
    QPointer<Info> m_info;
    QtLogFileDialog m_openDialog;
    QStringList m_commandLineLogs;
};
