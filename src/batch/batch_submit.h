#pragma once

#include <QStringList>

class DecodeSession;
struct SubmitSetup;

// quendar-decode --submit [LOG...]: spools every beacon of the logs that has a
// reception time, then sends the spool, what an earlier run left first, until
// nothing waits or the server has failed several times in a row. The counts
// go to standard error. Returns the exit status: 0 when every frame was
// taken, 4 when some are still waiting (the next --submit sends them), 5 when
// the server refused some, 3 when the spool cannot be written.
int SubmitBeacons(const DecodeSession &session, const SubmitSetup &setup);
