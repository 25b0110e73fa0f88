#include "kiss_bytes.h"
#include "sids_test_server.h"

#include "quendar_version.h"
#include "sids_form.h"
#include "station_identity.h"

#include <QFile>
#include <QTest>

// What is sent for a frame, with no network: the station, the form's fields
// and their encoding, against a request gr-satellites' own submitter sent.
class TestSidsForm : public QObject
{
    Q_OBJECT

private slots:
    void formBody_byteForByte();
    void timestamp_alwaysWithMilliseconds_data();
    void timestamp_alwaysWithMilliseconds();
    void coordinates_absoluteValueAndHemisphere_data();
    void coordinates_absoluteValueAndHemisphere();
    void formEncoding_data();
    void formEncoding();
    void stationIdentity_data();
    void stationIdentity();
    void grSatellitesRequest_sameFieldsAsOurs();
};

namespace {
const StationIdentity Station{QStringLiteral("99999"), QStringLiteral("N0CALL"), 48.1, -11.5};
// 2017-06-21 12:00:00 UTC.
constexpr qint64 Received = 1498046400000;

// The README's beacon as heard: without the KISS command byte.
QByteArray heardFrame()
{
    return KissBytes::beacon().mid(1);
}
}

void TestSidsForm::formBody_byteForByte()
{
    QCOMPARE(SidsFormBody(Station, heardFrame(), Received + 42),
             QByteArray("noradID=99999&source=N0CALL&timestamp=2017-06-21T12%3A00%3A00.042Z"
                        "&frame=86A240404040E09C60868298986103F01111111111111111111111111120DD1C400000031E7B0102918C8B000000"
                        "&locator=longLat&longitude=11.5W&latitude=48.1N&version=quendar-" QUENDAR_VERSION));
}

void TestSidsForm::timestamp_alwaysWithMilliseconds_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("the epoch") << qint64(0) << QByteArray("1970-01-01T00:00:00.000Z");
    QTest::addRow("whole second") << Received << QByteArray("2017-06-21T12:00:00.000Z");
    QTest::addRow("milliseconds kept") << qint64(1687350896789) << QByteArray("2023-06-21T12:34:56.789Z");
    QTest::addRow("last instant of a leap day") << qint64(1709251199999) << QByteArray("2024-02-29T23:59:59.999Z");
    QTest::addRow("last instant of 9999") << qint64(253402300799999) << QByteArray("9999-12-31T23:59:59.999Z");
}

// Made from the instant alone: the zone the tests run in (TZ=Asia/Tokyo)
// never shows.
void TestSidsForm::timestamp_alwaysWithMilliseconds()
{
    QFETCH(qint64, msecs);
    QFETCH(QByteArray, text);
    QCOMPARE(SidsTimestamp(msecs), text);
}

void TestSidsForm::coordinates_absoluteValueAndHemisphere_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QByteArray>("longitude");
    QTest::addColumn<QByteArray>("latitude");
    QTest::addRow("west, south") << -11.5 << QByteArray("11.5W") << QByteArray("11.5S");
    QTest::addRow("east, north") << 48.1 << QByteArray("48.1E") << QByteArray("48.1N");
    QTest::addRow("zero counts as east and north") << 0.0 << QByteArray("0.0E") << QByteArray("0.0N");
    QTest::addRow("whole degrees") << -90.0 << QByteArray("90.0W") << QByteArray("90.0S");
    QTest::addRow("small: no exponent") << 0.00001 << QByteArray("0.00001E") << QByteArray("0.00001N");
    QTest::addRow("many digits kept") << 8.123456789 << QByteArray("8.123456789E") << QByteArray("8.123456789N");
}

void TestSidsForm::coordinates_absoluteValueAndHemisphere()
{
    QFETCH(double, degrees);
    QFETCH(QByteArray, longitude);
    QFETCH(QByteArray, latitude);
    QCOMPARE(SidsLongitude(degrees), longitude);
    QCOMPARE(SidsLatitude(degrees), latitude);
}

void TestSidsForm::formEncoding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addRow("letters, digits, -._~ as they are") << "Aa0-._~" << QByteArray("Aa0-._~");
    QTest::addRow("portable call sign") << "DL1ABC/P" << QByteArray("DL1ABC%2FP");
    QTest::addRow("blank as +") << "a b" << QByteArray("a+b");
    QTest::addRow("form's own characters") << "a&b=c+d%" << QByteArray("a%26b%3Dc%2Bd%25");
    QTest::addRow("UTF-8, upper-case hex") << QString::fromUtf8("\xC3\xBC") << QByteArray("%C3%BC");
}

void TestSidsForm::formEncoding()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(FormEncoded(value), encoded);
}

