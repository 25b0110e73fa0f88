/*
 * Saves a picture of the window's client area. FitSnapshotCanvas keeps the canvas at the area's
 * size. SaveWindowSnapshot hides two controls, paints the area into the canvas and writes it as a
 * BMP named after the log. It then starts an external converter to make a PNG copy. The status
 * line reports each outcome, and a converter that cannot be started brings up a message box.
 */
#include "window_snapshot.h"

#include "export_path.h"
#include "save_whole.h"

#include "app/window_context.h"
#include "view/beacon_view.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QWidget>

namespace {
// The window's background, transparent in the PNG copy.
const QStringList ConverterOptions = {
    QStringLiteral("-out"), QStringLiteral("png"), QStringLiteral("-transpcolor"), QStringLiteral("240"),
    QStringLiteral("240"), QStringLiteral("240"), QStringLiteral("-colors"), QStringLiteral("256"),
    QStringLiteral("-quiet"), QStringLiteral("-D")};

QString picturePath(const WindowContext &context, const QString &extension)
{
    // Only the file name of the log decoded last is used, not its folder; the picture directory
    // comes in front of it.
    return context.ImagePath + ExportPath(QFileInfo(context.CurrentLogPath).fileName(), extension);
}

void captureClientArea(WindowContext &context)
{
    // The canvas is filled with the window colour first, so parts that no widget paints show
    // background instead of pixels left from an earlier capture.
    context.Picture2.fill(context.clientArea->palette().window().color());
    QPainter painter(&context.Picture2);
    context.clientArea->render(&painter);
}

bool saveBitmap(const QImage &picture, const QString &path)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // The image is encoded into memory first so SaveWhole can write the file in one piece; the
    // result is false if either the encoding or the write fails.
    return QImageWriter(&bytes, "bmp").write(picture) && SaveWhole(path, bytes.data()).isEmpty();
}
}

void FitSnapshotCanvas(WindowContext &context)
{
    const QSize size = context.clientArea->size();
    // The canvas is reallocated only when the size changed, so a resize to the same size keeps it.
    if (context.Picture2.size() != size)
        context.Picture2 = QImage(size, QImage::Format_RGB32);
}

void SaveWindowSnapshot(WindowContext &context)
{
    if (context.CurrentLogPath.isEmpty()) {
        context.Text4->setText(QStringLiteral("no input file"));
        return;
    }
    // "S" comes back only if it was offered: conf.ini may hide it.
    const bool commandShown = !context.Command1->isHidden();
    context.view.Check1->hide();
    context.Command1->hide();
    // Pending events are handled here so the two hides take effect before the area is rendered.
    QCoreApplication::processEvents();
    captureClientArea(context);

    const QString bitmap = picturePath(context, QStringLiteral(".bmp"));
    const bool saved = saveBitmap(context.Picture2, bitmap);
    context.Text4->setText(bitmap + (saved ? QLatin1String(" saved") : QLatin1String(" could not be saved")));
    context.view.Check1->show();
    // S goes back to the visibility it had before, rather than simply being shown.
    context.Command1->setVisible(commandShown);
    if (!saved)
        return;

    // An argument list, not a command line: the path stays one argument
    // whatever blanks or quotes it holds, and no shell sees it.
    if (QProcess::startDetached(ConverterProgram, ConverterOptions + QStringList{bitmap})) {
        // startDetached does not wait for the converter, so a true result only means the converter
        // started.
        context.Text4->setText(picturePath(context, QStringLiteral(".png")) + QLatin1String(" converted and saved"));
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), QStringLiteral("nconvert.exe not found"),
                    QMessageBox::Ok, context.window);
    box.exec();
}
