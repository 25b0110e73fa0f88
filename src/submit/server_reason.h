#pragma once

#include <QByteArray>
#include <QString>

// Why a server refused a frame, in one line for the user: "HTTP 400 Bad
// Request: frame has wrong length". The body is the server's own words, of
// any length and encoding; what is kept of it is printable, on one line and
// at most MaxReasonLength characters.
constexpr qsizetype MaxReasonLength = 200;
QString ServerReason(int status, const QByteArray &phrase, const QByteArray &body);
