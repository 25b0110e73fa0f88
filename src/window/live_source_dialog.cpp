#include "live_source_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>

#include "beacon/beacon_source.h"
#include "settings/settings_file.h"

namespace {
// The MQTT address as the dialog names it in what it says.
const QString MqttFieldName = QStringLiteral("the MQTT address");

template <typename Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QString kindName(LiveChoice::Kind kind)
{
    return kind == LiveChoice::Kind::Serial ? QStringLiteral("serial") : QStringLiteral("tcp");
}
}

std::optional<LiveSourceAddress> LiveChoice::address() const
{
    if (kind == Kind::Serial) {
        if (const std::optional<KissSerialPort> parsed = ParseKissSerialPort(device.trimmed()))
            return KissSerialPort{parsed->device, baudRate};
        return std::nullopt;
    }
    if (host.trimmed().isEmpty() || port < 1 || port > 65535)
        return std::nullopt;
    return KissTcpAddress{host.trimmed(), quint16(port)};
}

Result<MqttSetup> LiveChoice::mqttSetup(const SettingsValues &confIni) const
{
    return ReadMqttSetup(mqttUrl, confIni, QProcessEnvironment::systemEnvironment(), MqttFieldName);
}

Result<SubmitSetup> LiveChoice::submitSetup() const
{
    const auto given = [](const QString &text) {
        return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
    };
    const StationWording wording{QStringLiteral("Submitting needs the station"), QStringLiteral("the NORAD ID"),
                                 QStringLiteral("the call sign"), QStringLiteral("the location"),
                                 QStringLiteral("the server URL"), QString()};
    return ReadSubmitSetup(StationTexts{given(norad), given(callsign), given(location)}, given(submitUrl), wording);
}

QString DefaultRecordingDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QLatin1String("/quendar/recordings");
}

QString WindowSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/quendar/quendar-decoder.conf");
}

LiveChoice LoadLiveChoice(const QSettings &settings, const SettingsValues &confIni)
{
    LiveChoice choice;
    choice.kind = settings.value(QStringLiteral("live/source")).toString() == QLatin1String("serial")
                      ? LiveChoice::Kind::Serial
                      : LiveChoice::Kind::Tcp;
    choice.host = settings.value(QStringLiteral("live/host"), choice.host).toString();
    choice.port = settings.value(QStringLiteral("live/port"), choice.port).toInt();
    choice.device = settings.value(QStringLiteral("live/device")).toString();
    choice.baudRate = settings.value(QStringLiteral("live/baud"), choice.baudRate).toInt();
    choice.record = settings.value(QStringLiteral("live/record"), true).toBool();
    choice.recordDirectory =
        settings.value(QStringLiteral("live/recordDirectory"), DefaultRecordingDirectory()).toString();
    choice.submit = settings.value(QStringLiteral("submit/enabled"), false).toBool();
    choice.callsign = settings.value(QStringLiteral("submit/callsign"), confIni.callsign.value_or(QString())).toString();
    choice.location = settings.value(QStringLiteral("submit/location"), confIni.location.value_or(QString())).toString();
    choice.norad = settings.value(QStringLiteral("submit/norad"), confIni.norad.value_or(QString())).toString();
    choice.submitUrl = settings.value(QStringLiteral("submit/url"),
                                      confIni.submitUrl.value_or(QLatin1String(DefaultSubmitUrl))).toString();
    choice.satellite = settings.value(LiveChoiceSatelliteKey, confIni.source.value_or(QString())).toString();
    choice.mqtt = settings.value(QStringLiteral("mqtt/enabled"), false).toBool();
    choice.mqttUrl = settings.value(QStringLiteral("mqtt/url")).toString();
    choice.archive = settings.value(QStringLiteral("archive/enabled"), false).toBool();
    return choice;
}

void SaveLiveChoice(QSettings &settings, const LiveChoice &choice)
{
    settings.setValue(QStringLiteral("live/source"), kindName(choice.kind));
    settings.setValue(QStringLiteral("live/host"), choice.host);
    settings.setValue(QStringLiteral("live/port"), choice.port);
    settings.setValue(QStringLiteral("live/device"), choice.device);
    settings.setValue(QStringLiteral("live/baud"), choice.baudRate);
    settings.setValue(QStringLiteral("live/record"), choice.record);
    settings.setValue(QStringLiteral("live/recordDirectory"), choice.recordDirectory);
    settings.setValue(QStringLiteral("submit/enabled"), choice.submit);
    settings.setValue(QStringLiteral("submit/callsign"), choice.callsign);
    settings.setValue(QStringLiteral("submit/location"), choice.location);
    settings.setValue(QStringLiteral("submit/norad"), choice.norad);
    settings.setValue(QStringLiteral("submit/url"), choice.submitUrl);
    settings.setValue(LiveChoiceSatelliteKey, choice.satellite);
    settings.setValue(QStringLiteral("mqtt/enabled"), choice.mqtt);
    settings.setValue(QStringLiteral("mqtt/url"), choice.mqttUrl);
    settings.setValue(QStringLiteral("archive/enabled"), choice.archive);
    settings.sync();
}

