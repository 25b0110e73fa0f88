// Help > User Guide shows the guide that ships with the program, found from
// the program's folder once installed; Help > About is the Info box.
#include "user_guide.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>

// cleanup runs after each test function and closes guide and Info windows, so each test counts
// only the windows it opened.
class TestUserGuide : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void helpMenu_guideAndAbout();
    void guide_openedTwice_oneWindowWithTheGuide();
    void about_opensTheInfoBox();
    void installedGuide_foundFromTheProgramsFolder();
    void missingGuide_saidWithItsPath();
};

namespace {
// Visible top-level widgets with the given object name.
QList<QWidget *> openWindows(const char *name)
{
    QList<QWidget *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            found.append(window);
    }
    return found;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // True only when the file opens and all of the text is written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
}

void TestUserGuide::cleanup()
{
    for (const char *name : {"UserGuide", "Info"}) {
        for (QWidget *window : openWindows(name))
            window->close();
    }
    // Carries out pending deleteLater requests now, so windows deleted on close are gone before
    // the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestUserGuide::helpMenu_guideAndAbout()
{
    WindowFixture fixture;
    QStringList items;
    for (const QAction *action : FindControl<QMenu>(*fixture.form, QStringLiteral("MnuHelp"))->actions())
        items << action->text();
    // Exactly two Help items, in this order, with their mnemonics.
    QCOMPARE(items, (QStringList{"&User Guide", "&About"}));
    // The specified Info menu stays beside it.
    QVERIFY(MenuItem(*fixture.form, "MnuInfo")->isEnabled());
}

void TestUserGuide::guide_openedTwice_oneWindowWithTheGuide()
{
    WindowFixture fixture;
    fixture.form->show();
    QAction *guide = MenuItem(*fixture.form, "MenuHelpGuide");
    guide->trigger();
    // Triggered twice, yet one guide window must be open, and it has no parent.
    guide->trigger();
    const QList<QWidget *> windows = openWindows("UserGuide");
    QCOMPARE(windows.size(), 1);
    QVERIFY(!windows.first()->parentWidget());
    const QString text = FindControl<QTextBrowser>(*windows.first(), QStringLiteral("UserGuideText"))->toPlainText();
    QVERIFY2(text.startsWith(QLatin1String("QUENDAR Telemetry Decoder: User Guide")), qPrintable(text.left(200)));
    // A table of the Markdown is a table, not its bars.
    QVERIFY(text.contains(QLatin1String("LEDGER_DAYS")));
    QVERIFY(!text.contains(QLatin1String("|---|")));
}

void TestUserGuide::about_opensTheInfoBox()
{
    WindowFixture fixture;
    fixture.form->show();
    MenuItem(*fixture.form, "MenuHelpAbout")->trigger();
    // Help > About and the Info menu must leave a single Info box.
    MenuItem(*fixture.form, "MnuInfo")->trigger();
    QCOMPARE(openWindows("Info").size(), 1);
}

void TestUserGuide::installedGuide_foundFromTheProgramsFolder()
{
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/doc/quendar-decoder")));
    const QString installed = prefix.filePath(QStringLiteral("share/doc/quendar-decoder/user-guide.md"));
    // Without an installed guide, a program run from its build shows the
    // source tree's.
    QCOMPARE(UserGuidePath(prefix.filePath(QStringLiteral("bin"))),
             QStringLiteral(QUENDAR_SOURCE_DIR "/docs/user-guide.md"));
    QVERIFY(writeText(installed, "# Installed\n"));
    // Once a guide exists in share/doc beside bin, that path is preferred over the source tree's.
    QCOMPARE(UserGuidePath(prefix.filePath(QStringLiteral("bin"))), installed);
}

void TestUserGuide::missingGuide_saidWithItsPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user-guide.md"));
    UserGuideWindow window(path);
    const QString text = FindControl<QTextBrowser>(window, QStringLiteral("UserGuideText"))->toPlainText();
    // The message begins with the path and a colon, followed by the reason.
    QVERIFY2(text.startsWith(QStringLiteral("The user guide cannot be read: %1: ").arg(path)), qPrintable(text));
}

QTEST_MAIN(TestUserGuide)
#include "tst_user_guide.moc"
