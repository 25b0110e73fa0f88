/*
 * Keeps the live-reception choice as a LiveChoice, loads it from QSettings with conf.ini values as
 * defaults, saves it back, and edits it in a dialog. The dialog builds one radio button and one
 * row of controls per source kind from that kind's field list, and choice() reads every page back,
 * so the values of kinds not chosen are saved as well. accept() checks the satellite call sign,
 * then the submit setup, then the MQTT address, and keeps the dialog open with the first error
 * shown under its row.
 */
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

#include "archive/archive_address.h"
#include "beacon/beacon_source.h"
#include "kiss_serial_port.h"
#include "settings/picture_directory.h"
#include "settings/settings_file.h"

namespace {
// The MQTT address as the dialog names it in what it says.
const QString MqttFieldName = QStringLiteral("the MQTT address");

// Returns the control with its own type, so it can be created, named and assigned to a typed
// member in one expression.
template <typename Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// Each field is stored as live/<key>, in the same group as live/source.
QString fieldKey(const LiveSourceField &field)
{
    return QLatin1String("live/") + field.key;
}

// A field's control, as its input asks.
QWidget *fieldControl(const LiveSourceField &field, const QString &value)
{
    // The switch covers every input; the return after it is reached only for a value outside the
    // enumerators.
    switch (field.input) {
    case LiveSourceField::Input::Text:
        return new QLineEdit(value);
    case LiveSourceField::Input::Port: {
        auto *port = new QSpinBox;
        port->setRange(1, 65535);
        // A stored value that is not a number gives 0, which the spin box raises to its minimum of
        // 1.
        port->setValue(value.toInt());
        return port;
    }
    case LiveSourceField::Input::SerialDevice: {
        // The devices present, and any other path typed (rfcomm, a pseudo terminal).
        auto *device = new QComboBox;
        device->setEditable(true);
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &port : ports)
            device->addItem(port.systemLocation());
        // With nothing stored, the first device present is offered. A stored path is kept as
        // editable text even when that device is absent now.
        device->setCurrentText(value.isEmpty() && !ports.isEmpty() ? ports.first().systemLocation() : value);
        return device;
    }
    case LiveSourceField::Input::BaudRate: {
        auto *speed = new QComboBox;
        for (const qint32 rate : CommonBaudRates())
            speed->addItem(QString::number(rate), rate);
        // A stored rate that is not among the common ones gets an entry of its own, so a rate such
        // as 250000 survives a round trip through the dialog.
        if (speed->findData(value.toInt()) < 0)
            speed->addItem(value, value.toInt());
        speed->setCurrentIndex(speed->findData(value.toInt()));
        return speed;
    }
    }
    return nullptr;
}

// Each cast must match the control that fieldControl made for the same input. The baud rate is
// read from the item's data, not from its displayed text.
QString fieldValue(const QWidget *control, LiveSourceField::Input input)
{
    switch (input) {
    case LiveSourceField::Input::Text:
        return static_cast<const QLineEdit *>(control)->text().trimmed();
    case LiveSourceField::Input::Port:
        return QString::number(static_cast<const QSpinBox *>(control)->value());
    case LiveSourceField::Input::SerialDevice:
        return static_cast<const QComboBox *>(control)->currentText().trimmed();
    case LiveSourceField::Input::BaudRate:
        return static_cast<const QComboBox *>(control)->currentData().toString();
    }
    return {};
}

// Names and addresses take the room; numbers need little.
bool widens(LiveSourceField::Input input)
{
    return input == LiveSourceField::Input::Text || input == LiveSourceField::Input::SerialDevice;
}
}

QString LiveChoice::field(const QString &key) const
{
    // A key that was never filled in gives an empty string.
    return fields.value(key);
}

// Collects the chosen kind's field values in the order the kind declares them and lets the kind
// join them into one value. An empty or refused value gives no address. kind must be set.
std::optional<LiveSourceAddress> LiveChoice::address() const
{
    QStringList values;
    for (const LiveSourceField &field : kind->fields)
        values.append(fields.value(field.key));
    const QString value = kind->valueOf(values);
    if (value.isEmpty() || !kind->accepts(value))
        return std::nullopt;
    return LiveSourceAddress{kind, value};
}

Result<MqttSetup> LiveChoice::mqttSetup(const SettingsValues &confIni) const
{
    // The process environment is passed in as well, and MqttFieldName is how failures name the
    // field.
    return ReadMqttSetup(mqttUrl, confIni, QProcessEnvironment::systemEnvironment(), MqttFieldName);
}

Result<SubmitSetup> LiveChoice::submitSetup() const
{
    // Text that is empty after trimming becomes nullopt, so ReadSubmitSetup can tell a missing
    // value from a given one.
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
    // Only a path: nothing here creates the folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QLatin1String("/quendar/recordings");
}

QString WindowSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/quendar/quendar-decoder.conf");
}

