#pragma once

#include "station_identity.h"
#include "submit_ledger.h"

#include <QStringList>
#include <QUrl>

#include <optional>

class QCommandLineParser;
struct SettingsValues;

// Where and as whom frames are submitted, as both programs are told on their
// command line, conf.ini filling in what the options leave out.
struct SubmitSetup
{
    StationIdentity station;
    QUrl url;
    // How long the ledger keeps a frame the server took (conf.ini: LEDGER_DAYS).
    int ledgerDays = SubmitLedger::DefaultKeepDays;
    // The frames set aside earlier go back into the queue first.
    bool resubmitSetAside = false;
};

inline const char DefaultSubmitUrl[] = "https://db.satnogs.org/api/telemetry/";

// --submit, --norad ID, --callsign CALL, --location LAT,LON or LOCATOR,
// --submit-url URL and --resubmit-set-aside.
void AddSubmitOptions(QCommandLineParser &parser);
bool SubmitRequested(const QCommandLineParser &parser);
// --submit or one of the options that go with it.
bool IsSubmitOption(const QString &name);
// True when an option of the station or the server is given.
bool StationOptionGiven(const QCommandLineParser &parser);

// The conf.ini keys of the station's parts that neither an option nor
// conf.ini gives ("CALLSIGN", "LOCATION"): what a user sets there once.
QStringList MissingStationKeys(const QCommandLineParser &parser, const SettingsValues &settings);

// The setup; the failure says why when the station is incomplete or the
// address is no http:// or https:// URL.
Result<SubmitSetup> ReadSubmitSetup(const QCommandLineParser &parser, const SettingsValues &settings);
// The same from texts, as a window's fields give them; no URL: the default.
Result<SubmitSetup> ReadSubmitSetup(const StationTexts &texts, const std::optional<QString> &urlText,
                                    const StationWording &wording = StationWording());

// conf.ini's LEDGER_DAYS: 1 to 3650 days, the default when not set; nothing
// for any other text.
std::optional<int> ReadLedgerDays(const std::optional<QString> &text);

// An http:// or https:// URL with a host; nothing for any other text.
std::optional<QUrl> ParseSubmitUrl(const QString &text);