LiveSourceDialog::LiveSourceDialog(const LiveChoice &choice, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LiveSourceDialog"));
    setWindowTitle(QStringLiteral("Receive live"));
    auto *form = new QFormLayout(this);

    m_kind = new QButtonGroup(this);
    auto *tcp = named(new QRadioButton(QStringLiteral("KISS over TCP")), "tcpSource");
    auto *serial = named(new QRadioButton(QStringLiteral("Serial port (hardware TNC)")), "serialSource");
    m_kind->addButton(tcp, int(LiveChoice::Kind::Tcp));
    m_kind->addButton(serial, int(LiveChoice::Kind::Serial));
    (choice.kind == LiveChoice::Kind::Serial ? serial : tcp)->setChecked(true);

    m_host = named(new QLineEdit(choice.host), "tcpHost");
    m_port = named(new QSpinBox, "tcpPort");
    m_port->setRange(1, 65535);
    m_port->setValue(choice.port);
    auto *tcpRow = new QHBoxLayout;
    tcpRow->addWidget(m_host, 1);
    tcpRow->addWidget(m_port);
    form->addRow(tcp);
    form->addRow(QStringLiteral("Host and port:"), tcpRow);

    // The devices present, and any other path typed (rfcomm, a pseudo terminal).
    m_device = named(new QComboBox, "serialDevice");
    m_device->setEditable(true);
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        m_device->addItem(port.systemLocation());
    m_device->setCurrentText(choice.device.isEmpty() && !ports.isEmpty() ? ports.first().systemLocation()
                                                                          : choice.device);
    m_speed = named(new QComboBox, "serialSpeed");
    for (const qint32 rate : CommonBaudRates())
        m_speed->addItem(QString::number(rate), rate);
    if (m_speed->findData(choice.baudRate) < 0)
        m_speed->addItem(QString::number(choice.baudRate), choice.baudRate);
    m_speed->setCurrentIndex(m_speed->findData(choice.baudRate));
    auto *serialRow = new QHBoxLayout;
    serialRow->addWidget(m_device, 1);
    serialRow->addWidget(m_speed);
    form->addRow(serial);
    form->addRow(QStringLiteral("Device and baud:"), serialRow);

    m_record = named(new QCheckBox(QStringLiteral("Record into")), "record");
    m_record->setChecked(choice.record);
    m_folder = named(new QLineEdit(choice.recordDirectory), "recordDirectory");
    auto *browse = named(new QPushButton(QStringLiteral("Choose...")), "chooseRecordDirectory");
    connect(browse, &QPushButton::clicked, this, &LiveSourceDialog::chooseFolder);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    form->addRow(m_record, folderRow);
    // A frequency shared with APRS: another station's frame of a beacon's
    // length counts as a beacon unless the satellite is named.
    m_satellite = named(new QLineEdit(choice.satellite), "satelliteSource");
    m_satellite->setPlaceholderText(QStringLiteral("every sender's frames count"));
    form->addRow(QStringLiteral("Satellite's call sign:"), m_satellite);
    m_satelliteError = named(new QLabel, "satelliteError");
    m_satelliteError->hide();
    form->addRow(m_satelliteError);
    addSubmitRows(form, choice);
    addMqttRows(form, choice);
    addArchiveRow(form, choice);

    auto *buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttons");
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Start"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    connect(m_kind, &QButtonGroup::idToggled, this, &LiveSourceDialog::kindChanged);
    connect(m_record, &QCheckBox::toggled, m_folder, &QWidget::setEnabled);
    m_folder->setEnabled(choice.record);
    kindChanged();
}

LiveChoice LiveSourceDialog::choice() const
{
    LiveChoice choice;
    choice.kind = LiveChoice::Kind(m_kind->checkedId());
    choice.host = m_host->text().trimmed();
    choice.port = m_port->value();
    choice.device = m_device->currentText().trimmed();
    choice.baudRate = m_speed->currentData().toInt();
    choice.record = m_record->isChecked();
    choice.recordDirectory = m_folder->text().trimmed();
    choice.submit = m_submit->isChecked();
    choice.callsign = m_callsign->text().trimmed();
    choice.location = m_location->text().trimmed();
    choice.norad = m_norad->text().trimmed();
    choice.submitUrl = m_submitUrl->text().trimmed();
    choice.satellite = m_satellite->text().trimmed().toUpper();
    choice.mqtt = m_mqtt->isChecked();
    choice.mqttUrl = m_mqttUrl->text().trimmed();
    choice.archive = m_archive->isChecked();
    return choice;
}

