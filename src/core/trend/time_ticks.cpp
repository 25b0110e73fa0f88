/*
 * Chooses ticks for a UTC time axis and labels them. MakeTimeTicks tries the Steps from finest to
 * coarsest, has Generate make the round instants of each, and keeps the first step that fits under
 * maxTicks. TimeTickLabels then formats each tick through TimeTickLabel, adding the date or year
 * line only where it changes.
 */
#include "time_ticks.h"

#include "text/locale_digits.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace {
struct Step
{
    TickUnit unit;
    int count;
    // Used only to estimate tick counts so hopeless steps can be skipped; months count as 30 days
    // and years as 365.
    qint64 approxMsecs;
};

constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;
constexpr qint64 Month = 30 * Day;
constexpr qint64 Year = 365 * Day;

// Ordered from finest to coarsest, as MakeTimeTicks requires; the last entry is used whatever
// count it gives.
constexpr std::array Steps = {
    Step{TickUnit::Second, 1, Second}, Step{TickUnit::Second, 2, 2 * Second}, Step{TickUnit::Second, 5, 5 * Second},
    Step{TickUnit::Second, 10, 10 * Second}, Step{TickUnit::Second, 15, 15 * Second}, Step{TickUnit::Second, 30, 30 * Second},
    Step{TickUnit::Minute, 1, Minute}, Step{TickUnit::Minute, 2, 2 * Minute}, Step{TickUnit::Minute, 5, 5 * Minute},
    Step{TickUnit::Minute, 10, 10 * Minute}, Step{TickUnit::Minute, 15, 15 * Minute}, Step{TickUnit::Minute, 30, 30 * Minute},
    Step{TickUnit::Hour, 1, Hour}, Step{TickUnit::Hour, 2, 2 * Hour}, Step{TickUnit::Hour, 3, 3 * Hour},
    Step{TickUnit::Hour, 6, 6 * Hour}, Step{TickUnit::Hour, 12, 12 * Hour},
    Step{TickUnit::Day, 1, Day}, Step{TickUnit::Day, 2, 2 * Day}, Step{TickUnit::Day, 5, 5 * Day},
    Step{TickUnit::Day, 10, 10 * Day},
    Step{TickUnit::Month, 1, Month}, Step{TickUnit::Month, 2, 2 * Month}, Step{TickUnit::Month, 3, 3 * Month},
    Step{TickUnit::Month, 6, 6 * Month},
    Step{TickUnit::Year, 1, Year}, Step{TickUnit::Year, 2, 2 * Year}, Step{TickUnit::Year, 5, 5 * Year},
    Step{TickUnit::Year, 10, 10 * Year}, Step{TickUnit::Year, 20, 20 * Year}, Step{TickUnit::Year, 50, 50 * Year},
    Step{TickUnit::Year, 100, 100 * Year}, Step{TickUnit::Year, 200, 200 * Year}, Step{TickUnit::Year, 500, 500 * Year},
    Step{TickUnit::Year, 1000, 1000 * Year}, Step{TickUnit::Year, 2000, 2000 * Year},
    Step{TickUnit::Year, 5000, 5000 * Year},
};

qint64 FloorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity, unlike /: FloorDiv(-1, 1000) is -1 where -1 / 1000 is 0, so
    // instants before 1970 round down too.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

QDateTime Utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

qint64 FixedSize(const Step &step)
{
    switch (step.unit) {
    case TickUnit::Second: return step.count * Second;
    case TickUnit::Minute: return step.count * Minute;
    case TickUnit::Hour: return step.count * Hour;
    // The default covers days; Generate calls this only for fixed steps, up to days of 2.
    default: return step.count * Day;
    }
}

