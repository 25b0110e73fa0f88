#pragma once

#include <QString>

// Up to 15 significant digits, no trailing zeros, no grouping, "-" for
// negative values and the decimal separator of QLocale(): 21.25, -15, 0.
QString NumberText(double value);

// The value rounded to exactly two decimals, as the pattern "0.00": 4.50.
QString TwoDecimalText(double value);
