/*
 * Runs SidsSender against a SidsTestServer whose answers are scripted request by request, and
 * checks what reached the server, which signals came, the counts and the spool. Each test builds a
 * server, a SubmitSpool in a temporary folder and a sender. It then submits frames and waits on
 * drained, sendingHeld or sendingFailed, or polls failedTries. retryNow cuts a wait short, so long
 * waits are checked by their value instead of being waited out. The frames differ only in their
 * last bytes, so the order the server saw them in can be compared as hex.
 */
#include "sids_test_server.h"
#include "file_size_limit.h"
#include "small_tmpfs.h"

#include "sids_form.h"
#include "sids_sender.h"
#include "submit_spool.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The sender against an HTTP server in the test: in order, one at a time;
// a server that fails or says nothing is tried again, later and later (as
// much later as it asks); a refused frame is set aside once and the next one
// goes; a redirect or a wrong address or account holds every frame; a frame
// the server took but that cannot be written down is not sent again.
class TestSidsSender : public QObject
{
    Q_OBJECT

private slots:
    void created_fieldsAndHeaders();
    void failures_sameFrameAgain_inOrder_data();
    void failures_sameFrameAgain_inOrder();
    void refused_setAsideWithReason_saidOnce_nextSent();
    void retryWait_doublesUpToTheLimit();
    void retryWaits_ofTheDefaultTiming_doubleToFiveMinutes();
    void retryWait_setBackAfterASuccess();
    void retryAfter_honoured_data();
    void retryAfter_honoured();
    void noAnswer_saidAsATimeout();
    void refusals_onlyBadRequestAndUnprocessable_data();
    void refusals_onlyBadRequestAndUnprocessable();
    void redirect_frameKept_saysWhereTheServerPoints_data();
    void redirect_frameKept_saysWhereTheServerPoints();
    void redirect307or308_samePostFollowed_data();
    void redirect307or308_samePostFollowed();
    void redirectsInARow_fiveFollowed_sixthTriedAgain_data();
    void redirectsInARow_fiveFollowed_sixthTriedAgain();
    void settingFault_holdsEveryFrame_untilMended_data();
    void settingFault_holdsEveryFrame_untilMended();
    void takenButNotWrittenDown_notSentAgain_untilWritten();
    void submit_returnsBeforeTheServerAnswers();
    void leftInSpool_sentByTheNextSender();
};

namespace {
const StationIdentity Station{QStringLiteral("99999"), QStringLiteral("N0CALL"), 48.1, -11.5};
// The first retry waits 50 ms and doubles up to 400 ms, and an answer is awaited 1000 ms;
// retryWait_doublesUpToTheLimit and noAnswer_saidAsATimeout show which number is which.
const SidsSender::Timing Quick{50, 400, 1000};

// The same 16-byte head followed by 30 bytes of n, so frame(1) and frame(2) differ only in that
// tail.
QByteArray frame(int n)
{
    return QByteArray::fromHex("86A240404040E09C60868298986103F0") + QByteArray(30, char(n));
}
// Upper-case hex, the form in which server.frames() gives back what was posted.
QByteArray hexFrame(int n)
{
    return frame(n).toHex().toUpper();
}

// dir is declared first, so it exists before spool is built on its path and is removed only after
// spool is gone.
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
    // The body must be exactly what SidsFormBody makes from the same station, frame and time.
    QCOMPARE(request.body, SidsFormBody(Station, frame(1), 1687350896789));
    // The milliseconds 1687350896789 go out as an ISO time in UTC that keeps the .789.
    QCOMPARE(SidsTestServer::field(request.body, "timestamp"), QByteArray("2023-06-21T12:34:56.789Z"));
    // As these tests read it: {taken, waiting, set aside}.
    QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 0}));
    QCOMPARE(station.spool.waitingCount(), 0);
}