// conf.ini supplies defaults only; a value already saved in QSettings wins over it. A stored
// source name that FindLiveSourceKind does not know leaves choice.kind as LiveChoice sets it.
LiveChoice LoadLiveChoice(const QSettings &settings, const SettingsValues &confIni)
{
    LiveChoice choice;
    if (const LiveSourceKind *kind = FindLiveSourceKind(settings.value(QStringLiteral("live/source")).toString()))
        choice.kind = kind;
    for (const LiveSourceKind *kind : LiveSourceKinds()) {
        for (const LiveSourceField &field : kind->fields)
            choice.fields[field.key] = settings.value(fieldKey(field), field.initial).toString();
    }
    // Recording defaults to on; submitting, MQTT and the archive default to off.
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
    choice.archivePath = settings.value(QStringLiteral("archive/path")).toString();
    // The station's archive is never stored; it always comes from conf.ini at load.
    choice.stationArchive = DefaultArchive(confIni.archive ? ExpandHome(*confIni.archive) : QString());
    return choice;
}

void SaveLiveChoice(QSettings &settings, const LiveChoice &choice)
{
    // Dereferences choice.kind, so a choice with no kind cannot be saved.
    settings.setValue(QStringLiteral("live/source"), choice.kind->name);
    for (const LiveSourceKind *kind : LiveSourceKinds()) {
        for (const LiveSourceField &field : kind->fields)
            settings.setValue(fieldKey(field), choice.field(field.key));
    }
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
    settings.setValue(QStringLiteral("archive/path"), choice.archivePath);
    // sync writes to storage now instead of when QSettings next chooses to.
    settings.sync();
}

LiveSourceDialog::LiveSourceDialog(const LiveChoice &choice, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LiveSourceDialog"));
    setWindowTitle(QStringLiteral("Receive live"));
    auto *form = new QFormLayout(this);

    // Button ids are page indices: addSourcePage uses m_pages.size() as the id before pushing the
    // page, so id i is m_pages[i].
    m_kind = new QButtonGroup(this);
    for (const LiveSourceKind *kind : LiveSourceKinds())
        addSourcePage(form, *kind, choice);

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
    // toggled fires only on a change, so the folder's first enabled state is set by hand.
    m_folder->setEnabled(choice.record);
    // Run once so that only the initially checked kind's controls start enabled.
    kindChanged();
}

void LiveSourceDialog::addSourcePage(QFormLayout *form, const LiveSourceKind &kind, const LiveChoice &choice)
{
    auto *button = new QRadioButton(kind.title);
    button->setObjectName(kind.name + QLatin1String("Source"));
    m_kind->addButton(button, int(m_pages.size()));
    // Only the kind already in the choice starts checked.
    button->setChecked(choice.kind == &kind);
    SourcePage page{&kind, {}};
    auto *row = new QHBoxLayout;
    for (const LiveSourceField &field : kind.fields) {
        QWidget *control = fieldControl(field, choice.field(field.key));
        control->setObjectName(field.controlName);
        row->addWidget(control, widens(field.input) ? 1 : 0);
        page.controls.push_back(control);
    }
    form->addRow(button);
    form->addRow(kind.fieldsLabel, row);
    m_pages.push_back(std::move(page));
}

LiveChoice LiveSourceDialog::choice() const
{
    LiveChoice choice;
    // The checked button's id picks its page, which names the kind.
    choice.kind = m_pages[size_t(m_kind->checkedId())].kind;
    for (const SourcePage &page : m_pages) {
        for (size_t i = 0; i < page.controls.size(); ++i) {
            const LiveSourceField &field = page.kind->fields[i];
            // Controls were pushed in the kind's field order, so index i of controls is field i.
            choice.fields[field.key] = fieldValue(page.controls[i], field.input);
        }
    }
    choice.record = m_record->isChecked();
    choice.recordDirectory = m_folder->text().trimmed();
    choice.submit = m_submit->isChecked();
    choice.callsign = m_callsign->text().trimmed();
    choice.location = m_location->text().trimmed();
    choice.norad = m_norad->text().trimmed();
    choice.submitUrl = m_submitUrl->text().trimmed();
    // The satellite's call sign is kept in upper case, so a lower-case entry is stored the same as
    // an upper-case one.
    choice.satellite = m_satellite->text().trimmed().toUpper();
    choice.mqtt = m_mqtt->isChecked();
    choice.mqttUrl = m_mqttUrl->text().trimmed();
    choice.archive = m_archive->isChecked();
    // The station's archive is kept as none chosen, so that it follows conf.ini.
    const QString path = QDir::fromNativeSeparators(m_archivePath->text().trimmed());
    // For example, with the field left equal to the station's archive, archivePath stays empty and
    // a later change in conf.ini still takes effect.
    choice.archivePath = path.isEmpty() || path == m_stationArchive ? QString() : path;
    choice.stationArchive = m_stationArchive;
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
    // Called once so the station fields start enabled or disabled to match the box.
    submitToggled(choice.submit);
}

