#pragma once

#include <QLocale>
#include <QString>

// `text` with each ASCII digit in the locale's own digits (Arabic-Indic for
// Arabic, Extended Arabic-Indic for Persian, Devanagari for Marathi), so that
// a window shows one digit convention throughout; every other character
// stays. Files keep ASCII digits: FileTextForm turns them back.
QString LocaleDigits(const QString &text, const QLocale &locale = QLocale());