void TestSidsSender::failures_sameFrameAgain_inOrder_data()
{
    // Each row is an answer after which the frame waits and is never set aside.
    QTest::addColumn<SidsTestServer::Answer>("failure");
    QTest::addRow("500") << SidsTestServer::Answer::ServerError;
    QTest::addRow("503") << SidsTestServer::Answer::Unavailable;
    // Asked to slow down: the frame is not at fault.
    QTest::addRow("429") << SidsTestServer::Answer::TooManyRequests;
    QTest::addRow("connection closed") << SidsTestServer::Answer::Close;
    QTest::addRow("no answer until the time out") << SidsTestServer::Answer::Hang;
}

// Frame 1 fails twice; frames 2 and 3, spooled meanwhile, wait their turn.
void TestSidsSender::failures_sameFrameAgain_inOrder()
{
    QFETCH(SidsTestServer::Answer, failure);
    SidsTestServer server;
    QVERIFY(server.listen());
    // Only the first two requests fail; the next ones are taken, as the end of the test shows.
    server.answerWith({failure, failure});
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy failed(&sender, &SidsSender::sendingFailed);
    QSignalSpy resumed(&sender, &SidsSender::sendingResumed);
    QSignalSpy drained(&sender, &SidsSender::drained);
    sender.start();
    QVERIFY(sender.submit(frame(1), 1));
    // Waiting for the first request makes frames 2 and 3 arrive while frame 1 is in flight, so
    // they have to queue behind it.
    QVERIFY(server.waitForRequests(1));
    QVERIFY(sender.submit(frame(2), 2));
    QVERIFY(sender.submit(frame(3), 3));
    // Nothing is taken yet, so all three frames count as waiting.
    QCOMPARE(sender.counts(), (SubmitCounts{0, 3, 0}));
    QVERIFY(drained.wait(10000));

    // Frame 1 is posted three times (two failures, then taken), and only after that do 2 and 3 go.
    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1), hexFrame(1), hexFrame(1), hexFrame(2), hexFrame(3)}));
    // The outage is said once however many tries it takes, and its end is said once.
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
    // The newline in this body comes out as a single space in the message and in the set-aside
    // list below.
    server.setRefusal("{\"frame\":\n[\"not valid\"]}");
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy setAside(&sender, &SidsSender::frameSetAside);
    QSignalSpy failed(&sender, &SidsSender::sendingFailed);
    QSignalSpy drained(&sender, &SidsSender::drained);
    // Frames submitted before start wait in the spool and go once the sender starts.
    QVERIFY(sender.submit(frame(1), 1498046400000));
    QVERIFY(sender.submit(frame(2), 1498046401000));
    sender.start();
    QVERIFY(drained.wait());

    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1), hexFrame(2)}));
    QCOMPARE(setAside.size(), 1);
    const QString message = setAside.first().first().toString();
    // The message names the frame by its time, 1498046400000 ms as ISO UTC, and gives the status
    // and the server's reason.
    QVERIFY2(message.contains("2017-06-21T12:00:00.000Z") && message.contains("HTTP 400 Bad Request: {\"frame\": [\"not valid\"]}"),
             qPrintable(message));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 1}));
    QFile list(station.spool.setAsidePath());
    QVERIFY(list.open(QIODevice::ReadOnly));
    // One line per refused frame: its time, its hex, the reason, then a newline.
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
    // Each wait is read just after the nth failure, before the next try.
    for (int tries = 1; tries <= 5; ++tries) {
        QVERIFY(QTest::qWaitFor([&] { return sender.failedTries() == tries; }, 5000));
        waits << sender.retryDelayMs();
    }
    // 50 doubles at each failure and stops at the 400 of Quick.
    QCOMPARE(waits, (QList<int>{50, 100, 200, 400, 400}));
    // Five failures in a row still leave the frame waiting; none is set aside.
    QCOMPARE(sender.counts(), (SubmitCounts{0, 1, 0}));
}

