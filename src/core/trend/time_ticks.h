#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// What one step of a time axis counts, from the finest to the coarsest.
enum class TickUnit { Second, Minute, Hour, Day, Month, Year };

// Ticks of a time axis on round instants of UTC: whole seconds, minutes,
// hours, days, the first of months, new years.
struct TimeTicks
{
    std::vector<qint64> ticks;   // ms since 1970 UTC, ascending
    TickUnit unit = TickUnit::Second;
    int step = 1;                // units from one tick to the next
};

// At most `maxTicks` ticks (and at least two where the span allows) within
// [begin, end], the finest step that fits.
TimeTicks MakeTimeTicks(qint64 begin, qint64 end, int maxTicks);

// A tick's label in UTC, as fine as the unit: the time of day for seconds to
// hours, with the date on a second line; the day and month, the month, or
// the year. Month names and digits are the locale's.
QString TimeTickLabel(qint64 msecs, TickUnit unit, const QLocale &locale = QLocale(), bool secondLine = true);

// The labels of all ticks: the second line (the date, or the year) only on
// the first tick and where it changes, so the axis does not repeat it.
QStringList TimeTickLabels(const TimeTicks &ticks, const QLocale &locale = QLocale());

// An instant as the window writes it beside a value: date and time in UTC,
// to the second, in the locale's digits.
QString TrendTimeText(qint64 msecs, const QLocale &locale = QLocale());