void TestSidsForm::stationIdentity_data()
{
    QTest::addColumn<QStringList>("texts");   // norad, callsign, location; "-" for missing
    QTest::addColumn<QString>("error");       // a piece of it; empty: accepted
    QTest::addRow("whole") << QStringList{"99999", "N0CALL", "48.1,-11.5"} << "";
    QTest::addRow("blanks around the numbers") << QStringList{"99999", "N0CALL", " 48.1 , -11.5 "} << "";
    QTest::addRow("no call sign, no location")
        << QStringList{"99999", "-", "-"} << "--callsign and --location are missing";
    QTest::addRow("all missing") << QStringList{"-", "-", "-"} << "--norad, --callsign and --location are missing";
    QTest::addRow("empty call sign") << QStringList{"99999", "", "1,2"} << "--callsign is missing";
    QTest::addRow("NORAD not a number") << QStringList{"ISS", "N0CALL", "1,2"} << "--norad takes";
    QTest::addRow("blank in the call sign") << QStringList{"99999", "N0 CALL", "1,2"} << "--callsign takes";
    QTest::addRow("one number") << QStringList{"99999", "N0CALL", "48.1"} << "--location takes";
    QTest::addRow("latitude past 90") << QStringList{"99999", "N0CALL", "90.5,0"} << "--location takes";
    QTest::addRow("longitude past 180") << QStringList{"99999", "N0CALL", "0,-180.1"} << "--location takes";
    QTest::addRow("decimal comma") << QStringList{"99999", "N0CALL", "48,1,11,5"} << "--location takes";
    QTest::addRow("hemisphere letters") << QStringList{"99999", "N0CALL", "48.1N,11.5W"} << "--location takes";
    QTest::addRow("not a number") << QStringList{"99999", "N0CALL", "nan,inf"} << "--location takes";
}

void TestSidsForm::stationIdentity()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, error);
    const auto part = [&](int i) { return texts[i] == QLatin1String("-") ? std::nullopt : std::optional<QString>(texts[i]); };
    const Result<StationIdentity> station = ReadStationIdentity({part(0), part(1), part(2)});
    QCOMPARE(station.ok(), error.isEmpty());
    if (!station)
        QVERIFY2(FailureText(station.failure()).contains(error), qPrintable(FailureText(station.failure())));
    if (station) {
        QCOMPARE(station->latitude, 48.1);
        QCOMPARE(station->longitude, -11.5);
    }
}

// gr-satellites' submitter sent this for the same frame and station (see
// tests/data/sids/make-gr-satellites-request.sh). It sends the form twice,
// in the URL and the body; we send the body. Its time is the same instant
// plus the microseconds its block took, and its version is its own.
void TestSidsForm::grSatellitesRequest_sameFieldsAsOurs()
{
    QFile file(QStringLiteral(SIDS_DATA_DIR "/gr-satellites-request.http"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray request = file.readAll();
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    QVERIFY(headEnd > 0);
    const QByteArray head = request.left(headEnd);
    const QByteArray theirs = request.mid(headEnd + 4);
    const QByteArray ours = SidsFormBody(Station, heardFrame(), Received);

    QVERIFY(head.startsWith("POST /api/telemetry/"));
    QVERIFY(head.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    const auto theirFields = SidsTestServer::formFields(theirs);
    const auto ourFields = SidsTestServer::formFields(ours);
    QCOMPARE(theirFields.size(), ourFields.size());
    for (const auto &[name, value] : theirFields) {
        const QByteArray mine = SidsTestServer::field(ours, name);
        if (name == "version")
            QCOMPARE(mine, QByteArray("quendar-" QUENDAR_VERSION));
        else if (name == "timestamp")
            QCOMPARE(mine.left(20), value.left(20));   // to the second and the decimal point
        else
            QCOMPARE(mine, value);
    }
    // The same encoding byte for byte, the time's colons included.
    const auto encoded = [](const QByteArray &body, const QByteArray &name) {
        for (const QByteArray &pair : body.split('&')) {
            if (pair.startsWith(name + '='))
                return pair;
        }
        return QByteArray();
    };
    for (const char *name : {"noradID", "source", "frame", "locator", "longitude", "latitude"})
        QCOMPARE(encoded(ours, name), encoded(theirs, name));
    QCOMPARE(encoded(ours, "timestamp").left(34), encoded(theirs, "timestamp").left(34));
    QVERIFY(encoded(theirs, "timestamp").startsWith("timestamp=2017-06-21T12%3A00%3A00."));
}

QTEST_APPLESS_MAIN(TestSidsForm)
#include "tst_sids_form.moc"