// The timing a station runs with, driven try by try instead of waited out.
void TestSidsSender::retryWaits_ofTheDefaultTiming_doubleToFiveMinutes()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::ServerError);
    SpoolFolder station;
    QVERIFY(station.spool.open());
    // No Timing given, so the one a station runs with.
    SidsSender sender(station.spool, Station, QUrl(server.url()));
    QVERIFY(sender.submit(frame(1), 1));
    sender.start();
    QList<int> waits;
    for (int tries = 1; tries <= 12; ++tries) {
        QVERIFY(QTest::qWaitFor([&] { return sender.failedTries() == tries; }, 5000));
        waits << sender.retryDelayMs();
        // Sends at once instead of waiting, so twelve tries take no minutes.
        sender.retryNow();
    }
    // 256000 doubled would be 512000, so the wait stops at 300000 from then on.
    QCOMPARE(waits, (QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 300000, 300000, 300000}));
    QCOMPARE(server.requests().size(), 12);
}

// After an outage, the next failure is tried again after the first wait,
// not after the outage's longest.
void TestSidsSender::retryWait_setBackAfterASuccess()
{
    using A = SidsTestServer::Answer;
    SidsTestServer server;
    QVERIFY(server.listen());
    // The scripted answers come first; once they are used up, every answer is ServerError.
    server.answerWith({A::ServerError, A::ServerError, A::ServerError, A::ServerError, A::Created});
    server.answerAlways(A::ServerError);
    SpoolFolder station;
    QVERIFY(station.spool.open());
    // Four failures take the wait through 1000, 2000, 4000 and 8000 before frame 1 is taken on its
    // fifth try.
    SidsSender sender(station.spool, Station, QUrl(server.url()), SidsSender::Timing{1000, 60000, 5000});
    QVERIFY(sender.submit(frame(1), 1));
    QVERIFY(sender.submit(frame(2), 2));
    sender.start();
    for (int tries = 1; tries <= 4; ++tries) {
        QVERIFY(QTest::qWaitFor([&] { return sender.failedTries() == tries; }, 5000));
        sender.retryNow();
    }
    // Frame 1 taken, frame 2 fails once.
    QVERIFY(QTest::qWaitFor([&] { return sender.counts().sent == 1 && sender.failedTries() == 1; }, 5000));
    QCOMPARE(sender.retryDelayMs(), 1000);
}

void TestSidsSender::retryAfter_honoured_data()
{
    QTest::addColumn<SidsTestServer::Answer>("answer");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<int>("leastMs");
    QTest::addColumn<int>("mostMs");
    // A date is read to the second, which may just have turned.
    const QByteArray inNinetySeconds =
        QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(90), u"ddd, dd MMM yyyy HH:mm:ss 'GMT'").toLatin1();
    QTest::addRow("429, seconds") << SidsTestServer::Answer::TooManyRequests << QByteArray("120") << 120000 << 120000;
    QTest::addRow("503, an HTTP date") << SidsTestServer::Answer::Unavailable << inNinetySeconds << 85000 << 91000;
    // A wait shorter than the sender's own first wait gives that first wait, 50 ms.
    QTest::addRow("429, shorter than our own wait") << SidsTestServer::Answer::TooManyRequests << QByteArray("0") << 50 << 50;
    // A day is cut to 3600000 ms, an hour, even though Quick's own longest wait is 400 ms.
    QTest::addRow("429, beyond the longest") << SidsTestServer::Answer::TooManyRequests << QByteArray("86400")
                                             << 3600000 << 3600000;
    // Neither a number nor a date, so the header is ignored and the sender's own wait is used.
    QTest::addRow("503, no date") << SidsTestServer::Answer::Unavailable << QByteArray("soon") << 50 << 50;
}

void TestSidsSender::retryAfter_honoured()
{
    QFETCH(SidsTestServer::Answer, answer);
    QFETCH(QByteArray, retryAfter);
    QFETCH(int, leastMs);
    QFETCH(int, mostMs);
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({answer});
    server.setRetryAfter(retryAfter);
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QVERIFY(sender.submit(frame(1), 1));
    sender.start();
    QVERIFY(QTest::qWaitFor([&] { return sender.failedTries() == 1; }, 5000));
    QVERIFY2(sender.retryDelayMs() >= leastMs && sender.retryDelayMs() <= mostMs, qPrintable(QString::number(sender.retryDelayMs())));
    QCOMPARE(sender.counts(), (SubmitCounts{0, 1, 0}));
    QSignalSpy drained(&sender, &SidsSender::drained);
    // retryNow ends even a wait the server asked for, so the test need not sit it out.
    sender.retryNow();
    QVERIFY(drained.wait());
    // The failed post and the one that was taken.
    QCOMPARE(server.requests().size(), 2);
}

