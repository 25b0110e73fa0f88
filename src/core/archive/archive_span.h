#pragma once

#include "result/result.h"

#include <QString>

// A bound of a span of reception times, in UTC: "2026-03-01" (its
// midnight), "2026-03-01T12:00" or "2026-03-01 12:00[:SS]", or a time back
// from `nowMsecs`: "-7d", "-12h", "-30m", "-2w". Milliseconds since 1970.
Result<qint64> ReadSpanBound(const QString &text, qint64 nowMsecs);
