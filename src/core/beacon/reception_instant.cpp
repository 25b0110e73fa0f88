#include "reception_instant.h"

#include <chrono>

namespace {
// The number the digits at `text[at]` to `text[at + count - 1]` make; -1
// when one of them is no digit.
int digits(QByteArrayView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct Fields
{
    int year, month, day, hour, minute, second;
};

std::optional<Fields> readFields(QByteArrayView text)
{
    if (text.size() != 19 || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    Fields f{};
    if (text[4] == '-' && text[7] == '-' && (text[10] == ' ' || text[10] == 'T'))
        f = {digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2), 0, 0, 0};
    else if (text[2] == '.' && text[5] == '.' && text[10] == ' ')
        f = {digits(text, 6, 4), digits(text, 3, 2), digits(text, 0, 2), 0, 0, 0};
    else
        return std::nullopt;
    f.hour = digits(text, 11, 2);
    f.minute = digits(text, 14, 2);
    f.second = digits(text, 17, 2);
    if (f.year < 0 || f.month < 0 || f.day < 0 || f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59
        || f.second < 0 || f.second > 59)
        return std::nullopt;
    return f;
}
}

// The calendar arithmetic is std::chrono's, on the UTC clock's days: the
// zone the program runs in never enters.
std::optional<qint64> ReceptionMsecs(QByteArrayView text)
{
    using namespace std::chrono;
    const std::optional<Fields> f = readFields(text);
    if (!f)
        return std::nullopt;
    const year_month_day date{year(f->year), month(unsigned(f->month)), day(unsigned(f->day))};
    if (!date.ok())
        return std::nullopt;
    const sys_seconds instant = sys_days(date) + hours(f->hour) + minutes(f->minute) + seconds(f->second);
    return qint64(duration_cast<milliseconds>(instant.time_since_epoch()).count());
}
