/*
 * Builds JSON text for beacons. AppendJsonString writes a QString as a quoted, escaped UTF-8
 * literal. AppendBeaconJson writes one object per stored beacon: the slot, address, reception
 * time, onboard seconds and onboard date (each of the last two null when the store has none), then
 * the array of channel values. Both append to the caller's buffer.
 */
#include "json_lines.h"

#include "beacon/beacon_store.h"
#include "text/date_text.h"

#include <charconv>

// A pipeline may read millions of these lines: they are built by appending to
// one buffer, without a string per field.
namespace {
void appendChars(QByteArray &out, const char *begin, const char *end)
{
    out.append(begin, end - begin);
}

void appendInteger(QByteArray &out, qint64 value)
{
    // 24 bytes hold any qint64 in decimal: at most 19 digits and a sign.
    char text[24];
    appendChars(out, text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Shortest text that reads back to the same double.
void appendNumber(QByteArray &out, double value)
{
    // std::to_chars without a format gives the shortest round-trip form, which fits in 32 bytes.
    char text[32];
    appendChars(out, text, std::to_chars(text, text + sizeof text, value).ptr);
}
}

void AppendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            } else if (u < 0x80) {
                out += char(u);
            } else if (u < 0x800) {
                out += char(0xC0 | (u >> 6));
                out += char(0x80 | (u & 0x3F));
            } else {
                out += QString(c).toUtf8();
            }
        }
    }
    out += '"';
}

void AppendBeaconJson(QByteArray &out, const BeaconStore &store, int slot)
{
    out += "{\"slot\":";
    appendInteger(out, slot);
    out += ",\"address\":";
    AppendJsonString(out, store.addressText(slot));
    out += ",\"rx_time\":";
    AppendJsonString(out, store.rxTime(slot));
    out += ",\"obc_seconds\":";
    if (const std::optional<quint32> seconds = store.obcSeconds(slot))
        appendInteger(out, *seconds);
    else
        out += "null";
    out += ",\"obc_time\":";
    if (const std::optional<QDateTime> date = store.obcDate(slot)) {
        out += '"';
        out += IsoDateTimeText(*date);
        out += '"';
    } else {
        out += "null";
    }
    out += ",\"values\":[";
    for (int c = 0; c < ChannelCount; ++c) {
        // A comma goes before every value but the first, so no trailing comma.
        if (c)
            out += ',';
        appendNumber(out, store.value(slot, c));
    }
    out += "]}";
}