void TestSidsSender::noAnswer_saidAsATimeout()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::Hang);
    SpoolFolder station;
    QVERIFY(station.spool.open());
    // Waits of a minute keep a second try out of the way; 300 ms without an answer is given in the
    // message as 0.3 s.
    SidsSender sender(station.spool, Station, QUrl(server.url()), SidsSender::Timing{60000, 60000, 300});
    QSignalSpy failed(&sender, &SidsSender::sendingFailed);
    QVERIFY(sender.submit(frame(1), 1));
    sender.start();
    QVERIFY(failed.wait());
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains("(no answer within 0.3 s)"), qPrintable(message));
}

void TestSidsSender::refusals_onlyBadRequestAndUnprocessable_data()
{
    QTest::addColumn<SidsTestServer::Answer>("refusal");
    QTest::addColumn<QString>("reason");
    // With no body, the reason ends at the status text; with one, as for 422, the body follows a
    // colon.
    QTest::addRow("400") << SidsTestServer::Answer::BadRequest << "HTTP 400 Bad Request";
    QTest::addRow("422") << SidsTestServer::Answer::Unprocessable << "HTTP 422 Unprocessable Entity: {\"frame\":[\"too short\"]}";
}

void TestSidsSender::refusals_onlyBadRequestAndUnprocessable()
{
    QFETCH(SidsTestServer::Answer, refusal);
    QFETCH(QString, reason);
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({refusal});
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy setAside(&sender, &SidsSender::frameSetAside);
    QSignalSpy drained(&sender, &SidsSender::drained);
    // Several frames, each with its time, submitted in one call.
    QVERIFY(sender.submit({{frame(1), 1}, {frame(2), 2}}));
    sender.start();
    QVERIFY(drained.wait());
    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1), hexFrame(2)}));
    QCOMPARE(setAside.size(), 1);
    QVERIFY2(setAside.first().first().toString().contains(reason), qPrintable(setAside.first().first().toString()));
    QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 1}));
}

void TestSidsSender::redirect_frameKept_saysWhereTheServerPoints_data()
{
    QTest::addColumn<SidsTestServer::Answer>("redirect");
    QTest::addColumn<QByteArray>("location");
    // The lowest status that is no longer a success.
    QTest::addRow("300, a path") << SidsTestServer::Answer::MultipleChoices << QByteArray("/api/telemetry/");
    QTest::addRow("301, a path") << SidsTestServer::Answer::Moved << QByteArray("/api/telemetry/");
    // A whole URL is given back as it stands; a path is joined to the server's address by urlOf,
    // as below.
    QTest::addRow("302, a whole URL") << SidsTestServer::Answer::Found << QByteArray("https://db.example.org/api/telemetry/");
    QTest::addRow("303, a path") << SidsTestServer::Answer::SeeOther << QByteArray("/done/");
}

