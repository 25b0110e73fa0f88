#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// Where the user guide is: installed beside the package's other documents,
// relative to the program, or in the source tree for a program run from its
// build. The installed one when both exist.
QString UserGuidePath(const QString &programDir);

// The user guide in a window of its own, its Markdown set as text with its
// headings, tables and links. A guide that cannot be read is said in its
// place, with the path and the system's reason.
class UserGuideWindow : public QWidget
{
    Q_OBJECT

public:
    explicit UserGuideWindow(const QString &path);

private:
    QTextBrowser *m_text;
};