void LiveSourceDialog::addSubmitRows(QFormLayout *form, const LiveChoice &choice)
{
    m_submit = named(new QCheckBox(QStringLiteral("Submit to a telemetry server")), "submit");
    m_submit->setChecked(choice.submit);
    m_callsign = named(new QLineEdit(choice.callsign), "submitCallsign");
    m_callsign->setPlaceholderText(QStringLiteral("call sign"));
    m_location = named(new QLineEdit(choice.location), "submitLocation");
    // Radio amateurs give a grid square, maps give degrees: both are taken.
    m_location->setPlaceholderText(QStringLiteral("locator or LAT,LON"));
    m_location->setToolTip(QStringLiteral("Maidenhead locator (JO62qm) or latitude and longitude in decimal "
                                          "degrees, north and east positive (52.52,13.38)"));
    m_norad = named(new QLineEdit(choice.norad), "submitNorad");
    m_norad->setPlaceholderText(QStringLiteral("NORAD ID"));
    auto *stationRow = new QHBoxLayout;
    // In the order the messages name them.
    stationRow->addWidget(m_norad);
    stationRow->addWidget(m_callsign, 1);
    stationRow->addWidget(m_location, 1);
    form->addRow(m_submit, stationRow);
    m_submitUrl = named(new QLineEdit(choice.submitUrl), "submitUrl");
    form->addRow(QStringLiteral("Server:"), m_submitUrl);
    m_submitError = named(new QLabel, "submitError");
    m_submitError->setWordWrap(true);
    m_submitError->hide();
    form->addRow(m_submitError);
    connect(m_submit, &QCheckBox::toggled, this, &LiveSourceDialog::submitToggled);
    submitToggled(choice.submit);
}

void LiveSourceDialog::addMqttRows(QFormLayout *form, const LiveChoice &choice)
{
    m_mqtt = named(new QCheckBox(QStringLiteral("Publish to MQTT")), "mqtt");
    m_mqtt->setChecked(choice.mqtt);
    m_mqttUrl = named(new QLineEdit(choice.mqttUrl), "mqttUrl");
    m_mqttUrl->setPlaceholderText(QStringLiteral("mqtt[s]://[user@]host[:port]/topic"));
    m_mqttUrl->setEnabled(choice.mqtt);
    form->addRow(m_mqtt, m_mqttUrl);
    m_mqttError = named(new QLabel, "mqttError");
    m_mqttError->setWordWrap(true);
    m_mqttError->hide();
    form->addRow(m_mqttError);
    connect(m_mqtt, &QCheckBox::toggled, m_mqttUrl, &QWidget::setEnabled);
}

void LiveSourceDialog::addArchiveRow(QFormLayout *form, const LiveChoice &choice)
{
    m_archive = named(new QCheckBox(QStringLiteral("Write into the archive")), "archive");
    m_archive->setChecked(choice.archive);
    form->addRow(m_archive);
}

void LiveSourceDialog::submitToggled(bool on)
{
    for (QWidget *field : {static_cast<QWidget *>(m_callsign), static_cast<QWidget *>(m_location),
                           static_cast<QWidget *>(m_norad), static_cast<QWidget *>(m_submitUrl)})
        field->setEnabled(on);
    if (!on)
        m_submitError->hide();
}

namespace {
// Every message under the row begins as a sentence, whichever field it names.
QString asSentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
}

// A station that cannot submit is said here, where it can be mended, not
// after reception started.
void LiveSourceDialog::fixSatellite(const QString &call)
{
    m_satellite->setText(call);
    m_satellite->setEnabled(false);
    m_satellite->setToolTip(QStringLiteral("set by --source"));
}

void LiveSourceDialog::accept()
{
    if (const QString satellite = choice().satellite; !satellite.isEmpty() && !BeaconSource::parse(satellite)) {
        m_satelliteError->setText(satellite + QLatin1String(" is no call sign"));
        m_satelliteError->show();
        return;
    }
    if (m_submit->isChecked()) {
        if (const Result<SubmitSetup> setup = choice().submitSetup(); !setup) {
            m_submitError->setText(asSentence(setup.failure().reason));
            m_submitError->show();
            return;
        }
    }
    if (m_mqtt->isChecked()) {
        if (const Result<MqttAddress> address = ParseMqttAddress(m_mqttUrl->text().trimmed(), MqttFieldName); !address) {
            m_mqttError->setText(address.failure().reason);
            m_mqttError->show();
            return;
        }
    }
    QDialog::accept();
}

void LiveSourceDialog::kindChanged()
{
    const bool serial = m_kind->checkedId() == int(LiveChoice::Kind::Serial);
    m_host->setEnabled(!serial);
    m_port->setEnabled(!serial);
    m_device->setEnabled(serial);
    m_speed->setEnabled(serial);
}

void LiveSourceDialog::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Recording folder"), m_folder->text());
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}
