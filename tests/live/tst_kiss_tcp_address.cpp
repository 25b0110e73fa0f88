/*
 * Checks ParseKissTcpAddress against a table of texts. Each row says whether the text is accepted
 * and, if it is, the host, the port and what text() shows. IPv6 hosts are written and shown in
 * brackets, and a port given alone goes to localhost.
 */
#include "kiss_tcp_address.h"

#include <QTest>

class TestKissTcpAddress : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestKissTcpAddress::parse_data()
{
    // When valid is false, the host, port and shown columns are placeholders that parse() never
    // reads.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("shown");

    QTest::addRow("port alone is localhost") << "8001" << true << "localhost" << 8001 << "localhost:8001";
    QTest::addRow("host name") << "tnc.local:8001" << true << "tnc.local" << 8001 << "tnc.local:8001";
    QTest::addRow("IPv4") << "192.168.1.20:8100" << true << "192.168.1.20" << 8100 << "192.168.1.20:8100";
    // The brackets are stripped from host, but text() puts them back, so the shown form can be
    // parsed again.
    QTest::addRow("IPv6 in brackets") << "[::1]:8001" << true << "::1" << 8001 << "[::1]:8001";
    QTest::addRow("IPv6 full") << "[fe80::1:2]:1" << true << "fe80::1:2" << 1 << "[fe80::1:2]:1";
    QTest::addRow("highest port") << "h:65535" << true << "h" << 65535 << "h:65535";
    // Ports must lie from 1 to 65535 and be written as plain digits; a sign, a missing port or a
    // missing host is refused.
    QTest::addRow("port 0") << "h:0" << false << "" << 0 << "";
    QTest::addRow("port too high") << "h:65536" << false << "" << 0 << "";
    QTest::addRow("no port") << "h:" << false << "" << 0 << "";
    QTest::addRow("no host") << ":8001" << false << "" << 0 << "";
    QTest::addRow("signed port") << "h:+80" << false << "" << 0 << "";
    QTest::addRow("name alone") << "localhost" << false << "" << 0 << "";
    // Without brackets, the colons of an IPv6 host cannot be told apart from the port's colon, so
    // the text is refused.
    QTest::addRow("IPv6 without brackets") << "::1:8001" << false << "" << 0 << "";
    QTest::addRow("brackets around a name") << "[tnc]:8001" << false << "" << 0 << "";
    QTest::addRow("empty") << "" << false << "" << 0 << "";
}

void TestKissTcpAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, shown);

    // The port is cast to int for the comparison because the column holds an int.
    const std::optional<KissTcpAddress> address = ParseKissTcpAddress(text);
    QCOMPARE(address.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(address->host, host);
    QCOMPARE(int(address->port), port);
    QCOMPARE(address->text(), shown);
}

QTEST_APPLESS_MAIN(TestKissTcpAddress)
#include "tst_kiss_tcp_address.moc"
