/*
 * Reads the serial port text as a device path and a baud rate, and formats the pair back for
 * display.
 */
#include "kiss_serial_port.h"

#include <QDir>

#include <algorithm>
#include <QList>
#include <QSerialPortInfo>

namespace {
QString devicePath(const QString &name)
{
    // A bare name such as ttyUSB0 becomes /dev/ttyUSB0. Anything with a slash is resolved against
    // the working folder and cleaned, so ./tnc becomes an absolute path.
    if (!name.contains(QLatin1Char('/')))
        return QLatin1String("/dev/") + name;
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

bool allDigits(const QString &text)
{
    // Only ASCII digits count, so other Unicode digits after the colon leave the colon as part of
    // the device name.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}
}

QString KissSerialPort::text() const
{
    return QStringLiteral("%1 at %2 baud").arg(device).arg(baudRate);
}

std::optional<KissSerialPort> ParseKissSerialPort(const QString &text)
{
    QString device = text;
    qint32 baudRate = KissSerialPort::DefaultBaudRate;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && allDigits(text.mid(colon + 1))) {
        bool ok = false;
        baudRate = text.mid(colon + 1).toInt(&ok);
        // A number that overflows int, or a speed missing from the system's standard list, rejects
        // the whole text rather than becoming part of the name.
        if (!ok || !QSerialPortInfo::standardBaudRates().contains(baudRate))
            return std::nullopt;
        device = text.left(colon);
    }
    // An empty device or one ending in a slash gives nothing, so ":9600" alone or "dev/" are
    // refused.
    if (device.isEmpty() || device.endsWith(QLatin1Char('/')))
        return std::nullopt;
    return KissSerialPort{devicePath(device), baudRate};
}

const QList<qint32> &CommonBaudRates()
{
    static const QList<qint32> rates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return rates;
}
