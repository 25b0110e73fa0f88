#pragma once

#include <QString>

class QFontMetrics;

// A status message fitted into `width` pixels without losing what matters:
// its start (the state) and its end (the cause) stay, and what gives way is
// the middle of the longest path in it, or the whole of a long path when even
// its ends leave no room. Only when that is not enough is the end cut. The whole message belongs in a tooltip and on standard error.
QString FitStatusText(const QString &text, const QFontMetrics &metrics, int width);