// A POST answered by 300, 301, 302 or 303 would be a GET if followed, filing
// nothing: the frame stays first in the queue, nothing else is sent, and the
// user is told the address to set.
void TestSidsSender::redirect_frameKept_saysWhereTheServerPoints()
{
    QFETCH(SidsTestServer::Answer, redirect);
    QFETCH(QByteArray, location);
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(redirect);
    server.setRedirectTarget(location);
    SpoolFolder station;
    QVERIFY(station.spool.open());
    // The address without its trailing slash, as a user types it.
    SidsSender sender(station.spool, Station, QUrl(server.url().chopped(1)), Quick);
    QSignalSpy held(&sender, &SidsSender::sendingHeld);
    QVERIFY(sender.submit({{frame(1), 1}, {frame(2), 2}}));
    sender.start();
    QVERIFY(held.wait());
    const QString target = location.startsWith('/') ? server.urlOf(QString::fromLatin1(location)) : QString::fromLatin1(location);
    QCOMPARE(held.first().first().toString(), QStringLiteral("the server moved to %1: set --submit-url to it").arg(target));
    QVERIFY(sender.isHeld());
    // Neither frame is taken or set aside: both still wait.
    QCOMPARE(sender.counts(), (SubmitCounts{0, 2, 0}));
    // No request was turned into a GET.
    for (const SidsTestServer::Request &request : server.requests())
        QCOMPARE(request.method(), QByteArray("POST"));
    // Frame 2 never went while frame 1 was held.
    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1)}));
    // Nothing was set aside, so the list file was never made.
    QVERIFY(!QFile::exists(station.spool.setAsidePath()));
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
    // An answer is awaited a whole minute, so the hung first request is still in flight through
    // all the submits below.
    SidsSender sender(station.spool, Station, QUrl(server.url()), SidsSender::Timing{1000, 1000, 60000});
    sender.start();
    QVERIFY(sender.submit(frame(1), 1));
    QVERIFY(server.waitForRequests(1));
    for (int n = 2; n <= 100; ++n)
        QVERIFY(sender.submit(frame(n), n));
    // Had a submit waited for the answer, the first request would have timed
    // out and failed by now.
    QCOMPARE(sender.failedTries(), 0);
    // The first request is still outstanding.
    QVERIFY(sender.isBusy());
    QCOMPARE(sender.counts(), (SubmitCounts{0, 100, 0}));
    // One request only: frames 2 to 100 queue behind frame 1.
    QCOMPARE(server.requests().size(), 1);
}

void TestSidsSender::leftInSpool_sentByTheNextSender()
{
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerAlways(SidsTestServer::Answer::ServerError);
    // The folder outlives both spools, so the second spool opens what the first one left.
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
    // From here on every post is taken.
    server.answerAlways(SidsTestServer::Answer::Created);
    SubmitSpool spool(dir.path());
    QVERIFY(spool.open());
    SidsSender sender(spool, Station, QUrl(server.url()), Quick);
    QSignalSpy drained(&sender, &SidsSender::drained);
    sender.start();
    QVERIFY(drained.wait());
    const QByteArrayList frames = server.frames();
    // Frame 1 may already have gone to the first sender, so only the last two posts are compared;
    // frame 2 never got that far, so it went exactly once.
    QCOMPARE(frames.mid(frames.size() - 2), (QByteArrayList{hexFrame(1), hexFrame(2)}));
    QCOMPARE(frames.count(hexFrame(2)), 1);
}

void TestSidsSender::redirect307or308_samePostFollowed_data()
{
    QTest::addColumn<SidsTestServer::Answer>("redirect");
    QTest::addRow("307") << SidsTestServer::Answer::TemporaryRedirect;
    QTest::addRow("308") << SidsTestServer::Answer::PermanentRedirect;
}

void TestSidsSender::redirect307or308_samePostFollowed()
{
    QFETCH(SidsTestServer::Answer, redirect);
    SidsTestServer server;
    QVERIFY(server.listen());
    // One redirect, then the post is taken.
    server.answerWith({redirect});
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy drained(&sender, &SidsSender::drained);
    QVERIFY(sender.submit(frame(1), 1));
    sender.start();
    QVERIFY(drained.wait());
    QCOMPARE(server.requests().size(), 2);
    const SidsTestServer::Request &again = server.requests().at(1);
    // The redirect was followed to the moved path, with the same method and the same body.
    QCOMPARE(again.requestLine, QByteArray("POST /api/telemetry/moved/ HTTP/1.1"));
    QCOMPARE(again.body, server.requests().at(0).body);
    QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 0}));
}

void TestSidsSender::redirectsInARow_fiveFollowed_sixthTriedAgain_data()
{
    QTest::addColumn<int>("redirects");
    QTest::addRow("five") << 5;
    QTest::addRow("six") << 6;
}

