#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// The instant a reception time text names, read as UTC, in milliseconds
// since 1970-01-01 00:00:00 UTC: "YYYY-MM-DD HH:MM:SS" (a "T" between the
// two is read too) or "DD.MM.YYYY HH:MM:SS", as station software writes its
// stamps. Nothing for any other text or a date that does not exist.
std::optional<qint64> ReceptionMsecs(QByteArrayView text);
