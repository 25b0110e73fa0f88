#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// When a failure that lasts is said again: after 1, 5, 15 and 60 minutes,
// then every hour, so that a station's log read hours later shows the
// program still trying, without a line every retry.
class QuietReminder
{
public:
    // The failure was said at `nowMs`; the reminders start over.
    void start(qint64 nowMs);
    // How long it has been ("5 minutes", "2 hours") when a reminder is due at
    // `nowMs`, the next one then counted; nothing otherwise.
    std::optional<QString> due(qint64 nowMs);

    // The minutes after the failure at which reminder `index` (from 0) is due.
    static int minutesOf(int index);

private:
    qint64 m_sinceMs = 0;
    int m_next = 0;
};
