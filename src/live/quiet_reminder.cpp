/*
 * Paces reminders of a lasting failure: start records the time and resets the index, and due
 * compares the whole minutes elapsed with minutesOf(m_next).
 */
#include "quiet_reminder.h"

namespace {
constexpr qint64 MsPerMinute = 60 * 1000;

QString counted(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}
}

int QuietReminder::minutesOf(int index)
{
    constexpr int first[] = {1, 5, 15, 60};
    // From index 4 on, 60*(index-2): 120, 180, and so on, hourly.
    return index < 4 ? first[index] : 60 * (index - 2);
}

void QuietReminder::start(qint64 nowMs)
{
    m_sinceMs = nowMs;
    m_next = 0;
}

std::optional<QString> QuietReminder::due(qint64 nowMs)
{
    const qint64 minutes = (nowMs - m_sinceMs) / MsPerMinute;
    if (minutes < minutesOf(m_next))
        return std::nullopt;
    // A long sleep of the machine may pass several at once: one is said.
    while (minutesOf(m_next) <= minutes)
        ++m_next;
    // 125 minutes gives "2 hours".
    return minutes < 60 ? counted(minutes, "minute", "minutes") : counted(minutes / 60, "hour", "hours");
}
