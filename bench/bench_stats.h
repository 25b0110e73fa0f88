/*
 * Sorts a copy of the samples and takes its middle and both ends; an empty list gives all zeros,
 * and json() writes the three as one object.
 */
#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// Median, minimum and maximum of repeated measurements.
struct BenchStats
{
    double median = 0;
    double min = 0;
    double max = 0;

    static BenchStats of(QList<double> samples)
    {
        std::sort(samples.begin(), samples.end());
        if (samples.isEmpty())
            return {};
        const qsizetype n = samples.size();
        // With an even count the two middle values are averaged: 1, 2, 5, 9 give (2 + 5) / 2 =
        // 3.5.
        const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
        return {median, samples.first(), samples.last()};
    }

    QString json() const
    {
        return QStringLiteral("{\"median\":%1,\"min\":%2,\"max\":%3}").arg(median).arg(min).arg(max);
    }
};
