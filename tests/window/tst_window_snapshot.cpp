/*
 * Tests the main window's snapshot command, Command1_Click, which saves the window's client area
 * as a bitmap named after the loaded log and then hands that bitmap to a converter for a PNG copy.
 * Before each test, init records PATH, makes a fresh picture folder under the shared temporary
 * directory and opens a WindowFixture whose conf.ini points IMAGE_PATH there. A test usually loads
 * a one-beacon log with loadLog, puts a recording shell script first on PATH with
 * installConverter, clicks, and then checks the status line's tooltip, the files in the picture
 * folder and the arguments the script recorded. Message boxes are accepted by a polling timer, and
 * cleanup restores PATH before the window is destroyed.
 */
#include "window_fixture.h"
#include "log_file_dialog.h"
#include "snapshot_copy.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "file_size_limit.h"
#include "read_only_folder.h"

#include <cerrno>
#include <cstring>

// Qt Test runs init before and cleanup after every slot, so each test gets its own window, picture
// folder and original PATH, while m_dir and whatever it holds persist across the whole run.
class TestWindowSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void beforeAnyLog_noInputFile();
    void converterStarted_withBitmapAsOneArgument();
    void picture_isClientAreaWithoutBAndS();
    void afterMinimiseAndRestore_pictureStillFitsClientArea();
    void focusedWindow_statusLineUnselectedAndFocusBack_data();
    void focusedWindow_statusLineUnselectedAndFocusBack();
    void noConverter_pngCopyIsBitmapWithBackgroundTransparent();
    void noConverter_copyCannotBeSaved_bothNamed();
    void converterCannotStart_reportedInMessageBox();
    void unwritablePictureDirectory_reported();
    void pictureDirectory_data();
    void pictureDirectory();
    void fullDisk_keepsOlderBitmap();
    void pictureInPlaceOfLog_refused_data();
    void pictureInPlaceOfLog_refused();

private:
    // The main window, its pictures going to `pictures` as conf.ini says.
    void openWindow(const QString &pictures);
    // Writes a log with one time-stamped framed beacon under m_dir and loads it; the pictures take
    // the log's base name, so pass.2017.kss gives pass.2017.bmp.
    void loadLog(const QString &name);
    // A stand-in converter, first on PATH, that writes its arguments one per line.
    void installConverter();
    // Returns the recorded arguments in order, or an empty list if the script never ran, which
    // makes the callers' comparisons fail.
    QStringList converterArguments() const;
    // Runs action while any modal QMessageBox is accepted, and returns each box seen as
    // title|text|icon number.
    QStringList acceptMessageBoxesWhile(const std::function<void()> &action);

    // The system's words for an error number, as a failed save reports it.
    static QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

    // Replaced by openWindow and reset in cleanup.
    std::unique_ptr<WindowFixture> m_window;
    // Lives for the whole run, so a file one test leaves here can be found by the next.
    QTemporaryDir m_dir;
    // PATH as init found it; installConverter and several tests overwrite PATH, so cleanup puts
    // this value back.
    QByteArray m_path;
    // Always ends with a slash, so file names are appended to it directly.
    QString m_pictures;
};

void TestWindowSnapshot::init()
{
    m_path = qgetenv("PATH");
    // Blanks, quotes and a semicolon: the path must reach the converter whole.
    static int run = 0;
    // The counter gives each test a new folder, e.g. the third ends in 'x' 3/, so nothing an
    // earlier test saved is counted.
    m_pictures = m_dir.filePath(QStringLiteral("my \"pics\"; 'x' %1/").arg(++run));
    QVERIFY(QDir().mkpath(m_pictures));
    openWindow(m_pictures);
}

void TestWindowSnapshot::openWindow(const QString &pictures)
{
    // The path goes raw into conf.ini after IMAGE_PATH =, quotes and semicolon included, in the
    // local 8-bit encoding.
    m_window = std::make_unique<WindowFixture>("IMAGE_PATH = " + pictures.toLocal8Bit() + '\n');
    m_window->form->showCentred();
    // Waiting for exposure means the window has been shown and drawn before any snapshot is taken.
    QVERIFY(QTest::qWaitForWindowExposed(m_window->form.get()));
}

void TestWindowSnapshot::cleanup()
{
    // PATH is restored first so the next init records the original rather than a test's.
    qputenv("PATH", m_path);
    m_window.reset();
}

