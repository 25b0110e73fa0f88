/*
 * Parses a call sign, with or without an SSID, into the six blank-padded characters an AX.25
 * address carries. It also compares a frame's source address with it, and writes that address back
 * as text. matches and senderText read the seven source bytes at SourceOffset.
 */
#include "beacon_source.h"

#include "beacon_format.h"

std::optional<BeaconSource> BeaconSource::parse(const QString &text)
{
    const QString upper = text.trimmed().toUpper();
    const qsizetype dash = upper.indexOf(QLatin1Char('-'));
    const QString call = dash < 0 ? upper : upper.left(dash);
    // The call is the part before the first dash: "n0call-3" gives "N0CALL" with SSID text "3".
    // "ABCDEFG" is refused as longer than six.
    if (call.isEmpty() || call.size() > BeaconFormat::CallSignLength)
        return std::nullopt;
    BeaconSource source;
    for (qsizetype i = 0; i < BeaconFormat::CallSignLength; ++i) {
        const QChar c = i < call.size() ? call[i] : QLatin1Char(' ');
        if (i < call.size() && !((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit()))
            return std::nullopt;
        source.m_call[i] = char(c.unicode());
    }
    if (dash >= 0) {
        bool ok = false;
        const int ssid = upper.mid(dash + 1).toInt(&ok);
        // The digit check refuses a sign before the number, as in "N0CALL-+3", which toInt would
        // accept.
        if (!ok || ssid < 0 || ssid > 15 || !upper.at(dash + 1).isDigit())
            return std::nullopt;
        source.m_ssid = ssid;
    }
    return source;
}

// Address characters are sent shifted left by one bit; the SSID is bits 1 to 4
// of the byte after them.
bool BeaconSource::matches(const unsigned char *frame) const
{
    const unsigned char *address = frame + BeaconFormat::SourceOffset;
    for (int i = 0; i < BeaconFormat::CallSignLength; ++i) {
        if (char(address[i] >> 1) != m_call[i])
            return false;
    }
    // The SSID sits in bits 1 to 4: 0x66 shifted right is 0x33, and masked it is 3.
    return m_ssid < 0 || ((address[BeaconFormat::CallSignLength] >> 1) & 0x0F) == m_ssid;
}

QString BeaconSource::senderText(const unsigned char *frame)
{
    const unsigned char *address = frame + BeaconFormat::SourceOffset;
    QString call;
    for (int i = 0; i < BeaconFormat::CallSignLength; ++i) {
        const char c = char(address[i] >> 1);
        // Bytes outside printable ASCII are shown as '?'.
        call += QLatin1Char(c >= ' ' && c < 0x7F ? c : '?');
    }
    call = call.trimmed();
    const int ssid = (address[BeaconFormat::CallSignLength] >> 1) & 0x0F;
    return ssid == 0 ? call : call + QLatin1Char('-') + QString::number(ssid);
}

QString BeaconSource::text() const
{
    const QString call = QString::fromLatin1(m_call, BeaconFormat::CallSignLength).trimmed();
    return m_ssid < 0 ? call : call + QLatin1Char('-') + QString::number(m_ssid);
}
