/*
 * Finds the user guide and shows it. UserGuidePath looks first where the guide is installed,
 * relative to the program's folder, then in the source tree. UserGuideWindow reads the Markdown
 * file it is given into a QTextBrowser, or shows why the file could not be read.
 */
#include "user_guide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

QString UserGuidePath(const QString &programDir)
{
    // Both places are fixed when the program is built, through the two macros.
    const QString installed = QDir(programDir).filePath(QStringLiteral(QUENDAR_GUIDE_FROM_BIN "/user-guide.md"));
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    const QString source = QStringLiteral(QUENDAR_GUIDE_IN_SOURCE);
    // When neither exists, the installed path is returned, so the window's message names where the
    // guide should be.
    return QFileInfo::exists(source) ? source : QDir::cleanPath(installed);
}

UserGuideWindow::UserGuideWindow(const QString &path)
    : m_text(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("UserGuide"));
    setWindowTitle(QStringLiteral("QUENDAR Telemetry Decoder: User Guide"));
    m_text->setObjectName(QStringLiteral("UserGuideText"));
    m_text->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(760, 640);

    // The file is read whole in the constructor and closed when it goes out of scope.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        m_text->setMarkdown(QString::fromUtf8(file.readAll()));
        // Links within the guide name its headings; the file's folder
        // resolves its links to the other documents.
        m_text->setSearchPaths({QFileInfo(path).absolutePath()});
    } else {
        m_text->setPlainText(QStringLiteral("The user guide cannot be read: %1: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}
