#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <map>

// The lines of the MQTT spool, each a CRC-checked line
// (journal/crc_checked_line.h): a message to publish, and later its end once
// the broker acknowledged it.
//
//   M <id> <HEX payload>
//   A <id>

struct MqttSpoolContents
{
    std::map<quint64, QByteArray> waiting;   // by id, the order they came
    quint64 nextId = 1;                      // above every id seen
    qsizetype damagedLines = 0;
};

// A message longer than this is no line of ours.
constexpr qsizetype MaxMqttMessageLength = 256 * 1024;

MqttSpoolContents ReadMqttSpool(QByteArrayView bytes);
QByteArray MqttMessageLine(quint64 id, const QByteArray &payload);
QByteArray MqttAckLine(quint64 id);
