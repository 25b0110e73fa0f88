#include "live_decoder.h"
#include "live_submission.h"
#include "ledger_format.h"

#include "session/decode_session.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "file_size_limit.h"
#include "sids_test_server.h"
#include "test_files.h"

// Live beacons on their way to the server: what the submission says about
// its spool is one fact, whichever of its writes fails.
class TestLiveSubmission : public QObject
{
    Q_OBJECT

private slots:
    void answerNotWrittenDown_failingWhileFramesStillGoIn_healedOnce();
};

namespace {
const StationIdentity Station{QStringLiteral("99999"), QStringLiteral("N0CALL"), 48.1, -11.5};
const qint64 Received = 1498046400000;   // 2017-06-21 12:00:00 UTC

// As the decoder announces it: the KISS command byte first.
QByteArray announced(int n)
{
    return QByteArray(1, '\0') + QByteArray::fromHex("86A240404040E09C60868298986103F0") + QByteArray(30, char(n));
}

qsizetype saidCount(const QSignalSpy &said, const QString &text)
{
    qsizetype count = 0;
    for (const QList<QVariant> &arguments : said)
        count += arguments.first().toString() == text ? 1 : 0;
    return count;
}
}

// The server takes frame 1 but the ledger cannot take its line (past the
// size the disk allows), while frame 2 still goes into the small spool: the
// spool reads failing until the answer is written down, and its healing is
// said once, then.
void TestLiveSubmission::answerNotWrittenDown_failingWhileFramesStillGoIn_healedOnce()
{
#ifdef Q_OS_UNIX
    SidsTestServer server;
    QVERIFY(server.listen());
    QTemporaryDir dir;
    QByteArray ledger;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int n = 0; n < 40; ++n)
        ledger += LedgerLine(LedgerEntry{now, Received - 1000 - n, QByteArray(60, char(n))});
    WriteFile(dir.filePath(QStringLiteral("ledger.txt")), ledger);
    LiveSubmission submission(SubmitSetup{Station, QUrl(server.url())}, dir.path(), 0);
    QVERIFY(submission.open());
    DecodeSession session;
    LiveDecoder decoder(session, nullptr);
    QSignalSpy said(&submission, &LiveSubmission::said);
    submission.attach(decoder);
    const QString healed = QStringLiteral("the submission spool is written again");
    {
        const FileSizeLimit fullDisk(2000);
        QVERIFY(fullDisk.active());
        submission.beaconReceived(1, announced(1), Received + 1);
        QVERIFY(server.waitForRequests(1));
        QVERIFY(QTest::qWaitFor([&] { return !submission.failureText().isEmpty(); }, 5000));
        submission.beaconReceived(2, announced(2), Received + 2);
        QVERIFY(QTest::qWaitFor([&] { return submission.counts().waiting == 2; }, 5000));
        QVERIFY2(submission.failureText().endsWith(QLatin1String(": File too large")),
                 qPrintable(submission.failureText()));
        QCOMPARE(saidCount(said, healed), 0);
    }
    QVERIFY(QTest::qWaitFor([&] { return submission.counts().sent == 2; }, 10000));
    QCOMPARE(submission.failureText(), QString());
    QCOMPARE(saidCount(said, healed), 1);
    QCOMPARE(server.requests().size(), 2);
#else
    QSKIP("no file size limit here");
#endif
}

QTEST_GUILESS_MAIN(TestLiveSubmission)
#include "tst_live_submission.moc"
