#include "log_loading.h"

#include "decoder_state.h"
#include "kiss_reader.h"
#include "log_order.h"

#include "app/log_file_dialog.h"
#include "app/window_context.h"
#include "view/beacon_view.h"
#include "view/hscroll1_change.h"
#include "view/init_channels.h"
#include "view/option1_click.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QWidget>

namespace {
constexpr int RefreshedChannel = 3;

void emptyValueBoxes(BeaconView &view)
{
    for (QLineEdit *box : view.Text1)
        box->clear();
}

void reportTooManyFiles(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("Es wurden zu viele Dateien ausgewählt!"),
                    QMessageBox::Ok, parent);
    box.exec();
}

// Shows what one decoded log added: channel 3 selected and marked, the
// navigator over the new count.
void refreshView(WindowContext &context)
{
    BeaconView &view = context.view;
    const BeaconStore &store = context.state.beacons;
    Option1_Click(view, store, RefreshedChannel);
    view.Option1[RefreshedChannel]->setChecked(true);
    HScroll1_Change(view, store);
}

// False when the log cannot be opened; the status line then says so.
bool loadLog(WindowContext &context, const QString &path)
{
    context.CurrentLogPath = path;
    context.Text4->setText(QDir::toNativeSeparators(path));
    // Let the status line paint, and what the user did meanwhile run.
    QCoreApplication::processEvents();
    context.window->setCursor(Qt::WaitCursor);
    const bool decoded = DecodeKissFile(context.state, path);
    context.window->unsetCursor();
    if (!decoded) {
        context.Text4->setText(QDir::toNativeSeparators(path) + QLatin1String(" cannot be opened"));
        return false;
    }
    refreshView(context);
    return true;
}
}

void LoadLogFiles(WindowContext &context, LogFileDialog &dialog)
{
    // Chosen again while a load lets pending events run: the loop must not
    // run over a list that changes under it.
    if (context.Loading)
        return;
    context.Loading = true;
    const auto done = qScopeGuard([&context] { context.Loading = false; });

    InitChannels(context.view, context.state.beacons);
    emptyValueBoxes(context.view);
    context.state.beacons.resetCount();

    const LogFileChoice choice = dialog.choose(context.window);
    if (choice.result == LogFileChoice::TooManyFiles) {
        reportTooManyFiles(context.window);
        return;
    }
    if (choice.result == LogFileChoice::Chosen)
        context.List3 = SortLogPaths(choice.paths);

    const QStringList workList = context.List3;
    for (const QString &path : workList) {
        if (!loadLog(context, path))
            return;
    }
}