void LiveSourceDialog::addMqttRows(QFormLayout *form, const LiveChoice &choice)
{
    m_mqtt = named(new QCheckBox(QStringLiteral("Publish to MQTT")), "mqtt");
    m_mqtt->setChecked(choice.mqtt);
    m_mqttUrl = named(new QLineEdit(choice.mqttUrl), "mqttUrl");
    m_mqttUrl->setPlaceholderText(QStringLiteral("mqtt[s]://[user@]host[:port]/topic"));
    // Set by hand because the connect below acts only on later toggles.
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
    // Which archive, named: the one Open archive... reads unless another is chosen.
    m_stationArchive = choice.stationArchive;
    // Shows the chosen archive, or the station's when none was chosen. The placeholder shows the
    // station's archive again if the field is cleared.
    m_archivePath = named(new QLineEdit(QDir::toNativeSeparators(choice.archivePath.isEmpty() ? choice.stationArchive
                                                                                          : choice.archivePath)),
                          "archivePath");
    m_archivePath->setPlaceholderText(QDir::toNativeSeparators(choice.stationArchive));
    m_archivePath->setEnabled(choice.archive);
    auto *other = named(new QPushButton(QStringLiteral("Other file...")), "archiveOther");
    other->setEnabled(choice.archive);
    connect(other, &QPushButton::clicked, this, &LiveSourceDialog::chooseArchive);
    connect(m_archive, &QCheckBox::toggled, m_archivePath, &QWidget::setEnabled);
    connect(m_archive, &QCheckBox::toggled, other, &QWidget::setEnabled);
    auto *row = new QHBoxLayout;
    row->addWidget(m_archivePath, 1);
    row->addWidget(other);
    form->addRow(m_archive, row);
}

void LiveSourceDialog::chooseArchive()
{
    // With DontConfirmOverwrite an existing archive can be picked without an overwrite question.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Archive"), m_archivePath->text(),
                                                      QStringLiteral("SQLite archives (*.sqlite *.db);;All files (*)"),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    // An empty path means the dialog was cancelled, and the current text stays.
    if (!path.isEmpty())
        m_archivePath->setText(QDir::toNativeSeparators(path));
}

void LiveSourceDialog::submitToggled(bool on)
{
    for (QWidget *field : {static_cast<QWidget *>(m_callsign), static_cast<QWidget *>(m_location),
                           static_cast<QWidget *>(m_norad), static_cast<QWidget *>(m_submitUrl)})
        field->setEnabled(on);
    // A submit error is cleared once submitting is off, because accept checks the submit setup
    // only while the box is checked.
    if (!on)
        m_submitError->hide();
}

namespace {
// Every message under the row begins as a sentence, whichever field it names.
QString asSentence(QString text)
{
    // Only the first letter is raised: a message beginning with "the call sign" becomes "The call
    // sign"; an empty text is left as it is.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
}

// A station that cannot submit is said here, where it can be mended, not
// after reception started.
void LiveSourceDialog::fixSatellite(const QString &call)
{
    // The field is disabled, but choice() still reads its text, so the fixed call sign is checked
    // and saved like a typed one.
    m_satellite->setText(call);
    m_satellite->setEnabled(false);
    m_satellite->setToolTip(QStringLiteral("set by --source"));
}

void LiveSourceDialog::accept()
{
    // An empty satellite is allowed and means every sender's frames count; any other text must
    // parse as a call sign.
    if (const QString satellite = choice().satellite; !satellite.isEmpty() && !BeaconSource::parse(satellite)) {
        m_satelliteError->setText(satellite + QLatin1String(" is no call sign"));
        m_satelliteError->show();
        return;
    }
    if (m_submit->isChecked()) {
        // choice() builds the whole choice afresh from the controls, so the check sees exactly
        // what would be returned.
        if (const Result<SubmitSetup> setup = choice().submitSetup(); !setup) {
            m_submitError->setText(asSentence(FailureText(setup.failure())));
            m_submitError->show();
            return;
        }
    }
    if (m_mqtt->isChecked()) {
        // The same trimmed text that choice() stores as mqttUrl is parsed here.
        if (const Result<MqttAddress> address = ParseMqttAddress(m_mqttUrl->text().trimmed(), MqttFieldName); !address) {
            m_mqttError->setText(FailureText(address.failure()));
            m_mqttError->show();
            return;
        }
    }
    QDialog::accept();
}

void LiveSourceDialog::kindChanged()
{
    // Only the chosen kind's controls are editable; the others keep their values, which are still
    // read and saved.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        for (QWidget *control : m_pages[i].controls)
            control->setEnabled(int(i) == m_kind->checkedId());
    }
}

void LiveSourceDialog::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Recording folder"), m_folder->text());
    // An empty result means the dialog was cancelled, and the folder stays as it was.
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}
