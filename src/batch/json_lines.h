#pragma once

#include <QByteArray>
#include <QString>

class BeaconStore;

// A JSON string literal: quotes, backslashes and control characters escaped,
// the text in UTF-8.
QByteArray JsonString(const QString &text);

// One line of JSON for a stored beacon, without the line end.
QByteArray BeaconJson(const BeaconStore &store, int slot);
