/*
 * Declares the submission options on a QCommandLineParser and turns them into a SubmitSetup, with
 * conf.ini's values behind them. Each station part and the URL take the option when it is set, and
 * the setting otherwise. The station is checked first, then the URL, then LEDGER_DAYS, and the
 * first failure is returned. The overload that takes texts does the station and URL part for
 * callers without a parser, and it names the parts by the wording they pass.
 */
#include "submit_options.h"

#include "settings/settings_file.h"

#include <QCommandLineParser>

namespace {
// The same names serve declaring, looking up and IsSubmitOption, so they cannot drift apart.
const QString SubmitName = QStringLiteral("submit");
const QString NoradName = QStringLiteral("norad");
const QString CallsignName = QStringLiteral("callsign");
const QString LocationName = QStringLiteral("location");
const QString UrlName = QStringLiteral("submit-url");
const QString ResubmitName = QStringLiteral("resubmit-set-aside");

// The option's value when it is given, else conf.ini's.
std::optional<QString> either(const QCommandLineParser &parser, const QString &name, const std::optional<QString> &setting)
{
    // An option given with an empty value still hides conf.ini's, because isSet decides and not
    // the value.
    return parser.isSet(name) ? std::optional<QString>(parser.value(name)) : setting;
}
}

void AddSubmitOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {SubmitName, QStringLiteral("Submit each beacon with a reception time to a telemetry server (SatNOGS DB by "
                                    "default), through a spool on disk that keeps what is not yet sent.")},
        {NoradName, QStringLiteral("With --submit: the satellite's NORAD catalogue number (conf.ini: NORAD)."),
         QStringLiteral("ID")},
        {CallsignName, QStringLiteral("With --submit: the station's call sign (conf.ini: CALLSIGN)."),
         QStringLiteral("CALL")},
        {LocationName,
         QStringLiteral("With --submit: the station's latitude and longitude in decimal degrees, north and east "
                        "positive, or its Maidenhead locator (JO62qm) (conf.ini: LOCATION)."),
         QStringLiteral("LAT,LON|LOCATOR")},
        {UrlName,
         QStringLiteral("With --submit: the server (default %1; conf.ini: SUBMIT_URL).").arg(QLatin1String(DefaultSubmitUrl)),
         QStringLiteral("URL")},
        {ResubmitName, QStringLiteral("With --submit: put the frames the server refused earlier (set-aside.txt) back "
                                      "into the queue.")},
    });
}

bool SubmitRequested(const QCommandLineParser &parser)
{
    return parser.isSet(SubmitName);
}

bool IsSubmitOption(const QString &name)
{
    return name == SubmitName || name == NoradName || name == CallsignName || name == LocationName || name == UrlName
           || name == ResubmitName;
}

bool StationOptionGiven(const QCommandLineParser &parser)
{
    // --submit itself is left out; only the options that go with it count here.
    return parser.isSet(NoradName) || parser.isSet(CallsignName) || parser.isSet(LocationName) || parser.isSet(UrlName)
           || parser.isSet(ResubmitName);
}

QStringList MissingStationKeys(const QCommandLineParser &parser, const SettingsValues &settings)
{
    // A part counts as missing when its chosen text is absent or empty, as ReadStationIdentity
    // counts it; the references bind to this file's constants and to settings, which outlive the
    // loop.
    const struct
    {
        const QString &option;
        const std::optional<QString> &setting;
        const char *key;
    } parts[] = {{NoradName, settings.norad, "NORAD"},
                 {CallsignName, settings.callsign, "CALLSIGN"},
                 {LocationName, settings.location, "LOCATION"}};
    QStringList keys;
    for (const auto &part : parts) {
        if (either(parser, part.option, part.setting).value_or(QString()).isEmpty())
            keys << QLatin1String(part.key);
    }
    return keys;
}

std::optional<QUrl> ParseSubmitUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // The http and https schemes alone pass, and a URL that parses without a host is refused as
    // well.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

Result<SubmitSetup> ReadSubmitSetup(const QCommandLineParser &parser, const SettingsValues &settings)
{
    const StationTexts texts{either(parser, NoradName, settings.norad), either(parser, CallsignName, settings.callsign),
                             either(parser, LocationName, settings.location)};
    // The ledger days are looked at only after station and URL pass, so a bad LEDGER_DAYS is
    // reported last.
    Result<SubmitSetup> setup = ReadSubmitSetup(texts, either(parser, UrlName, settings.submitUrl));
    if (!setup)
        return setup;
    const std::optional<int> days = ReadLedgerDays(settings.ledgerDays);
    if (!days)
        return Failure{QStringLiteral("LEDGER_DAYS in conf.ini takes a number of days from 1 to 3650, not \"%1\"")
                           .arg(settings.ledgerDays.value_or(QString())),
                       {}, {}};
    // The ledger days and resubmitSetAside are set only here; the texts overload leaves them at
    // their defaults.
    setup.value().ledgerDays = *days;
    setup.value().resubmitSetAside = parser.isSet(ResubmitName);
    return setup;
}

std::optional<int> ReadLedgerDays(const std::optional<QString> &text)
{
    // When unset the default of 30 applies, but a key set to an empty text fails, as toInt finds
    // no number.
    if (!text)
        return SubmitLedger::DefaultKeepDays;
    bool ok = false;
    const int days = text->toInt(&ok);
    // "7" passes; "7.5", "7d", 0 and 3651 fail.
    if (!ok || days < 1 || days > 3650)
        return std::nullopt;
    return days;
}

Result<SubmitSetup> ReadSubmitSetup(const StationTexts &texts, const std::optional<QString> &urlText,
                                    const StationWording &wording)
{
    const Result<StationIdentity> station = ReadStationIdentity(texts, wording);
    if (!station)
        return station.failure();
    // Without a text the default address is used, and it goes through the same check and into the
    // same message.
    const QString text = urlText.value_or(QLatin1String(DefaultSubmitUrl));
    const std::optional<QUrl> url = ParseSubmitUrl(text);
    if (!url)
        return Failure{QStringLiteral("%1 takes an https:// or http:// address, not \"%2\"").arg(wording.url, text), {}, {}};
    return SubmitSetup{*station, *url};
}
