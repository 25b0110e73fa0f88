#pragma once

#include "kiss_serial_port.h"
#include "live_source.h"

#include <QByteArray>
#include <QSerialPort>

// A hardware KISS TNC on a serial line (USB serial, Bluetooth rfcomm, a TNC
// board), or a program's pseudo terminal such as Dire Wolf's /tmp/kisstnc.
// The port is opened for reading only, 8N1 without flow control; a device
// that is absent, unplugged or hung up is tried again like a lost host.
class KissSerialSource : public LiveSource
{
    Q_OBJECT

public:
    explicit KissSerialSource(const KissSerialPort &port, QObject *parent = nullptr);
    ~KissSerialSource() override;

    QString description() const override { return m_port.text(); }
    const KissSerialPort &port() const { return m_port; }

private:
    void openConnection() override;
    void closeConnection() override;
    void readArrived();
    void portFailed(QSerialPort::SerialPortError error);
    void openFailed();

    KissSerialPort m_port;
    QSerialPort m_serial;
    QByteArray m_readBuffer;
};
