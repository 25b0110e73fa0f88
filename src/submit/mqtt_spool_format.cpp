/*
 * Reads the MQTT spool back into the messages still waiting, and writes its two kinds of line.
 * ReadMqttSpool hands the text of each checked line to apply. An M line adds its payload to
 * waiting and moves nextId past its id; an A line drops the entry it names. Whatever the line
 * helper returns is kept as damagedLines.
 */
#include "mqtt_spool_format.h"

#include "journal/crc_checked_line.h"

#include <limits>
#include <optional>

namespace {
bool apply(MqttSpoolContents &contents, QByteArrayView text)
{
    const QList<QByteArrayView> fields = SplitFields(text);
    if (fields.size() < 2 || fields[0].size() != 1)
        return false;
    const std::optional<quint64> id = ReadUnsigned(fields[1]);
    if (!id || *id == 0)
        return false;
    if (fields[0] == "M") {
        // Ids only grow: an id seen before is not a message of ours.
        if (fields.size() != 3 || *id < contents.nextId || fields[2].size() > 2 * MaxMqttMessageLength
            || !IsUpperHex(fields[2]) || *id == std::numeric_limits<quint64>::max())
            return false;
        // Hex doubles the length, so 2 * MaxMqttMessageLength digits is the longest payload. The
        // largest id is refused because nextId = id + 1 would wrap to 0. "M 5 0A1B" stores two
        // bytes under 5 and sets nextId to 6.
        contents.waiting[*id] = QByteArray::fromHex(fields[2].toByteArray());
        contents.nextId = *id + 1;
        return true;
    }
    // An ack counts only when it removes a waiting message, so a second ack, or an ack for an id
    // never spooled, returns false.
    if (fields[0] == "A" && fields.size() == 2)
        return contents.waiting.erase(*id) == 1;
    return false;
}
}

MqttSpoolContents ReadMqttSpool(QByteArrayView bytes)
{
    MqttSpoolContents contents;
    contents.damagedLines =
        ForEachCrcCheckedText(bytes, [&contents](QByteArrayView text) { return apply(contents, text); });
    return contents;
}

QByteArray MqttMessageLine(quint64 id, const QByteArray &payload)
{
    return CrcCheckedLine("M " + QByteArray::number(id) + ' ' + payload.toHex().toUpper());
}

QByteArray MqttAckLine(quint64 id)
{
    return CrcCheckedLine("A " + QByteArray::number(id));
}
