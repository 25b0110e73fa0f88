#include "mqtt_address.h"
#include "mqtt_spool.h"
#include "journal/crc_checked_line.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "small_tmpfs.h"
#include "test_files.h"

// Where --mqtt publishes, read from its address; and the MQTT spool on disk:
// read back whole lines only, in order, what the broker acknowledged gone.
class TestMqttSpool : public QObject
{
    Q_OBJECT

private slots:
    void parseAddress_data();
    void parseAddress();
    void readSpool_data();
    void readSpool();
    void reopened_unacknowledgedInOrder_acknowledgedGone();
    void secondProgram_refusedWhileHeld();
    void openOnFullDisk_refusedSpoolAsItWas_data();
    void openOnFullDisk_refusedSpoolAsItWas();
};

void TestMqttSpool::parseAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed");   // MqttAddress::text(), or the start of the refusal
    QTest::addRow("plain, default port") << "mqtt://broker.example.org/quendar/beacons"
                                         << "mqtt://broker.example.org:1883/quendar/beacons";
    QTest::addRow("tls, default port") << "mqtts://broker.example.org/q" << "mqtts://broker.example.org:8883/q";
    QTest::addRow("user and port") << "mqtts://station@10.0.0.2:18883/a/b" << "mqtts://station@10.0.0.2:18883/a/b";
    QTest::addRow("IPv6") << "mqtt://[::1]:1884/t" << "mqtt://[::1]:1884/t";
    QTest::addRow("password") << "mqtt://station:secret@host/t" << "--mqtt takes no password";
    QTest::addRow("no topic") << "mqtt://host/" << "--mqtt takes mqtt[s]://";
    QTest::addRow("wildcard +") << "mqtt://host/a/+/b" << "--mqtt takes mqtt[s]://";
    QTest::addRow("wildcard #") << "mqtt://host/a/#" << "--mqtt takes mqtt[s]://";
    QTest::addRow("http") << "http://host/t" << "--mqtt takes mqtt[s]://";
    QTest::addRow("no host") << "mqtt:///t" << "--mqtt takes mqtt[s]://";
    QTest::addRow("not an address") << "broker:1883" << "--mqtt takes mqtt[s]://";
}

void TestMqttSpool::parseAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    const Result<MqttAddress> address = ParseMqttAddress(text);
    if (parsed.startsWith(QLatin1String("--"))) {
        QVERIFY(!address);
        QVERIFY2(FailureText(address.failure()).startsWith(parsed), qPrintable(FailureText(address.failure())));
        QVERIFY(!FailureText(address.failure()).contains(QLatin1String("secret")));
    } else {
        QVERIFY2(address, address ? "" : qPrintable(FailureText(address.failure())));
        QCOMPARE(address->text(), parsed);
    }
}

void TestMqttSpool::readSpool_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<quint64>>("waiting");
    QTest::addColumn<int>("damaged");
    const QByteArray one = MqttMessageLine(1, "{\"slot\":1}");
    const QByteArray two = MqttMessageLine(2, "{\"slot\":2}");
    QTest::addRow("empty") << QByteArray() << QList<quint64>{} << 0;
    QTest::addRow("two waiting") << one + two << QList<quint64>{1, 2} << 0;
    QTest::addRow("the first acknowledged") << one + two + MqttAckLine(1) << QList<quint64>{2} << 0;
    QTest::addRow("acknowledged out of order") << one + two + MqttAckLine(2) << QList<quint64>{1} << 0;
    QTest::addRow("cut off by a crash") << one + two.left(12) << QList<quint64>{1} << 1;
    QTest::addRow("an acknowledgement of nothing") << one + MqttAckLine(7) << QList<quint64>{1} << 1;
    QTest::addRow("an id again") << one + MqttMessageLine(1, "again") << QList<quint64>{1} << 1;
    QTest::addRow("lower-case hex") << one + CrcCheckedLine("M 2 7b7d") << QList<quint64>{1} << 1;
}

void TestMqttSpool::readSpool()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<quint64>, waiting);
    QFETCH(int, damaged);
    const MqttSpoolContents contents = ReadMqttSpool(bytes);
    QList<quint64> ids;
    for (const auto &[id, payload] : contents.waiting)
        ids << id;
    QCOMPARE(ids, waiting);
    QCOMPARE(contents.damagedLines, damaged);
    if (!waiting.isEmpty() && waiting.first() == 1)
        QCOMPARE(contents.waiting.at(1), QByteArray("{\"slot\":1}"));
}

void TestMqttSpool::reopened_unacknowledgedInOrder_acknowledgedGone()
{
    QTemporaryDir dir;
    {
        MqttSpool spool(dir.path());
        QVERIFY(spool.open());
        for (const char *line : {"a", "b", "c", "d"})
            QVERIFY(spool.add(line));
        QVERIFY(spool.acknowledge(2));
        QVERIFY(spool.acknowledge(1));
    }
    MqttSpool spool(dir.path());
    QVERIFY(spool.open());
    QCOMPARE(spool.waiting().size(), size_t(2));
    QCOMPARE(spool.waiting().begin()->second, QByteArray("c"));
    const Result<quint64> next = spool.add("e");
    QVERIFY(next);
    QCOMPARE(*next, quint64(5));
    for (const quint64 id : {3, 4, 5})
        QVERIFY(spool.acknowledge(id));
    // Nothing waits: the file is emptied.
    QFile file(spool.path());
    QCOMPARE(file.size(), 0);
}

void TestMqttSpool::secondProgram_refusedWhileHeld()
{
    QTemporaryDir dir;
    MqttSpool first(dir.path());
    QVERIFY(first.open());
    MqttSpool second(dir.path());
    const Result<> refused = second.open();
    QVERIFY(!refused);
    QVERIFY2(FailureText(refused.failure()).contains("another program is using it"), qPrintable(FailureText(refused.failure())));
}

// The spool is written again as it opens; a disk that fills then leaves it
// as it was and says why, and every line goes out once there is room.
void TestMqttSpool::openOnFullDisk_refusedSpoolAsItWas_data()
{
    // The folder's lock file takes a page as it opens.
    AddRoomLeftRows(4096);
}

void TestMqttSpool::openOnFullDisk_refusedSpoolAsItWas()
{
    QFETCH(qint64, room);
    SmallTmpfs disk;
    if (!disk.mounted())
        QSKIP("no file system of its own can be mounted here (it takes root)");
    const QString folder = disk.filePath(QStringLiteral("mqtt"));
    QByteArray before;
    {
        MqttSpool spool(folder);
        QVERIFY(spool.open());
        for (int n = 0; n < 17; ++n)
            QVERIFY(spool.add("{\"slot\":" + QByteArray::number(n) + ",\"pad\":\"" + QByteArray(180, 'p') + "\"}"));
        QVERIFY(spool.acknowledge(1));
        before = FileBytes(spool.path());
    }
    disk.fill(room);
    {
        MqttSpool spool(folder);
        const Result<> opened = spool.open();
        QVERIFY(!opened);
        QCOMPARE(FailureText(opened.failure()),
                 "the MQTT spool cannot be written in " + QDir::toNativeSeparators(folder) + ": No space left on device");
        QCOMPARE(FileBytes(spool.path()), before);
    }
    disk.makeRoom();
    MqttSpool spool(folder);
    QVERIFY(spool.open());
    QCOMPARE(spool.waiting().size(), size_t(16));
    QVERIFY(spool.waiting().begin()->second.startsWith("{\"slot\":1,"));
}

QTEST_APPLESS_MAIN(TestMqttSpool)
#include "tst_mqtt_spool.moc"
