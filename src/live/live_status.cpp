/*
 * Builds the live status line and the warning about several senders. LiveStatusText starts from
 * the source's state and appends the beacon count, the decoder's dropped-frame counts and its
 * recording error. Each helper returns an empty string when it has nothing to report, so only real
 * problems lengthen the line.
 */
#include "live_status.h"

#include "live_decoder.h"
#include "live_source.h"

namespace {
QString beacons(int count)
{
    // Only exactly 1 is singular: 0 gives "0 beacons".
    return count == 1 ? QStringLiteral("1 beacon") : QStringLiteral("%1 beacons").arg(count);
}

QString dropped(const LiveDecoder &decoder)
{
    const qsizetype count = decoder.droppedFrames();
    // Zero dropped frames leave the line without the clause.
    if (count == 0)
        return QString();
    return QStringLiteral(", %1 over-long %2 dropped")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}

QString brokenEscapes(const LiveDecoder &decoder)
{
    const qsizetype count = decoder.brokenEscapeFrames();
    return count == 0 ? QString() : QStringLiteral(", frames with a broken escape dropped: %1").arg(count);
}

QString recording(const LiveDecoder &decoder)
{
    const QString error = decoder.recordingError();
    // A semicolon sets the recording problem apart from the counts.
    return error.isEmpty() ? QString() : QLatin1String("; not recorded: ") + error;
}
}

QString MixedSendersText(const QStringList &senders, const QString &remedy)
{
    // `remedy` follows "conf.ini" directly, so it carries its own leading words.
    return QStringLiteral("data frames of a beacon's length from more than one sender (%1) are all taken for beacons; "
                          "name the satellite's call sign with --source CALL or SOURCE = CALL in conf.ini%2")
        .arg(senders.join(QLatin1String(", ")), remedy);
}

QString LiveStatusText(const LiveSource &source, const LiveDecoder &decoder, int beaconCount)
{
    const QString where = source.description();
    QString text;
    switch (source.state()) {
    case LiveSource::State::Idle:
        text = QStringLiteral("Live reception from %1 ended").arg(where);
        break;
    case LiveSource::State::Connecting:
        text = QStringLiteral("Connecting to %1").arg(where);
        break;
    case LiveSource::State::Connected:
        text = QStringLiteral("Connected to %1").arg(where);
        break;
    case LiveSource::State::Retrying:
        // failureText begins lowercase, so its first letter is raised: "no connection" becomes "No
        // connection".
        text = source.failureText();
        text[0] = text[0].toUpper();
        break;
    }
    return text + QLatin1String(", ") + beacons(beaconCount) + dropped(decoder) + brokenEscapes(decoder)
           + recording(decoder);
}