// Steps of whole seconds to days of 1 or 2 are equal and counted from 1970;
// days of 5 and 10 start again each month, on the 1st; months and years
// count from the start of the year and from year 0.
void Generate(const Step &step, qint64 begin, qint64 end, std::vector<qint64> &ticks)
{
    if (step.unit <= TickUnit::Hour || (step.unit == TickUnit::Day && step.count <= 2)) {
        const qint64 size = FixedSize(step);
        // Starts at the first multiple of size at or after begin: begin 1500 with size 1000 starts
        // at 2000.
        for (qint64 t = FloorDiv(begin + size - 1, size) * size; t <= end; t += size)
            ticks.push_back(t);
        return;
    }
    const QDate first = Utc(begin).date();
    if (step.unit == TickUnit::Day) {
        // Walks the months from the one holding begin until a month starts after end; the only way
        // out is that return, so this branch never reaches the month code below.
        for (QDate month(first.year(), first.month(), 1);; month = month.addMonths(1)) {
            const qint64 start = QDateTime(month, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
            if (start > end)
                return;
            // 1, 6, ... 26 or 1, 11, 21: the last step of a month is never short.
            for (int day = 1; day + step.count <= 31; day += step.count) {
                const qint64 t = start + (day - 1) * Day;
                if (t >= begin && t <= end)
                    ticks.push_back(t);
            }
        }
    }
    // A year counts as 12 months, so months and years share one loop over month numbers counted
    // from year 0.
    const int months = step.unit == TickUnit::Month ? step.count : 12 * step.count;
    const int firstMonth = first.year() * 12 + first.month() - 1;
    // Starts at the multiple of `months` at or below the first month, and the double modulo keeps
    // it right for negative numbers: May 2024 with 3-month steps starts on 1 April.
    for (int m = firstMonth - (firstMonth % months + months) % months;; m += months) {
        const int year = int(FloorDiv(m, 12));
        const QDate date(year, m - year * 12 + 1, 1);
        // Stops once the date leaves QDate's range, which ends the steps of thousands of years.
        if (!date.isValid())
            return;
        const qint64 t = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        if (t > end)
            return;
        if (t >= begin)
            ticks.push_back(t);
    }
}
}

TimeTicks MakeTimeTicks(qint64 begin, qint64 end, int maxTicks)
{
    TimeTicks result;
    if (end < begin)
        return result;
    // Asks for at least two ticks, whatever maxTicks says.
    const size_t most = size_t(std::max(maxTicks, 2));
    TimeTicks finer;
    for (const Step &step : Steps) {
        const bool last = &step == &Steps.back();
        // Far too many: not even generated.
        if (size_t((end - begin) / step.approxMsecs) > 4 * most && !last)
            continue;
        TimeTicks made{{}, step.unit, step.count};
        Generate(step, begin, end, made.ticks);
        // Too many ticks: this step is kept as the finer fallback, and the next coarser step is
        // tried.
        if (made.ticks.size() > most && !last) {
            finer = std::move(made);
            continue;
        }
        // Accepts two or more ticks, or fewer when no finer step was generated.
        if (made.ticks.size() >= 2 || finer.ticks.empty())
            return made;
        // A month or a year may hold no round instant: every k-th of the
        // finer step instead, still on round instants.
        const size_t k = (finer.ticks.size() + most - 1) / most;
        TimeTicks thinned{{}, finer.unit, finer.step * int(k)};
        for (size_t i = 0; i < finer.ticks.size(); i += k)
            thinned.ticks.push_back(finer.ticks[i]);
        return thinned;
    }
    return result;
}

namespace {
QString SecondLineFormat(TickUnit unit)
{
    switch (unit) {
    case TickUnit::Second:
    case TickUnit::Minute:
    // Time-of-day units carry the date, days and months carry the year, and years carry nothing.
    case TickUnit::Hour: return QStringLiteral("d MMM yyyy");
    case TickUnit::Day:
    case TickUnit::Month: return QStringLiteral("yyyy");
    case TickUnit::Year: break;
    }
    return QString();
}
}

QString TimeTickLabel(qint64 msecs, TickUnit unit, const QLocale &locale, bool secondLine)
{
    const QDateTime time = Utc(msecs);
    QString format;
    switch (unit) {
    case TickUnit::Second: format = QStringLiteral("hh:mm:ss"); break;
    case TickUnit::Minute:
    case TickUnit::Hour: format = QStringLiteral("hh:mm"); break;
    case TickUnit::Day: format = QStringLiteral("d MMM"); break;
    case TickUnit::Month: format = QStringLiteral("MMM"); break;
    case TickUnit::Year: format = QStringLiteral("yyyy"); break;
    }
    const QString second = SecondLineFormat(unit);
    if (secondLine && !second.isEmpty())
        format += QLatin1Char('\n') + second;
    // locale.toString supplies the locale's month names, and LocaleDigits then turns the remaining
    // ASCII digits into the locale's own digits.
    return LocaleDigits(locale.toString(time, format), locale);
}

QStringList TimeTickLabels(const TimeTicks &ticks, const QLocale &locale)
{
    QStringList labels;
    const QString second = SecondLineFormat(ticks.unit);
    QString previous;
    for (const qint64 tick : ticks.ticks) {
        // Compares the plain text of the date or year line with the tick before. The first tick
        // always differs from the empty starting value, and units with no second line compare
        // empty text each time.
        const QString line = second.isEmpty() ? QString() : Utc(tick).toString(second);
        labels << TimeTickLabel(tick, ticks.unit, locale, line != previous);
        previous = line;
    }
    return labels;
}

QString TrendTimeText(qint64 msecs, const QLocale &locale)
{
    // A fixed year-month-day layout, not the locale's date format; only the digits follow the
    // locale.
    return LocaleDigits(Utc(msecs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1String(" UTC"), locale);
}
