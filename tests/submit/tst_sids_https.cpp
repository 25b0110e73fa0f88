#include "sids_test_server.h"

#include "sids_sender.h"
#include "submit_spool.h"
#include "test_files.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The sender against an https server on loopback whose certificate this
// test made: one nobody vouches for gets no frame, and says why; the same
// server, once the test trusts its certificate, gets it. The second case
// shows that the first failed on the certificate, not on a broken server.
class TestSidsHttps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void selfSignedServer_frameOnlyWhenTrusted_data();
    void selfSignedServer_frameOnlyWhenTrusted();

private:
    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

namespace {
const StationIdentity Station{QStringLiteral("99999"), QStringLiteral("N0CALL"), 48.1, -11.5};
const SidsSender::Timing Quick{50, 400, 5000};

// The default configuration of the process, as it was before the test.
struct DefaultSslConfiguration
{
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    ~DefaultSslConfiguration() { QSslConfiguration::setDefaultConfiguration(saved); }
};
}

// A certificate for 127.0.0.1, made now by openssl, so no key is kept in
// the sources.
void TestSidsHttps::initTestCase()
{
    if (!QSslSocket::supportsSsl())
        QSKIP(qPrintable(QStringLiteral("Qt has no TLS backend here (available: %1); https cannot be tested")
                             .arg(QSslSocket::availableBackends().join(QStringLiteral(", ")))));
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("openssl is not installed (scripts/install-deps.sh installs it)");
    QVERIFY(m_dir.isValid());
    const QString keyPath = m_dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = m_dir.filePath(QStringLiteral("certificate.pem"));
    QProcess process;
    process.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                            "-keyout", keyPath, "-out", certificatePath, "-days", "2", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1"});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    m_certificate = QSslCertificate(FileBytes(certificatePath));
    m_key = QSslKey(FileBytes(keyPath), QSsl::Ec);
    QVERIFY(!m_certificate.isNull());
    QVERIFY(!m_key.isNull());
}

void TestSidsHttps::selfSignedServer_frameOnlyWhenTrusted_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addRow("nobody vouches for it") << false;
    QTest::addRow("the test trusts it") << true;
}

void TestSidsHttps::selfSignedServer_frameOnlyWhenTrusted()
{
    QFETCH(bool, trusted);
    DefaultSslConfiguration restored;
    if (trusted) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(m_certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    SidsTestServer server;
    server.useTls(m_certificate, m_key);
    QVERIFY(server.listen());
    QVERIFY(server.url().startsWith(QLatin1String("https://127.0.0.1:")));
    QTemporaryDir spoolDir;
    SubmitSpool spool(spoolDir.path());
    QVERIFY(spool.open());
    SidsSender sender(spool, Station, QUrl(server.url()), Quick);
    QSignalSpy failed(&sender, &SidsSender::sendingFailed);
    QSignalSpy drained(&sender, &SidsSender::drained);
    sender.start();
    const QByteArray frame = QByteArray::fromHex("86A240404040E09C60868298986103F0") + QByteArray(30, '\x11');
    QVERIFY(sender.submit(frame, 1687350896789));

    if (trusted) {
        QVERIFY(drained.wait(30000));
        QCOMPARE(server.frames(), QByteArrayList{frame.toHex().toUpper()});
        QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 0}));
        QCOMPARE(failed.size(), 0);
        return;
    }
    // Tried again and again, refused each time before a byte of the form left.
    QVERIFY(QTest::qWaitFor([&] { return sender.failedTries() >= 3; }, 30000));
    QCOMPARE(failed.size(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(QLatin1String("certificate"), Qt::CaseInsensitive), qPrintable(message));
    QVERIFY2(message.startsWith(QLatin1String("submitting to https://127.0.0.1:")), qPrintable(message));
    QCOMPARE(server.requests().size(), 0);
    QVERIFY(!server.handshakeErrors().isEmpty());
    QCOMPARE(sender.counts(), (SubmitCounts{0, 1, 0}));
    QCOMPARE(spool.waitingCount(), 1);
    QCOMPARE(spool.oldest()->frame, frame);
}

QTEST_GUILESS_MAIN(TestSidsHttps)
#include "tst_sids_https.moc"
