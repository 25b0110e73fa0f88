#pragma once

#include "kiss_tcp_address.h"
#include "live_source.h"

#include <QByteArray>
#include <QTcpSocket>

// A KISS TNC over TCP (Dire Wolf, gr-satellites). It connects out and never
// listens. TCP keep-alive with short timings notices a host that went away
// without closing the connection within two minutes; a TNC that is merely
// quiet between passes answers the probes and stays connected.
class KissTcpSource : public LiveSource
{
    Q_OBJECT

public:
    // Keep-alive: the first probe after this long without traffic, then one
    // every KeepAliveIntervalS, KeepAliveProbes unanswered ones end it.
    static constexpr int KeepAliveIdleS = 45;
    static constexpr int KeepAliveIntervalS = 10;
    static constexpr int KeepAliveProbes = 6;

    explicit KissTcpSource(const KissTcpAddress &address, QObject *parent = nullptr);
    ~KissTcpSource() override;

    QString description() const override { return m_address.text(); }
    const KissTcpAddress &address() const { return m_address; }
    // The socket, for looking at its options; null before the first try.
    const QTcpSocket &socket() const { return m_socket; }

private:
    void openConnection() override;
    void closeConnection() override;
    void socketConnected();
    void readArrived();
    void socketEnded(const QString &reason);

    KissTcpAddress m_address;
    QTcpSocket m_socket;
    QByteArray m_readBuffer;
};
