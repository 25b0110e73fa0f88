#pragma once

#include <QDateTime>

#include <optional>

class QWidget;

// The beacons File > Open archive... asks for.
struct ArchiveSpanChoice
{
    enum Span { LastPass, Day, Week, Month, All, Dates };
    Span span = LastPass;
    QDateTime from;   // with Dates: UTC, inclusive
    QDateTime to;     // with Dates: UTC, exclusive
    QString archive;  // the archive to read: the station's, or another file chosen in the dialog
};

// A span of the archive as read: ms since 1970 UTC, from inclusive, to
// exclusive; an open side reaches the end.
struct ArchiveBounds
{
    std::optional<qint64> from;
    std::optional<qint64> to;
};

// The span dialog as Open archive sees it, offering `archive`; tests put a
// scripted one in its place. Nothing when cancelled.
class ArchiveSpanDialog
{
public:
    virtual ~ArchiveSpanDialog() = default;
    virtual std::optional<ArchiveSpanChoice> choose(QWidget *parent, const QString &archive) = 0;
};

// The dialog: the archive it reads (another file may be chosen), a list of
// spans, and two dates typed for a span of one's own. It offers the span
// chosen last again.
class QtArchiveSpanDialog : public ArchiveSpanDialog
{
public:
    std::optional<ArchiveSpanChoice> choose(QWidget *parent, const QString &archive) override;

private:
    std::optional<ArchiveSpanChoice> m_last;
};
