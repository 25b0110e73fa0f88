#pragma once

#include <QLocale>
#include <QString>

// The navigator's position box, "#12 / 345", in the locale's digits. Where
// those digits are Arabic-Indic, the bidirectional algorithm would turn
// "#1 / 150" into "#150 / 1" on the window's left-to-right line, the digits
// and the slash taken as a right-to-left run: the text is then isolated as
// left-to-right, with a mark after the position that keeps it to its "#",
// so that it reads "beacon 1 of 150" there too.
QString NavigatorText(int position, int maximum, const QLocale &locale = QLocale());

// "1 beacon", "12 beacons", in the locale's digits as the navigator beside it.
QString BeaconCountText(qsizetype count, const QLocale &locale = QLocale());
