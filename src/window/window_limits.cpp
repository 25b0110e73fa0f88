// The limits of the channels in the window: read once at start-up, shown by
// the view, and watched during live reception.
#include "form1.h"

#include "beacon_view.h"

#include "limits/limits_file.h"

// A bad line of limits.ini is said and left out; the first is on the status
// line, every one on standard error.
void Form1::readLimits(const QString &programDir)
{
    const LimitsReading reading = ReadLimitsFile(LimitsFilePath(programDir));
    m_limits = reading.limits;
    m_view->setLimits(m_limits);
    const QStringList problems = reading.problemTexts();
    for (const QString &problem : problems)
        sayOnStandardError(problem);
    if (problems.size() == 1)
        showStatus(problems.first());
    else if (problems.size() > 1)
        showStatus(problems.first() + QStringLiteral(" (and %1 more lines left out)").arg(problems.size() - 1));
}
