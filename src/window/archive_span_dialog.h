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
};

// The span dialog as Open archive sees it; tests put a scripted one in its
// place. Nothing when cancelled.
class ArchiveSpanDialog
{
public:
    virtual ~ArchiveSpanDialog() = default;
    virtual std::optional<ArchiveSpanChoice> choose(QWidget *parent) = 0;
};

// The dialog: a list of spans, and two dates for a span of one's own.
class QtArchiveSpanDialog : public ArchiveSpanDialog
{
public:
    std::optional<ArchiveSpanChoice> choose(QWidget *parent) override;
};