// A frame may be sent on five times in a row and then be taken at once;
// the sixth redirect in a row is a failure: said, and the frame is tried
// again from the address set, later.
void TestSidsSender::redirectsInARow_fiveFollowed_sixthTriedAgain()
{
    QFETCH(int, redirects);
    SidsTestServer server;
    QVERIFY(server.listen());
    // A list of n TemporaryRedirect answers.
    server.answerWith(QList<SidsTestServer::Answer>(redirects, SidsTestServer::Answer::TemporaryRedirect));
    SpoolFolder station;
    QVERIFY(station.spool.open());
    SidsSender sender(station.spool, Station, QUrl(server.url()), Quick);
    QSignalSpy failed(&sender, &SidsSender::sendingFailed);
    QSignalSpy drained(&sender, &SidsSender::drained);
    QVERIFY(sender.submit(frame(1), 1));
    sender.start();
    QVERIFY(drained.wait());
    QCOMPARE(sender.counts(), (SubmitCounts{1, 0, 0}));
    // n+1 posts either way: five redirects are followed and the sixth post is taken; or the sixth
    // redirect fails the try and the next try from the first address is taken.
    QCOMPARE(server.frames(), QByteArrayList(redirects + 1, hexFrame(1)));
    QStringList paths;
    for (const SidsTestServer::Request &request : server.requests())
        paths << QString::fromLatin1(request.path());
    const QString first = QStringLiteral("/api/telemetry/");
    const QString moved = QStringLiteral("/api/telemetry/moved/");
    if (redirects == 5) {
        QCOMPARE(paths, QStringList{first} + QStringList(5, moved));
        QCOMPARE(failed.size(), 0);
    } else {
        QCOMPARE(paths, QStringList{first} + QStringList(5, moved) + QStringList{first});
        QCOMPARE(failed.size(), 1);
        // The message counts the five redirects followed and names where the last one pointed.
        QVERIFY2(failed.first().first().toString().contains(
                     QStringLiteral("5 redirects in a row, the last to %1").arg(server.urlOf(moved))),
                 qPrintable(failed.first().first().toString()));
    }
}

void TestSidsSender::settingFault_holdsEveryFrame_untilMended_data()
{
    QTest::addColumn<SidsTestServer::Answer>("answer");
    QTest::addColumn<QString>("said");
    // 401 and 403 point at the call sign and the account as well as the address; 404, 405 and 410
    // at the address only.
    QTest::addRow("401") << SidsTestServer::Answer::Unauthorized << "(HTTP 401 Unauthorized: {\"detail\":\"Authentication credentials were not provided.\"}): check the call sign, the account and --submit-url";
    QTest::addRow("403") << SidsTestServer::Answer::Forbidden << "(HTTP 403 Forbidden: {\"detail\":\"You do not have permission.\"}): check the call sign, the account and --submit-url";
    QTest::addRow("404") << SidsTestServer::Answer::NotFound << "is no telemetry server (HTTP 404 Not Found: Not Found): check --submit-url";
    QTest::addRow("405") << SidsTestServer::Answer::NotAllowed << "takes no frames (HTTP 405 Method Not Allowed): check --submit-url";
    QTest::addRow("410") << SidsTestServer::Answer::Gone << "is no telemetry server (HTTP 410 Gone): check --submit-url";
}

// The address or the account is wrong, not the frame: nothing is set aside,
// nothing behind it is sent, and once the server takes frames again they all go.
void TestSidsSender::settingFault_holdsEveryFrame_untilMended()
{
    QFETCH(SidsTestServer::Answer, answer);
    QFETCH(QString, said);
    SidsTestServer server;
    QVERIFY(server.listen());
    server.answerWith({answer});
    SpoolFolder station;
    QVERIFY(station.spool.open());
    // The first wait is 50 ms and the longest 60000, so the check below tells which one a held
    // sender uses.
    SidsSender sender(station.spool, Station, QUrl(server.url()), SidsSender::Timing{50, 60000, 5000});
    QSignalSpy held(&sender, &SidsSender::sendingHeld);
    QSignalSpy setAside(&sender, &SidsSender::frameSetAside);
    QSignalSpy drained(&sender, &SidsSender::drained);
    QVERIFY(sender.submit({{frame(1), 1}, {frame(2), 2}, {frame(3), 3}}));
    sender.start();
    QVERIFY(held.wait());
    QVERIFY2(held.first().first().toString().contains(said), qPrintable(held.first().first().toString()));
    QVERIFY(held.first().first().toString().endsWith("every frame is kept"));
    QVERIFY(sender.isHeld());
    // A held sender waits the longest wait, not the first.
    QCOMPARE(sender.retryDelayMs(), 60000);
    QCOMPARE(sender.counts(), (SubmitCounts{0, 3, 0}));
    // One request: nothing behind frame 1 went while held.
    QCOMPARE(server.requests().size(), 1);

    // The scripted answer is used up, so from now on the server takes frames.
    sender.retryNow();
    QVERIFY(drained.wait());
    // Frame 1 twice, the held post then the taken one, and only then frames 2 and 3.
    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1), hexFrame(1), hexFrame(2), hexFrame(3)}));
    QCOMPARE(setAside.size(), 0);
    QCOMPARE(held.size(), 1);
    QCOMPARE(sender.counts(), (SubmitCounts{3, 0, 0}));
}

