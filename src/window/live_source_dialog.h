#pragma once

#include "live_source_address.h"

#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSettings;
class QSpinBox;

// What File > Receive live... asks for, and remembers for the next start.
struct LiveChoice
{
    enum class Kind { Tcp, Serial };
    Kind kind = Kind::Tcp;
    QString host = QStringLiteral("localhost");
    int port = 8001;
    QString device;
    qint32 baudRate = KissSerialPort::DefaultBaudRate;
    bool record = true;
    QString recordDirectory;

    // The source chosen; none for an empty host or device.
    std::optional<LiveSourceAddress> address() const;
};

// ~/.local/share/quendar/recordings, or where XDG_DATA_HOME leads.
QString DefaultRecordingDirectory();
// $XDG_CONFIG_HOME/quendar/quendar-decoder.conf: the window's own choices,
// apart from the conf.ini a user writes by hand.
QString WindowSettingsPath();
LiveChoice LoadLiveChoice(const QSettings &settings);
void SaveLiveChoice(QSettings &settings, const LiveChoice &choice);

// The source (a KISS TNC over TCP, or on a serial device from those present,
// or typed) and the recording folder. One row per setting in a form, so that
// another setting is one more row.
class LiveSourceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LiveSourceDialog(const LiveChoice &choice, QWidget *parent = nullptr);

    LiveChoice choice() const;

private:
    void chooseFolder();
    void kindChanged();

    QButtonGroup *m_kind = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QComboBox *m_device = nullptr;
    QComboBox *m_speed = nullptr;
    QCheckBox *m_record = nullptr;
    QLineEdit *m_folder = nullptr;
};
