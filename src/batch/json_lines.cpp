#include "json_lines.h"

#include "decode/beacon_store.h"
#include "decode/date_text.h"

QByteArray JsonString(const QString &text)
{
    QByteArray out = "\"";
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F) {
                out += "\\u00";
                out += QByteArray::number(u, 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// Shortest text that reads back to the same double.
static QByteArray jsonNumber(double value)
{
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray BeaconJson(const BeaconStore &store, int slot)
{
    QByteArray line = "{\"slot\":" + QByteArray::number(slot);
    line += ",\"address\":" + JsonString(store.addressText(slot));
    line += ",\"rx_time\":" + JsonString(store.rxTime(slot));
    const std::optional<quint32> seconds = store.obcSeconds(slot);
    line += ",\"obc_seconds\":" + (seconds ? QByteArray::number(*seconds) : QByteArray("null"));
    const std::optional<QDateTime> date = store.obcDate(slot);
    line += ",\"obc_time\":" + (date ? JsonString(IsoDateTimeText(*date)) : QByteArray("null"));
    line += ",\"values\":[";
    for (int c = 0; c < ChannelCount; ++c) {
        if (c)
            line += ',';
        line += jsonNumber(store.value(slot, c));
    }
    line += "]}";
    return line;
}