// The server took frame 1, but the disk under the spool is full: frame 1 is
// not posted again however often the sender tries, nothing behind it goes,
// and the system's own reason is said once. With room again, the answer is
// written down and frame 2 goes.
void TestSidsSender::takenButNotWrittenDown_notSentAgain_untilWritten()
{
#ifdef Q_OS_UNIX
    // A full small file system where root may mount one; else a file size
    // limit, which the kernel enforces with a reason of its own.
    SmallTmpfs disk;
    QTemporaryDir plain;
    // The plain folder is used only when no small disk could be mounted.
    const QString folder = disk.mounted() ? disk.filePath(QStringLiteral("submit")) : plain.path();
    // The message must end with the system's own error text, which differs between a full disk and
    // a file size limit.
    const QString reason = disk.mounted() ? QStringLiteral(": No space left on device") : QStringLiteral(": File too large");
    SidsTestServer server;
    QVERIFY(server.listen());
    SubmitSpool spool(folder);
    QVERIFY(spool.open());
    SidsSender sender(spool, Station, QUrl(server.url()), Quick);
    QSignalSpy spoolFailed(&sender, &SidsSender::spoolFailed);
    QSignalSpy resumed(&sender, &SidsSender::spoolResumed);
    QSignalSpy drained(&sender, &SidsSender::drained);
    QVERIFY(sender.submit({{frame(1), 1}, {frame(2), 2}}));
    {
        // Made only when no disk was mounted, and it ends with this block, before the last
        // retryNow.
        std::optional<FileSizeLimit> limit;
        if (disk.mounted())
            disk.fill();
        else
            limit.emplace(1);
        sender.start();
        QVERIFY(spoolFailed.wait());
        QVERIFY2(spoolFailed.first().first().toString().endsWith(reason), qPrintable(spoolFailed.first().first().toString()));
        for (int tries = 0; tries < 3; ++tries) {
            // A retry is scheduled once the wait is above zero; retryNow then starts it at once.
            QVERIFY(QTest::qWaitFor([&] { return sender.retryDelayMs() > 0; }, 5000));
            sender.retryNow();
        }
        // However often the sender tries, frame 1 is posted once and frame 2 not at all.
        QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1)}));
        // The spool's failure is said once, not at every try.
        QCOMPARE(spoolFailed.size(), 1);
        // Frame 1 is not counted as taken until its answer is written down.
        QCOMPARE(sender.counts(), (SubmitCounts{0, 2, 0}));
        disk.makeRoom();
    }
    sender.retryNow();
    QVERIFY(drained.wait());
    QCOMPARE(server.frames(), (QByteArrayList{hexFrame(1), hexFrame(2)}));
    // The spool's recovery is said once.
    QCOMPARE(resumed.size(), 1);
    QCOMPARE(sender.counts(), (SubmitCounts{2, 0, 0}));
#else
    QSKIP("no full disk to be had here");
#endif
}

// A test with no GUI; QSignalSpy::wait and QTest::qWaitFor spin the event loop that the sockets
// use.
QTEST_GUILESS_MAIN(TestSidsSender)
#include "tst_sids_sender.moc"
