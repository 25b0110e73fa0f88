#pragma once

#include "live_source_kind.h"
#include "mqtt_options.h"
#include "submit_options.h"

#include <QDialog>
#include <QString>

#include <QMap>

#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSettings;

// What File > Receive live... asks for, and remembers for the next start.
struct LiveChoice
{
    const LiveSourceKind *kind = LiveSourceKinds().front();
    QMap<QString, QString> fields;   // every kind's, by key: what the dialog shows again
    bool record = true;
    QString recordDirectory;
    bool submit = false;
    QString callsign;
    QString location;   // "LAT,LON"
    QString norad;
    QString submitUrl;
    QString satellite;  // its call sign: only its data frames are beacons; empty: every sender's
    bool mqtt = false;
    QString mqttUrl;   // mqtt[s]://[user@]host[:port]/topic
    bool archive = false;   // each beacon into an archive
    QString archivePath;    // that archive, when another than the station's
    QString stationArchive; // the station's: conf.ini's ARCHIVE, or the data folder's; not saved

    // The source chosen; none for fields that name none (an empty host).
    std::optional<LiveSourceAddress> address() const;
    QString field(const QString &key) const;
    // Where and as whom to submit; nothing, with the reason, for a station
    // that is incomplete or wrong.
    Result<SubmitSetup> submitSetup() const;
    // Where to publish, the login from conf.ini or the environment; nothing,
    // with the reason, for an address that is none.
    Result<MqttSetup> mqttSetup(const SettingsValues &confIni) const;
};

// ~/.local/share/quendar/recordings, or where XDG_DATA_HOME leads.
QString DefaultRecordingDirectory();
// $XDG_CONFIG_HOME/quendar/quendar-decoder.conf: the window's own choices,
// apart from the conf.ini a user writes by hand.
QString WindowSettingsPath();
// The station defaults to conf.ini's until the dialog saved one.
// Where the dialog keeps the satellite's call sign, which the window reads at start.
inline const QString LiveChoiceSatelliteKey = QStringLiteral("live/satellite");
LiveChoice LoadLiveChoice(const QSettings &settings, const SettingsValues &confIni);
void SaveLiveChoice(QSettings &settings, const LiveChoice &choice);

// The source (a choice of each kind with its fields: a KISS TNC over TCP, or
// on a serial device from those present, or typed), the recording folder and the submission to a telemetry server.
// One row per setting in a form, so that another setting is one more row. A
// station that cannot submit keeps the dialog open and says why.
class LiveSourceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LiveSourceDialog(const LiveChoice &choice, QWidget *parent = nullptr);

    LiveChoice choice() const;
    void accept() override;
    // --source named the satellite: shown, not to be changed here.
    void fixSatellite(const QString &call);

private:
    // A kind's choice and the controls of its fields.
    struct SourcePage
    {
        const LiveSourceKind *kind;
        std::vector<QWidget *> controls;   // in the order of the kind's fields
    };
    void addSourcePage(QFormLayout *form, const LiveSourceKind &kind, const LiveChoice &choice);
    void addSubmitRows(QFormLayout *form, const LiveChoice &choice);
    void chooseFolder();
    void kindChanged();
    void submitToggled(bool on);
    void addMqttRows(QFormLayout *form, const LiveChoice &choice);
    void addArchiveRow(QFormLayout *form, const LiveChoice &choice);
    void chooseArchive();

    QButtonGroup *m_kind = nullptr;
    std::vector<SourcePage> m_pages;   // by the kind's id in m_kind
    QCheckBox *m_record = nullptr;
    QLineEdit *m_folder = nullptr;
    QCheckBox *m_submit = nullptr;
    QLineEdit *m_callsign = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_norad = nullptr;
    QLineEdit *m_submitUrl = nullptr;
    QLabel *m_submitError = nullptr;
    QLineEdit *m_satellite = nullptr;
    QLabel *m_satelliteError = nullptr;
    QCheckBox *m_mqtt = nullptr;
    QLineEdit *m_mqttUrl = nullptr;
    QLabel *m_mqttError = nullptr;
    QCheckBox *m_archive = nullptr;
    QLineEdit *m_archivePath = nullptr;
    QString m_stationArchive;
};
