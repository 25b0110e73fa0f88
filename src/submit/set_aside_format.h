#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// A line of the list of frames the server refused, for the user to read and
// for --resubmit-set-aside to put back:
//
//   2017-06-21T12:00:00.000Z <HEX> HTTP 400 Bad Request: ...

struct SetAsideFrame
{
    qint64 receivedMsecs = 0;
    QByteArray frame;
};

QByteArray SetAsideLine(const SetAsideFrame &frame, const QString &reason);
// The frame of a line; nothing for a line that holds none (a line end, if
// any, is not part of `line`).
std::optional<SetAsideFrame> ReadSetAsideLine(QByteArrayView line);
