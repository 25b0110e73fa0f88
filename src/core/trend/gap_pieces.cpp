/*
 * Splits beacon times into pieces of line where a spacing is too wide. MedianSpacing estimates the
 * usual spacing from an even sample. GapThreshold scales that by a factor, and GapPieces cuts the
 * run wherever a consecutive spacing exceeds the result.
 */
#include "gap_pieces.h"

#include <algorithm>
#include <cmath>

qint64 MedianSpacing(const std::vector<qint64> &times, qsizetype first, qsizetype last, qsizetype samples)
{
    first = std::max<qsizetype>(first, 0);
    last = std::min<qsizetype>(last, qsizetype(times.size()));
    // Both ends are first clamped to the vector; a run of one time or none has no spacing.
    const qsizetype spacings = last - first - 1;
    if (spacings < 1 || samples < 1)
        return 0;
    const qsizetype taken = std::min(spacings, samples);
    std::vector<qint64> sample;
    sample.reserve(size_t(taken));
    for (qsizetype k = 0; k < taken; ++k) {
        // Picks spread evenly: 100 spacings and 4 samples take spacings 0, 25, 50 and 75; the
        // product is taken in qint64 before dividing.
        const qsizetype i = first + qsizetype(qint64(k) * spacings / taken);
        const qint64 spacing = times[size_t(i + 1)] - times[size_t(i)];
        if (spacing > 0)
            sample.push_back(spacing);
    }
    if (sample.empty())
        return 0;
    // nth_element places the upper middle of an even count without a full sort; a sample of only
    // zero spacings returned 0 above.
    const auto middle = sample.begin() + qsizetype(sample.size() / 2);
    std::nth_element(sample.begin(), middle, sample.end());
    return *middle;
}

qint64 GapThreshold(qint64 medianSpacing, double factor)
{
    // A negative factor counts as 0. A median of 60000 ms with factor 5 gives 300000.
    return qint64(std::llround(double(medianSpacing) * std::max(factor, 0.0)));
}

std::vector<TimePiece> GapPieces(const std::vector<qint64> &times, qsizetype first, qsizetype last, qint64 threshold)
{
    std::vector<TimePiece> pieces;
    first = std::max<qsizetype>(first, 0);
    last = std::min<qsizetype>(last, qsizetype(times.size()));
    if (first >= last)
        return pieces;
    qsizetype start = first;
    for (qsizetype i = first + 1; i < last; ++i) {
        // A spacing exactly equal to the threshold stays within the piece.
        if (times[size_t(i)] - times[size_t(i - 1)] > threshold) {
            pieces.push_back({start, i - 1});
            start = i;
        }
    }
    // The last piece always closes at last - 1, so a non-empty run yields at least one piece and
    // the pieces cover it end to end.
    pieces.push_back({start, last - 1});
    return pieces;
}
