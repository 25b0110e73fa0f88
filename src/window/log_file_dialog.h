#pragma once

#include <QStringList>

class QWidget;

// What the user did in the file-open dialog.
struct LogFileChoice
{
    enum Result { Chosen, Cancelled, TooManyFiles };
    Result result = Cancelled;
    QStringList paths;   // full paths, when chosen
};

// The file-open dialog as Open Kissfile sees it; tests put a scripted one in
// its place.
class LogFileDialog
{
public:
    virtual ~LogFileDialog() = default;
    virtual LogFileChoice choose(QWidget *parent) = 0;
};

// Room for the chosen names, in characters, written the classic way: one file
// as its full path; several as the directory, then a NUL and the name of each.
constexpr qsizetype FileNameRoom = 2048;

// Whether the choice fits in that room.
bool FitsFileNameRoom(const QStringList &paths);

// The same choice for every call: the logs named on the command line.
class PresetLogFileDialog : public LogFileDialog
{
public:
    explicit PresetLogFileDialog(const QStringList &paths) : m_paths(paths) {}
    LogFileChoice choose(QWidget *) override;

private:
    QStringList m_paths;
};

// QFileDialog with multiple selection and the log filters.
class QtLogFileDialog : public LogFileDialog
{
public:
    LogFileChoice choose(QWidget *parent) override;
};
