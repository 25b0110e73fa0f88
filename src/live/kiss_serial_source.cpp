/*
 * Reads a KISS TNC through QSerialPort and passes the bytes to LiveSource's deliver.
 * openConnection sets up the port and opens it for reading, and readArrived drains it in blocks
 * while connected. openFailed and portFailed turn port errors into a reason for connectionEnded.
 * KissSerialKind registers the source under the name serial, with the option, field labels and
 * value parsing that build it from user input.
 */
#include "kiss_serial_source.h"

#include "live_source_kind.h"

#include <QFileInfo>

#include <cerrno>

#include <pwd.h>
#include <unistd.h>

namespace {
// A single read takes at most this much; readArrived repeats reads until the port has nothing
// more.
constexpr qsizetype ReadBlock = 64 * 1024;
// What the port takes from the system ahead of us; the line itself is slow.
constexpr qint64 PortBuffer = 1 << 20;

QString userName()
{
    const passwd *entry = ::getpwuid(::geteuid());
    // When the user database has no entry for the effective user, the USER environment variable is
    // used instead.
    return entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
}

// Serial devices belong to group dialout on Debian; a device of another
// group (a pseudo terminal: tty) names its own.
QString permissionText(const QString &device)
{
    QString group = QFileInfo(device).group();
    // A group that is unknown or root is replaced by dialout in the advice.
    if (group.isEmpty() || group == QLatin1String("root"))
        group = QStringLiteral("dialout");
    const QString user = userName();
    return QStringLiteral("Permission denied: user %1 is not in group %2, which may use the device "
                          "(sudo adduser %1 %2, then log in again)")
        .arg(user, group);
}
}

KissSerialSource::KissSerialSource(const KissSerialPort &port, QObject *parent)
    : LiveSource(parent), m_port(port)
{
    // The buffer is sized once; each read fills it from the start.
    m_readBuffer.resize(ReadBlock);
    m_serial.setReadBufferSize(PortBuffer);
    connect(&m_serial, &QSerialPort::readyRead, this, &KissSerialSource::readArrived);
    connect(&m_serial, &QSerialPort::errorOccurred, this, &KissSerialSource::portFailed);
}

// The port outlives the members its notifications would reach.
KissSerialSource::~KissSerialSource()
{
    disconnect(&m_serial, nullptr, this, nullptr);
    m_serial.close();
}

void KissSerialSource::openConnection()
{
    // The port is closed first so each attempt, a retry included, starts from a closed port.
    m_serial.close();
    connecting();
    m_serial.setPortName(m_port.device);
    // Set before opening, applied by the open.
    m_serial.setBaudRate(m_port.baudRate);
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    // The port is opened read-only, because nothing is ever written to it.
    if (!m_serial.open(QIODevice::ReadOnly)) {
        openFailed();
        return;
    }
    connectionUp();
}

void KissSerialSource::closeConnection()
{
    m_serial.close();
}

void KissSerialSource::openFailed()
{
    // The error and its text are taken before close, because close could change them.
    const QSerialPort::SerialPortError error = m_serial.error();
    const QString reason = m_serial.errorString();
    m_serial.close();
    if (error == QSerialPort::PermissionError) {
        // The user-and-group hint is given only when access() also reports EACCES for reading. Any
        // other PermissionError keeps the port's own text. Only this ending is passed with
        // Mend::User.
        const bool denied = ::access(QFile::encodeName(m_port.device).constData(), R_OK) != 0 && errno == EACCES;
        connectionEnded(denied ? permissionText(m_port.device) : reason, Mend::User);
    } else if (error == QSerialPort::UnsupportedOperationError) {
        connectionEnded(QStringLiteral("no serial port: ") + reason);
    } else {
        connectionEnded(reason);
    }
}

void KissSerialSource::readArrived()
{
    qint64 got;
    // The state is checked before each read, so nothing is delivered once the connection has left
    // Connected.
    while (state() == State::Connected && (got = m_serial.read(m_readBuffer.data(), ReadBlock)) > 0)
        deliver(QByteArrayView(m_readBuffer.constData(), qsizetype(got)));
}

// An unplugged or hung-up device ends in a read that fails or reads nothing;
// the port's own text for the latter is a stale one, so it is said here.
void KissSerialSource::portFailed(QSerialPort::SerialPortError error)
{
    // Errors outside a live connection belong to openFailed, and NoError or a timeout ends
    // nothing.
    if (state() != State::Connected || error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    readArrived();   // what came before the end is whole frames still
    QString reason;
    // A device file that no longer exists is reported as gone whatever the error code, for example
    // after a USB adapter is pulled out.
    if (!QFileInfo::exists(m_port.device))
        reason = QStringLiteral("the device is gone");
    else if (error == QSerialPort::ReadError)
        reason = QStringLiteral("the device hung up");
    else
        reason = m_serial.errorString();
    m_serial.close();
    connectionEnded(reason);
}

extern const LiveSourceKind KissSerialKind;
// make parses the value without checking the result, so it expects a value that accepts has
// already taken.
const LiveSourceKind KissSerialKind{
    .name = QStringLiteral("serial"),
    .option = QStringLiteral("kiss-serial"),
    .valueName = QStringLiteral("DEVICE[:BAUD]"),
    .heard = QStringLiteral("from a KISS TNC on a serial line"),
    .detail = QStringLiteral("8N1, 9600 baud unless given"),
    .notValue = QStringLiteral("is no DEVICE[:BAUD] (a standard speed such as 9600)"),
    .title = QStringLiteral("Serial port (hardware TNC)"),
    .fieldsLabel = QStringLiteral("Device and baud:"),
    .missing = QStringLiteral("no serial device chosen"),
    .fields = {{QStringLiteral("device"), QStringLiteral("serialDevice"), LiveSourceField::Input::SerialDevice, {}},
               {QStringLiteral("baud"), QStringLiteral("serialSpeed"), LiveSourceField::Input::BaudRate,
                QString::number(KissSerialPort::DefaultBaudRate)}},
    .valueOf = [](const QStringList &fields) {
        const QString device = fields.value(0).trimmed();
        // An empty device gives an empty value. Otherwise the fields are joined, so ttyUSB0 and
        // 9600 become ttyUSB0:9600 for ParseKissSerialPort to read.
        return device.isEmpty() ? QString() : device + QLatin1Char(':') + fields.value(1);
    },
    .accepts = [](const QString &value) { return ParseKissSerialPort(value).has_value(); },
    .make = [](const QString &value) -> std::unique_ptr<LiveSource> {
        return std::make_unique<KissSerialSource>(*ParseKissSerialPort(value));
    },
};
