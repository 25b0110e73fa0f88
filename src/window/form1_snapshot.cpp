#include "form1.h"

#include "beacon_view.h"
#include "snapshot_copy.h"
#include "window_look.h"

#include "export/export_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>

namespace {
// The window's background, transparent in the PNG copy.
const QStringList ConverterOptions = {
    QStringLiteral("-out"), QStringLiteral("png"), QStringLiteral("-transpcolor"), QStringLiteral("240"),
    QStringLiteral("240"), QStringLiteral("240"), QStringLiteral("-colors"), QStringLiteral("256"),
    QStringLiteral("-quiet"), QStringLiteral("-D")};

QImage captureClientArea(QWidget *clientArea)
{
    QImage picture(clientArea->size(), QImage::Format_RGB32);
    picture.fill(clientArea->palette().window().color());
    QPainter painter(&picture);
    clientArea->render(&painter);
    return picture;
}

// Whole or not at all: an older picture of the same name survives a failure.
Result<> savePicture(const QImage &picture, const char *format, const QString &path)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImageWriter writer(&bytes, format);
    if (!writer.write(picture))
        return Failure{{}, writer.errorString(), path};
    return SaveWhole(path, bytes.data());
}

// "<path> saved" and its like, or why it could not be.
QString savedText(const Result<> &saved, const QString &path, QLatin1String done)
{
    return saved ? path + done : path + QLatin1String(" could not be saved: ") + FailureText(saved.failure());
}

// Both pictures on one line: the bitmap with its folder, the copy beside it
// by its name. "Converted" is said only of what the converter made.
QString bothText(const QString &bitmap, const QString &png, const Result<> &pngSaved, bool converter)
{
    const QString copy = QFileInfo(png).fileName();
    if (!pngSaved)
        return bitmap + QLatin1String(" saved, ") + copy + QLatin1String(" could not be saved: ") + FailureText(pngSaved.failure());
    return converter ? bitmap + QLatin1String(" saved, ") + copy + QLatin1String(" converted and saved")
                     : bitmap + QLatin1String(" and ") + copy + QLatin1String(" saved");
}
}

QString Form1::picturePath(const QString &extension) const
{
    return ImagePath + ExportPath(QFileInfo(CurrentLogPath).fileName(), extension);
}

void Form1::Command1_Click()
{
    SaveWindowSnapshot();
}

// Neither the bitmap nor the converter's copy may take the place of a log of
// the work list: the status line says so, and nothing else happens.
bool Form1::pictureWouldReplaceLog()
{
    const QStringList logs = List3 + QStringList{CurrentLogPath};
    for (const QString &path : {picturePath(QStringLiteral(".bmp")), picturePath(QStringLiteral(".png"))}) {
        if (IsLogOfLoad(path, logs)) {
            showStatus(path + QLatin1String(" could not be written: ") + LogOfLoadReason);
            return true;
        }
    }
    return false;
}

// The client area as it stands, without B and S.
QImage Form1::pictureWithoutButtons()
{
    // Hiding the control that has the focus hands the focus on, and the
    // read-only status line, given it so, selects all its text: the focus is
    // put aside for the picture and given back after it.
    const QPointer<QWidget> focused = focusWidget();
    if (focused)
        focused->clearFocus();
    Text4->deselect();
    // "S" comes back only if it was offered: conf.ini may hide it.
    const bool commandShown = !Command1->isHidden();
    m_view->setFormBoxShown(false);
    Command1->hide();
    QCoreApplication::processEvents();
    const QImage picture = captureClientArea(m_clientArea);
    m_view->setFormBoxShown(true);
    Command1->setVisible(commandShown);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return picture;
}

void Form1::SaveWindowSnapshot()
{
    if (CurrentLogPath.isEmpty()) {
        showStatus(QStringLiteral("no input file"));
        return;
    }
    if (pictureWouldReplaceLog())
        return;
    const QImage picture = pictureWithoutButtons();
    const QString bitmap = picturePath(QStringLiteral(".bmp"));
    // A new user's picture folder may not be there yet; should it not be
    // made, the save below says why.
    if (m_makeImagePath)
        QDir().mkpath(ImagePath);
    const Result<> bitmapSaved = savePicture(picture, "bmp", bitmap);
    showStatus(savedText(bitmapSaved, bitmap, QLatin1String(" saved")));
    if (!bitmapSaved)
        return;

    const QString png = picturePath(QStringLiteral(".png"));
    if (QStandardPaths::findExecutable(ConverterProgram).isEmpty()) {
        // No converter on this machine: the copy is ours, and no error box.
        const Result<> saved = savePicture(TransparentCopy(picture, FormBackground), "png", png);
        showStatus(bothText(bitmap, png, saved, false));
        return;
    }
    // An argument list, not a command line: the path stays one argument
    // whatever blanks or quotes it holds, and no shell sees it.
    if (QProcess::startDetached(ConverterProgram, ConverterOptions + QStringList{bitmap})) {
        showStatus(bothText(bitmap, png, Done(), true));
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), QStringLiteral("nconvert.exe not found"),
                    QMessageBox::Ok, this);
    box.exec();
}