void TestWindowSnapshot::loadLog(const QString &name)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(KissBytes::stamp("2017-06-21 12:00:00") + KissBytes::framed(KissBytes::beacon()));
    file.close();
    // The preset dialog returns this one file instead of asking, so loading needs no user.
    PresetLogFileDialog dialog({file.fileName()});
    m_window->form->LoadLogFiles(dialog);
}

void TestWindowSnapshot::installConverter()
{
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    // Removing the old record makes converterArguments wait for this run's file instead of reading
    // a stale one.
    QFile::remove(bin + QStringLiteral("/arguments"));
    QFile script(bin + QLatin1Char('/') + ConverterProgram);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Each argument goes onto its own line of a file named arguments beside the script, so an
    // argument holding blanks or quotes stays one line.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/arguments\"\n");
    script.close();
    // Without the owner's execute bit the script could not be started through PATH.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // Prepended, so this script is found before any installed converter of the same name.
    qputenv("PATH", bin.toLocal8Bit() + ':' + m_path);
}

QStringList TestWindowSnapshot::converterArguments() const
{
    QFile file(m_dir.filePath(QStringLiteral("bin/arguments")));
    // The converter runs detached: give it a moment to write.
    for (int i = 0; i < 100 && !file.exists(); ++i)
        QTest::qWait(20);
    // The shell creates the file as it opens the redirection, before anything is printed, so a
    // further 50 ms lets the writing finish.
    QTest::qWait(50);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The final newline would leave an empty last item; SkipEmptyParts drops it.
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TestWindowSnapshot::acceptMessageBoxesWhile(const std::function<void()> &action)
{
    QStringList seen;
    QTimer closer;
    // The timer can only fire while action runs an event loop, as a modal box's exec does; a box
    // that is never shown modally is not seen.
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|')
                        + QString::number(box->icon());
            box->accept();
        }
    });
    // Checks every 10 ms for a box to accept.
    closer.start(10);
    action();
    return seen;
}

void TestWindowSnapshot::beforeAnyLog_noInputFile()
{
    installConverter();
    m_window->form->Command1_Click();
    // With no log loaded, the click only sets this status text; the empty folder shows that
    // nothing was saved.
    QCOMPARE(m_window->statusLine()->text(), QStringLiteral("no input file"));
    QVERIFY(QDir(m_pictures).isEmpty());
}

void TestWindowSnapshot::converterStarted_withBitmapAsOneArgument()
{
    loadLog(QStringLiteral("pass.2017.kss"));
    installConverter();
    Form1 &form = *m_window->form;
    form.Command1_Click();

    // The bitmap sits in the picture folder under the log's name with .bmp in place of .kss.
    const QString bitmap = m_pictures + QStringLiteral("pass.2017.bmp");
    QVERIFY(QFile::exists(bitmap));
    QCOMPARE(StatusLine(form)->toolTip(),
             m_pictures + QStringLiteral("pass.2017.bmp saved, pass.2017.png converted and saved"));
    // Eleven arguments, with the bitmap's full path last and whole, even though the folder name
    // holds blanks, quotes and a semicolon; 240 240 240 is the 0xF0F0F0 background that the PNG
    // test checks.
    QCOMPARE(converterArguments(),
             (QStringList{"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D", bitmap}));
    // The two controls are visible again once the snapshot is done.
    QVERIFY(FindControl<QCheckBox>(form, QStringLiteral("Check1"))->isVisible());
    QVERIFY(SnapshotButton(form)->isVisible());
}

void TestWindowSnapshot::picture_isClientAreaWithoutBAndS()
{
    loadLog(QStringLiteral("pass.kss"));
    installConverter();
    Form1 &form = *m_window->form;
    form.Command1_Click();
    const QImage saved(m_pictures + QStringLiteral("pass.bmp"));
    // The picture is exactly the central widget, with no frame or title bar.
    QCOMPARE(saved.size(), form.centralWidget()->size());

    // The same area drawn now with both controls hidden by hand.
    FindControl<QCheckBox>(form, QStringLiteral("Check1"))->hide();
    SnapshotButton(form)->hide();
    // Converted to the saved format so that pixels compare equal where the drawing matches.
    const QImage expected = form.centralWidget()->grab().toImage().convertToFormat(saved.format());
    // Only the two controls' areas are compared: there the saved picture must show what lies under
    // them, not the controls.
    for (QWidget *control : {static_cast<QWidget *>(FindControl<QCheckBox>(form, QStringLiteral("Check1"))), static_cast<QWidget *>(SnapshotButton(form))}) {
        // Each control's rectangle is mapped into central-widget coordinates, the same ones the
        // saved picture uses.
        const QRect area(control->mapTo(form.centralWidget(), QPoint(0, 0)), control->size());
        QCOMPARE(saved.copy(area), expected.copy(area));
    }
}

