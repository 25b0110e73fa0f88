#pragma once

#include <QByteArray>

// Two upper-case hexadecimal digits of a byte: "00", "0F", "C0".
QByteArray HexByte(unsigned char b);

// Appends the hex digits of every byte of [data, data + size) to out.
void appendHex(QByteArray &out, const unsigned char *data, qsizetype size);
