#pragma once

#include "channel_rows.h"

#include <QString>

class BeaconStore;
class QIODevice;

// The report's first line, 56 characters: the program's name and a credit.
QString TlmTitleLine();

// The TLM report: title, a rule of "=", the reception time of every slot 1 to
// BeaconCount, and the eight channel rows as the view shows them, in the
// file's form (FileTextForm), two to a line in fixed-width columns. False when
// the device took fewer bytes, or a row holds a character without a Latin-1
// form.
bool WriteTlmReport(QIODevice &out, const BeaconStore &store, const ChannelRowTexts &shownRows);
