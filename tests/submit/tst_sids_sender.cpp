#include "sids_test_server.h"

#include "sids_form.h"
#include "sids_sender.h"
#include "submit_spool.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The sender against an HTTP server in the test: in order, one at a time;
// a server that fails or says nothing is tried again, later and later; a
// refused frame is set aside once and the next one goes.
class TestSidsSender : public QObject
{
    Q_OBJECT

private slots:
    void created_fieldsAndHeaders();
    void failures_sameFrameAgain_inOrder_data();
    void failures_sameFrameAgain_inOrder();
    void refused_setAsideWithReason_saidOnce_nextSent();
    void retryWait_doublesUpToTheLimit();
    void submit_returnsBeforeTheServerAnswers();
    void leftInSpool_sentByTheNextSender();
};

namespace {
const StationIdentity Station{QStringLiteral("99999"), QStringLiteral("N0CALL"), 48.1, -11.5};
const SidsSender::Timing Quick{50, 400, 1000};

QByteArray frame(int n)
{
    return QByteArray::fromHex("86A240404040E09C60868298986103F0") + QByteArray(30, char(n));
}
QByteArray hexFrame(int n)
{
    return frame(n).toHex().toUpper();
}

struct SpoolFolder
{
    QTemporaryDir dir;
    SubmitSpool spool{dir.path()};
};
}

void TestSidsSender::created_fieldsAndHeaders()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy drained(&sender, &SidsSender::drained);
    sender.start();
    QVERIFY(sender.submit(frame(1), 1687350896789));
    QVERIFY(drained.wait());

    QCOMPARE(server.requests().size(), 1);
    const SidsTestServer::Request &request = server.requests().first();
    QCOMPARE(request.requestLine, QByteArray("POST /api/telemetry/ HTTP/1.1"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, SidsFormBody(Station, frame(1), 1687350896789));
    QCOMPARE(SidsTestServer::field(request.body, "timestamp"), QByteArray("2023-06-21T12:34:56.789Z"));
    QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 0}));
    QCOMPARE(station.spool.waitingCount(), 0);
}

void TestSidsSender::failures_sameFrameAgain_inOrder_data()
{
    QTest::addColumn<SidsTestServer::Answer>("failure");
    QTest::addRow("500") << SidsTestServer::Answer::ServerError;
    QTest::addRow("connection closed") << SidsTestServer::Answer::Close;
    QTest::addRow("no answer until the time out") << SidsTestServer::Answer::Hang;
}

// Frame 1 fails twice; frames 2 and 3, spooled meanwhile, wait their turn.
void TestSidsSender::failures_sameFrameAgain_inOrder()
{
    QFETCH(SidsTestServer::Answer, failure);
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({failure, failure});
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy failed(&sender, &SidsSender::sendingFailed);
    QSignalSpy resumed(&sender, &SidsSender::sendingResumed);
    QSignalSpy drained(&sender, &SidsSender::drained);
    sender.start();
    QVERIFY(sender.submit(frame(1), 1));
    QVERIFY(server.waitForRequests(1));
    QVERIFY(sender.submit(frame(2), 2));
    QVERIFY(sender.submit(frame(3), 3));
    QCOMPARE(sender.counts(), (SubmitCounts{0, 3, 0}));
    QVERIFY(drained.wait(10000));

    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1), hexFrame(1), hexFrame(1), hexFrame(2), hexFrame(3)}));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(resumed.size(), 1);
    QVERIFY2(failed.first().first().toString().contains(server.url()), qPrintable(failed.first().first().toString()));
    QCOMPARE(sender.counts(), (SubmitCounts{3, 0, 0}));
}

void TestSidsSender::refused_setAsideWithReason_saidOnce_nextSent()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({SidsTestServer::Answer::BadRequest});
    server.setRefusal("{\"frame\":\n[\"not valid\"]}");
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy setAside(&sender, &SidsSender::frameSetAside);
    QSignalSpy failed(&sender, &SidsSender::sendingFailed);
    QSignalSpy drained(&sender, &SidsSender::drained);
    QVERIFY(sender.submit(frame(1), 1498046400000));
    QVERIFY(sender.submit(frame(2), 1498046401000));
    sender.start();
    QVERIFY(drained.wait());

    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1), hexFrame(2)}));
    QCOMPARE(setAside.size(), 1);
    const QString message = setAside.first().first().toString();
    QVERIFY2(message.contains("2017-06-21T12:00:00.000Z") && message.contains("HTTP 400 Bad Request: {\"frame\": [\"not valid\"]}"),
             qPrintable(message));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 1}));
    QFile list(station.spool.setAsidePath());
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), "2017-06-21T12:00:00.000Z " + hexFrame(1) + " HTTP 400 Bad Request: {\"frame\": [\"not valid\"]}\n");
}

void TestSidsSender::retryWait_doublesUpToTheLimit()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::ServerError);
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QVERIFY(sender.submit(frame(1), 1));
    sender.start();
    QList<int> waits;
    for (int tries = 1; tries <= 5; ++tries) {
        QVERIFY(QTest::qWaitFor([&] { return sender.failedTries() == tries; }, 5000));
        waits << sender.retryDelayMs();
    }
    QCOMPARE(waits, (QList<int>{50, 100, 200, 400, 400}));
    QCOMPARE(sender.counts(), (SubmitCounts{0, 1, 0}));
}

// A server that never answers holds nothing up: frames keep going into the
// spool at once.
void TestSidsSender::submit_returnsBeforeTheServerAnswers()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::Hang);
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), SidsSender::Timing{1000, 1000, 60000});
    sender.start();
    QVERIFY(sender.submit(frame(1), 1));
    QVERIFY(server.waitForRequests(1));
    for (int n = 2; n <= 100; ++n)
        QVERIFY(sender.submit(frame(n), n));
    // Had a submit waited for the answer, the first request would have timed
    // out and failed by now.
    QCOMPARE(sender.failedTries(), 0);
    QVERIFY(sender.isBusy());
    QCOMPARE(sender.counts(), (SubmitCounts{0, 100, 0}));
    QCOMPARE(server.requests().size(), 1);
}

void TestSidsSender::leftInSpool_sentByTheNextSender()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::ServerError);
    QTemporaryDir dir;
    {
        SubmitSpool spool(dir.path());
        QVERIFY(spool.open());
        SidsSender sender(spool, Station, QUrl(server.url()), Quick);
        sender.start();
        QVERIFY(sender.submit(frame(1), 1));
        QVERIFY(sender.submit(frame(2), 2));
        QVERIFY(server.waitForRequests(1));
    }
    server.answerAlways(SidsTestServer::Answer::Created);
    SubmitSpool spool(dir.path());
    QVERIFY(spool.open());
    SidsSender sender(spool, Station, QUrl(server.url()), Quick);
    QSignalSpy drained(&sender, &SidsSender::drained);
    sender.start();
    QVERIFY(drained.wait());
    const QByteArrayList frames = server.frames();
    QCOMPARE(frames.mid(frames.size() - 2), (QByteArrayList{hexFrame(1), hexFrame(2)}));
    QCOMPARE(frames.count(hexFrame(2)), 1);
}

QTEST_GUILESS_MAIN(TestSidsSender)
#include "tst_sids_sender.moc"