void TestWindowSnapshot::afterMinimiseAndRestore_pictureStillFitsClientArea()
{
    loadLog(QStringLiteral("pass.kss"));
    installConverter();
    Form1 &form = *m_window->form;
    const QString shown = FindControl<QLineEdit>(form, QStringLiteral("Text1_3"))->text();
    m_window->form->showMinimized();
    QTest::qWait(20);
    m_window->form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->form.get()));
    // Minimising and restoring must not change what Text1_3 shows.
    QCOMPARE(FindControl<QLineEdit>(form, QStringLiteral("Text1_3"))->text(), shown);

    form.Command1_Click();
    // After the restore the picture still matches the central widget's size.
    QCOMPARE(QImage(m_pictures + QStringLiteral("pass.bmp")).size(), form.centralWidget()->size());
}

void TestWindowSnapshot::focusedWindow_statusLineUnselectedAndFocusBack_data()
{
    // The object name of the widget given the focus before the click.
    QTest::addColumn<QString>("focused");
    QTest::addRow("S, as a click leaves it") << "Command1";
    QTest::addRow("B") << "Check1";
    QTest::addRow("a channel row") << "Option1_2";
    QTest::addRow("the status line, all of it selected") << "Text4";
}

// Hiding a control that has the focus hands it on, and a read-only line
// given the focus that way selects all its text.
void TestWindowSnapshot::focusedWindow_statusLineUnselectedAndFocusBack()
{
    QFETCH(QString, focused);
    loadLog(QStringLiteral("pass.kss"));
    installConverter();
    Form1 &form = *m_window->form;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *control = form.findChild<QWidget *>(focused);
    QVERIFY(control);
    control->setFocus(Qt::MouseFocusReason);
    QLineEdit *status = StatusLine(form);
    // A focus given with MouseFocusReason selects nothing by itself, so the status-line row
    // selects all its text by hand.
    if (control == status)
        status->selectAll();
    QCOMPARE(QApplication::focusWidget(), control);
    const QString shown = status->text();

    form.Command1_Click();
    // RGB32 makes pixel values comparable with the highlight colour and with the grab below.
    const QImage saved = QImage(m_pictures + QStringLiteral("pass.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage line = saved.copy(QRect(status->mapTo(form.centralWidget(), QPoint(0, 0)), status->size()));
    // Any pixel in the active highlight colour counts as a selection drawn into the picture; the
    // count must be zero.
    const QRgb selection = status->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int selected = 0;
    for (int y = 0; y < line.height(); ++y)
        for (int x = 0; x < line.width(); ++x)
            selected += line.pixel(x, y) == selection;
    QCOMPARE(selected, 0);
    // Setting the text again clears any selection, so the grab below shows the line as it looks
    // when unselected.
    status->setText(shown);
    // The saved status line must look like the live line with the same text and nothing selected.
    QCOMPARE(line, status->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // The snapshot hands the focus back to the widget that had it.
    QCOMPARE(QApplication::focusWidget(), control);
}

// Without the converter the PNG copy is written here: the bitmap's pixels,
// the window's background see-through, and no error box.
void TestWindowSnapshot::noConverter_pngCopyIsBitmapWithBackgroundTransparent()
{
    loadLog(QStringLiteral("pass.kss"));
    // PATH names only a folder that does not exist, so no converter can be found.
    qputenv("PATH", m_dir.filePath(QStringLiteral("empty")).toLocal8Bit());
    Form1 &form = *m_window->form;
    const QStringList boxes = acceptMessageBoxesWhile([&] { form.Command1_Click(); });

    // No message box at all.
    QCOMPARE(boxes, QStringList());
    // Both files named, and no word of a converter that did nothing.
    QCOMPARE(StatusLine(form)->toolTip(), m_pictures + QStringLiteral("pass.bmp and pass.png saved"));
    QVERIFY(FindControl<QCheckBox>(form, QStringLiteral("Check1"))->isVisible() && SnapshotButton(form)->isVisible());
    const QImage bitmap = QImage(m_pictures + QStringLiteral("pass.bmp")).convertToFormat(QImage::Format_RGB32);
    QImageReader reader(m_pictures + QStringLiteral("pass.png"));
    // The copy's content must be PNG, not a bitmap under a .png name.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage png = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(png.size(), bitmap.size());
    QCOMPARE(png.size(), form.centralWidget()->size());
    int transparent = 0;
    int opaque = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb pixel = bitmap.pixel(x, y);
            const QRgb copied = png.pixel(x, y);
            // Only pixels of exactly 0xF0F0F0 must become fully transparent; every other pixel
            // keeps its colour at full opacity.
            if (pixel == qRgb(0xF0, 0xF0, 0xF0)) {
                QCOMPARE(qAlpha(copied), 0);
                ++transparent;
            } else {
                QCOMPARE(copied, pixel);   // opaque, same colour
                ++opaque;
            }
        }
    }
    // The window's background is most of it; frames, texts and the chart the rest.
    QVERIFY2(transparent > bitmap.width() * bitmap.height() / 4, qPrintable(QString::number(transparent)));
    QVERIFY2(opaque > 1000, qPrintable(QString::number(opaque)));
}

// The bitmap is saved, its copy not: the line says which is which.
void TestWindowSnapshot::noConverter_copyCannotBeSaved_bothNamed()
{
    loadLog(QStringLiteral("pass.kss"));
    qputenv("PATH", m_dir.filePath(QStringLiteral("empty")).toLocal8Bit());
    // A folder named pass.png occupies the copy's path, so writing the copy fails.
    QVERIFY(QDir().mkpath(m_pictures + QStringLiteral("pass.png")));   // a folder where the copy would go
    Form1 &form = *m_window->form;
    form.Command1_Click();
    const QString said = StatusLine(form)->toolTip();
    const QString expected = m_pictures + QStringLiteral("pass.bmp saved, pass.png could not be saved: ");
    // Some reason must follow the colon; its wording is left to the system.
    QVERIFY2(said.startsWith(expected) && said.size() > expected.size(), qPrintable(said));
    QVERIFY(QFile::exists(m_pictures + QStringLiteral("pass.bmp")));
}

void TestWindowSnapshot::converterCannotStart_reportedInMessageBox()
{
    loadLog(QStringLiteral("pass.kss"));
    // Installed, but its interpreter is missing: the start fails.
    const QString bin = m_dir.filePath(QStringLiteral("broken"));
    QDir().mkpath(bin);
    QFile script(bin + QLatin1Char('/') + ConverterProgram);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script's first line names an interpreter that does not exist, so starting it fails.
    script.write("#!/nonexistent/interpreter\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // PATH holds only this folder, so the broken script is the one found.
    qputenv("PATH", bin.toLocal8Bit());
    Form1 &form = *m_window->form;
    const QStringList boxes = acceptMessageBoxesWhile([&] { form.Command1_Click(); });

    // Exactly one box, titled Error, with the Information icon compared by its number.
    QCOMPARE(boxes, QStringList{QStringLiteral("Error|nconvert.exe not found|%1").arg(int(QMessageBox::Information))});
    // Only the bitmap is named, as no PNG was made.
    QCOMPARE(StatusLine(form)->toolTip(), m_pictures + QStringLiteral("pass.bmp saved"));
    QVERIFY(!QFile::exists(m_pictures + QStringLiteral("pass.png")));
    QVERIFY(FindControl<QCheckBox>(form, QStringLiteral("Check1"))->isVisible() && SnapshotButton(form)->isVisible());
}

void TestWindowSnapshot::unwritablePictureDirectory_reported()
{
    installConverter();
    // A directory under a regular file cannot be written, not even by root.
    QFile plain(m_dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder beneath a regular file cannot be created, and any attempt fails with ENOTDIR.
    const QString pictures = plain.fileName() + QStringLiteral("/pics/");
    // Replaces init's window with one that saves into the impossible folder.
    openWindow(pictures);
    loadLog(QStringLiteral("pass.kss"));
    Form1 &form = *m_window->form;
    form.Command1_Click();

    QCOMPARE(StatusLine(form)->toolTip(),
             pictures + QStringLiteral("pass.bmp could not be saved: ") + systemReason(ENOTDIR));
    QVERIFY(FindControl<QCheckBox>(form, QStringLiteral("Check1"))->isVisible() && SnapshotButton(form)->isVisible());
    // After 200 ms the script has still written nothing, so it was never started.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bin/arguments"))));
}

// Where S saves without IMAGE_PATH, and with a home-relative one, as a new
// user of an installed program finds it: a fresh home without ~/Pictures.
void TestWindowSnapshot::pictureDirectory_data()
{
    QTest::addColumn<QString>("program");      // the program's folder, below the test's folder
    QTest::addColumn<QByteArray>("confIni");   // beside the program
    QTest::addColumn<QString>("pictures");     // "@" the program's folder, else below the home folder
    // The "@" rows expect pictures in the program folder itself.
    QTest::addRow("portable: a program folder the user can write") << "portable" << QByteArray() << "@";
    QTest::addRow("installed: bin/ beside share/applications/") << "prefix/bin" << QByteArray() << "Pictures/";
    QTest::addRow("a read-only program folder") << "read-only" << QByteArray() << "Pictures/";
    // A leading ~/ is taken as the home folder.
    QTest::addRow("~/ in IMAGE_PATH") << "prefix/bin" << QByteArray("IMAGE_PATH = ~/shots/\n") << "shots/";
    // "@" becomes the program folder, giving programDir/a~/; a ~ in the middle is kept as written.
    QTest::addRow("~ inside IMAGE_PATH stays") << "portable" << QByteArray("IMAGE_PATH = @/a~/\n") << "@a~/";
}

void TestWindowSnapshot::pictureDirectory()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, program);
    QFETCH(QByteArray, confIni);
    QFETCH(QString, pictures);
    // A separate temporary folder, so the home and program folders here share nothing with m_dir.
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString programDir = dir.filePath(program);
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(programDir));
    // Made in advance because the IMAGE_PATH rows point at these folders.
    QDir().mkpath(home + QStringLiteral("/shots"));
    QDir().mkpath(programDir + QStringLiteral("/a~"));
    // A desktop entry under prefix/share/applications gives bin/ the layout of an installed
    // program.
    if (program == QLatin1String("prefix/bin")) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("prefix/share/applications"))));
        QFile entry(dir.filePath(QStringLiteral("prefix/share/applications/org.quendar.Decoder.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
    }
    if (!confIni.isEmpty()) {
        QFile conf(programDir + QStringLiteral("/conf.ini"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Each "@" in the conf.ini line is replaced by the program folder's path.
        conf.write(confIni.replace('@', QFile::encodeName(programDir)));
    }
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    // The scope guard puts HOME back even when a QVERIFY leaves early.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
    std::optional<ReadOnlyFolder> readOnly;
    if (program == QLatin1String("read-only")) {
        readOnly.emplace(programDir);
        // Without a working way to make the folder read-only, the row is skipped rather than
        // failed.
        if (!readOnly->active())
            QSKIP("no way here to make a folder read-only for this user");
    }
    installConverter();

    DecodeSession session;
    Form1 form(session, programDir);
    // The folder stays read-only only while the form is built; imagePath is compared after that.
    readOnly.reset();
    // e.g. "Pictures/" gives home/Pictures/, and "@" gives programDir/ plus the rest.
    const QString expected = pictures.startsWith('@') ? programDir + QLatin1Char('/') + pictures.mid(1)
                                                      : home + QLatin1Char('/') + pictures;
    QCOMPARE(form.imagePath(), expected);
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFile log(dir.filePath(QStringLiteral("pass.kss")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(KissBytes::stamp("2017-06-21 12:00:00") + KissBytes::framed(KissBytes::beacon()));
    log.close();
    PresetLogFileDialog dialog({log.fileName()});
    form.LoadLogFiles(dialog);
    form.Command1_Click();

    // The picture folder of a fresh home is made by the first picture.
    QCOMPARE(StatusLine(form)->toolTip(), expected + QStringLiteral("pass.bmp saved, pass.png converted and saved"));
    QVERIFY(QFile::exists(expected + QStringLiteral("pass.bmp")));
    // Index 10 is the eleventh, last argument, as in the argument-list test.
    QCOMPARE(converterArguments().value(10), expected + QStringLiteral("pass.bmp"));
    // When pictures go elsewhere, nothing may also land in the program folder.
    if (!pictures.startsWith('@'))
        QVERIFY(!QFile::exists(programDir + QStringLiteral("/pass.bmp")));
#else
    QSKIP("the program folder's tests use Linux mounts");
#endif
}

void TestWindowSnapshot::fullDisk_keepsOlderBitmap()
{
#ifdef Q_OS_UNIX
    loadLog(QStringLiteral("pass.kss"));
    installConverter();
    const QString bitmap = m_pictures + QStringLiteral("pass.bmp");
    QFile older(bitmap);
    // An existing bitmap whose content the failed save must leave as it was.
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older picture");
    older.close();

    Form1 &form = *m_window->form;
    {
        // While this limit is in force, writing past 4096 bytes fails with EFBIG; it ends with the
        // block.
        const FileSizeLimit fullDisk(4096);
        QVERIFY(fullDisk.active());
        form.Command1_Click();
    }

    QCOMPARE(StatusLine(form)->toolTip(), bitmap + QStringLiteral(" could not be saved: ") + systemReason(EFBIG));
    QVERIFY(older.open(QIODevice::ReadOnly));
    // The old bitmap is neither truncated nor overwritten.
    QCOMPARE(older.readAll(), QByteArray("older picture"));
    // Hidden files are listed too, so no leftover partial file may remain beside pass.bmp.
    QCOMPARE(QDir(m_pictures).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pass.bmp")});
    QVERIFY(FindControl<QCheckBox>(form, QStringLiteral("Check1"))->isVisible() && SnapshotButton(form)->isVisible());
#else
    QSKIP("needs a file size limit");
#endif
}

// Names starting with "@" lie in the picture directory, the others beside
// it; "a>b" is a symbolic link a to b.
void TestWindowSnapshot::pictureInPlaceOfLog_refused_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QString>("refused");
    QTest::addRow("a log of the load named like the bitmap")
        << QStringList{"@pass.bmp", "pass.kss"} << QStringList{} << QStringList{"@pass.bmp", "pass.kss"} << "@pass.bmp";
    QTest::addRow("a log of the load named like the PNG copy")
        << QStringList{"@pass.png", "pass.kss"} << QStringList{} << QStringList{"@pass.png", "pass.kss"} << "@pass.png";
    QTest::addRow("the log read through a link to the bitmap's place")
        << QStringList{"@pass.bmp"} << QStringList{"pass.kss>@pass.bmp"} << QStringList{"pass.kss"} << "@pass.bmp";
}

void TestWindowSnapshot::pictureInPlaceOfLog_refused()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QStringList, logs);
    QFETCH(QString, refused);
    // "@" names go under the picture folder, the others under m_dir.
    const auto place = [this](const QString &name) {
        return name.startsWith('@') ? m_pictures + name.mid(1) : m_dir.filePath(name);
    };
    const QByteArray log = KissBytes::stamp("2017-06-21 12:00:00") + KissBytes::framed(KissBytes::beacon());
    for (const QString &name : files) {
        QFile file(place(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log);
    }
    for (const QString &link : links) {
        // A file left there by an earlier test is removed, or creating the link would fail.
        QFile::remove(place(link.section('>', 0, 0)));   // an earlier test's log
        // The link takes the name before ">" and points at the path after it.
        QVERIFY(QFile::link(place(link.section('>', 1)), place(link.section('>', 0, 0))));
    }
    QStringList paths;
    for (const QString &name : logs)
        paths << place(name);
    PresetLogFileDialog dialog(paths);
    installConverter();
    Form1 &form = *m_window->form;
    form.LoadLogFiles(dialog);
    // Text2 shows the first of the loaded logs, e.g. "#1 / 2" for two logs.
    QCOMPARE(FindControl<QLineEdit>(form, QStringLiteral("Text2"))->text(), QStringLiteral("#1 / %1").arg(logs.size()));

    form.Command1_Click();
    // The refusal names the path that is also one of the logs read.
    QCOMPARE(StatusLine(form)->toolTip(), place(refused) + " could not be written: it is one of the logs read");
    // Every log keeps its exact bytes.
    for (const QString &name : files) {
        QFile file(place(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), log);
    }
    // The picture folder holds only the "@" files made above, so nothing new was written.
    QCOMPARE(QDir(m_pictures).entryList(QDir::Files | QDir::Hidden).size(),
             std::count_if(files.cbegin(), files.cend(), [](const QString &name) { return name.startsWith('@'); }));
    QVERIFY(FindControl<QCheckBox>(form, QStringLiteral("Check1"))->isVisible() && SnapshotButton(form)->isVisible());
    // The converter never ran, since after 200 ms no record exists.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bin/arguments"))));
}

QTEST_MAIN(TestWindowSnapshot)
#include "tst_window_snapshot.moc"
