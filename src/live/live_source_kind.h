#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "result/result.h"

class LiveSource;

// A setting of a source that the live dialog asks for and remembers.
struct LiveSourceField
{
    enum class Input { Text, Port, SerialDevice, BaudRate };
    QString key;           // under "live/" in the window's settings
    QString controlName;   // the dialog's control, for tests and for screen readers
    Input input = Input::Text;
    QString initial;       // before the dialog saved one
};

// One kind of live source, with all that the command lines, the live dialog
// and the window's settings need to offer it: adding a source is its file
// with its row, and the row in LiveSourceKinds().
struct LiveSourceKind
{
    QString name;          // "tcp": the window's settings key live/source
    QString option;        // "kiss-tcp"
    QString valueName;     // "HOST:PORT"
    QString heard;         // "from a KISS TNC over TCP", in the option's help
    QString detail;        // in brackets after it
    QString notValue;      // "is no HOST:PORT", after a value that is none
    QString title;         // the dialog's choice
    QString fieldsLabel;   // the dialog's label before the fields
    QString missing;       // said when the dialog's fields name no source
    std::vector<LiveSourceField> fields;
    // The option's value for the dialog's fields (in the order of `fields`);
    // empty when they name no source.
    std::function<QString(const QStringList &fields)> valueOf;
    std::function<bool(const QString &value)> accepts;
    // Made from a value it accepts.
    std::function<std::unique_ptr<LiveSource>(const QString &value)> make;
};

// The sources in the order the help and the dialog offer them.
const std::vector<const LiveSourceKind *> &LiveSourceKinds();
// Null for a name no kind has.
const LiveSourceKind *FindLiveSourceKind(const QString &name);

// A source as a command line or the dialog chose it: its kind, and the
// value the kind's option would be given.
struct LiveSourceAddress
{
    const LiveSourceKind *kind = nullptr;
    QString value;
};

std::unique_ptr<LiveSource> MakeLiveSource(const LiveSourceAddress &address);

// The words a program puts around each kind's own in the help of its
// option: "Receive live" + heard + "once the logs are loaded" + (detail) + "".
struct LiveOptionWords
{
    QString receive;
    QString when;
    QString after;
};
void AddLiveSourceOptions(QCommandLineParser &parser, const LiveOptionWords &words);
bool IsLiveSourceOption(const QString &name);
// "--kiss-tcp or --kiss-serial".
QString LiveSourceOptionsText();
// The source the options name; nothing when none is given; a failure in
// words (without the program's name) for two at once or a value that is
// none.
Result<std::optional<LiveSourceAddress>> ReadLiveSourceOption(const QCommandLineParser &parser);
