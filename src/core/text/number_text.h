#pragma once

#include <QString>

// Up to 15 significant digits, no trailing zeros, no grouping, "-" for
// negative values, the decimal separator and the digits of QLocale(): 21.25,
// -15, 0 (Arabic-Indic digits and U+066B in Arabic).
QString NumberText(double value);

// The value rounded to exactly two decimals, as the pattern "0.00": 4.50; the
// same signs as NumberText.
QString TwoDecimalText(double value);
