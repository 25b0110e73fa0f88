/*
 * Derives everything about live sources from the list of kinds: the options and their help, the
 * option check, name lookup and the making of a source. Every function walks LiveSourceKinds() in
 * its order, so a row added there reaches them all.
 */
#include "live_source_kind.h"

#include "live_source.h"

// The rows live beside their sources.
extern const LiveSourceKind KissTcpKind;
extern const LiveSourceKind KissSerialKind;

const std::vector<const LiveSourceKind *> &LiveSourceKinds()
{
    // Built once on first call; this order is the order of help and dialog.
    static const std::vector<const LiveSourceKind *> kinds = {&KissTcpKind, &KissSerialKind};
    return kinds;
}

const LiveSourceKind *FindLiveSourceKind(const QString &name)
{
    for (const LiveSourceKind *kind : LiveSourceKinds()) {
        if (kind->name == name)
            return kind;
    }
    return nullptr;
}

std::unique_ptr<LiveSource> MakeLiveSource(const LiveSourceAddress &address)
{
    // The kind must be set and the value one it accepts, as ReadLiveSourceOption ensures.
    return address.kind->make(address.value);
}

void AddLiveSourceOptions(QCommandLineParser &parser, const LiveOptionWords &words)
{
    for (const LiveSourceKind *kind : LiveSourceKinds()) {
        const QString help =
            QStringLiteral("%1 %2 %3 (%4)%5.").arg(words.receive, kind->heard, words.when, kind->detail, words.after);
        parser.addOption(QCommandLineOption(kind->option, help, kind->valueName));
    }
}

bool IsLiveSourceOption(const QString &name)
{
    for (const LiveSourceKind *kind : LiveSourceKinds()) {
        if (kind->option == name)
            return true;
    }
    return false;
}

QString LiveSourceOptionsText()
{
    QStringList options;
    for (const LiveSourceKind *kind : LiveSourceKinds())
        options.append(QLatin1String("--") + kind->option);
    // Two kinds give "--a or --b"; a single kind gives just its option.
    const QString last = options.takeLast();
    return options.isEmpty() ? last : options.join(QStringLiteral(", ")) + QLatin1String(" or ") + last;
}

Result<std::optional<LiveSourceAddress>> ReadLiveSourceOption(const QCommandLineParser &parser)
{
    std::optional<LiveSourceAddress> chosen;
    for (const LiveSourceKind *kind : LiveSourceKinds()) {
        if (!parser.isSet(kind->option))
            continue;
        // A second option set fails, naming the earlier one first.
        if (chosen) {
            return Failure{QStringLiteral("--%1 and --%2 exclude each other").arg(chosen->kind->option, kind->option),
                           {}, {}};
        }
        const QString value = parser.value(kind->option);
        // The value is checked before it is kept, so make only sees accepted values.
        if (!kind->accepts(value))
            return Failure{value + QLatin1Char(' ') + kind->notValue, {}, {}};
        chosen = LiveSourceAddress{kind, value};
    }
    // Empty when no option was set.
    return chosen;
}
