#pragma once

#include <QByteArray>
#include <QString>

class BeaconStore;

// Appends a JSON string literal: quotes, backslashes and control characters
// escaped, the text in UTF-8.
void AppendJsonString(QByteArray &out, const QString &text);

// Appends one line of JSON for a stored beacon, without the line end.
void AppendBeaconJson(QByteArray &out, const BeaconStore &store, int slot);
