#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The bytes of one whole frame (without its FENDs) as the framer reads them:
// FESC TFEND is a FEND, FESC TFESC a FESC, and any other FESC stays as it is.
// `out` is overwritten; its room is kept for the next frame. False when a
// FESC stood before any other byte or last: the frame was damaged.
[[nodiscard]] bool KissUnescape(QByteArrayView escaped, QByteArray &out);
