#pragma once

#include <qcustomplot.h>

// Ticks and labels of a time axis whose coordinates are seconds since 1970
// UTC, on round instants that follow the zoom (years down to seconds).
class TimeAxisTicker : public QCPAxisTicker
{
public:
    // Fewer ticks for a narrower axis: labels must not overlap.
    void setMaxTicks(int ticks) { m_maxTicks = ticks; }

    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision, QVector<double> &ticks,
                  QVector<double> *subTicks, QVector<QString> *tickLabels) override;

private:
    int m_maxTicks = 8;
};
