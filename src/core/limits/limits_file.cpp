/*
 * Reads an INI-style limits file into per-channel limits and mode names, and records a problem for
 * each line it rejects instead of stopping. ParseLimits drops a UTF-8 byte order mark, splits the
 * bytes into numbered lines and feeds each one to a LimitsParser. The parser tracks the current
 * channel and whether the section is being skipped. It routes each key = value line to the limit,
 * hysteresis or mode-name handler, which writes straight into the LimitsReading the parser was
 * given. ReadLimitsFile wraps this for a file on disk.
 */
#include "limits_file.h"

#include "settings/settings_location.h"
#include "text/file_line_text.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
// The limit keys from the lowest to the highest: each must lie at or above
// those before it.
constexpr std::array<const char *, 4> LimitKeys = {"red_low", "yellow_low", "yellow_high", "red_high"};

// Maps an index into LimitKeys to the matching field, so 0 is redLow and 3 is redHigh; the index
// must be below 4.
std::optional<double> &limitAt(ChannelLimits &limits, size_t index)
{
    std::array<std::optional<double> *, 4> order = {&limits.redLow, &limits.yellowLow, &limits.yellowHigh,
                                                    &limits.redHigh};
    return *order[index];
}

// Returns the index in Channels whose caption equals the text ignoring letter case, the first such
// match, or -1 when none does.
int channelByCaption(const QString &caption)
{
    for (int c = 0; c < ChannelCount; ++c) {
        if (caption.compare(QLatin1String(Channels[size_t(c)].caption), Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// A number as C writes it: a point for the decimal mark, no group separators,
// whatever the locale says. "3,5" is refused rather than read as 3 or 35.
std::optional<double> parseNumber(const QString &text, QString *reason)
{
    // Accepts forms such as "12", "12.", ".5" and "-3.5e2", and refuses "1.2.3", "0x10" and the
    // empty string.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression comma(QStringLiteral("^[+-]?\\d*,\\d+$"));
    if (number.match(text).hasMatch()) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // A value that matches but overflows, such as "1e999", is refused here rather than kept as
        // infinity.
        if (ok && std::isfinite(value))
            return value;
    }
    // This check only chooses the message: text with a comma is refused either way.
    if (comma.match(text).hasMatch())
        *reason = QStringLiteral("\"%1\" is not a number: the decimal mark is a point").arg(text);
    else
        *reason = QStringLiteral("\"%1\" is not a number").arg(text);
    return std::nullopt;
}

// A comment may follow a value after a blank.
QString withoutComment(const QString &text)
{
    // Starts at 1, so a ';' or '#' that opens the text stays part of it; only a marker after
    // whitespace starts a comment. "5 ;low" gives "5", while "5;low" is kept whole and then fails
    // as a number.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if ((text[i] == QLatin1Char(';') || text[i] == QLatin1Char('#')) && text[i - 1].isSpace())
            return text.left(i).trimmed();
    }
    return text;
}

QString numberText(double value)
{
    // Uses the fewest digits that read back as the same double, so a message shows 0.1 rather than
    // 0.10000000000000001.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

class LimitsParser
{
public:
    explicit LimitsParser(LimitsReading &reading) : m_reading(reading) {}

    void line(int number, QString text)
    {
        m_line = number;
        text = text.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
            return;
        if (text.startsWith(QLatin1Char('[')))
            return section(withoutComment(text));
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            return problem(QStringLiteral("\"%1\" is neither a [channel] nor a key = value").arg(text));
        if (m_skipping)
            return;   // the section's line said it
        if (m_channel < 0)
            return problem(QStringLiteral("\"%1\" comes before any [channel]").arg(text));
        // Lowercasing the key lets keys match in any letter case; the value loses any trailing
        // comment before it is parsed.
        entry(text.left(equals).trimmed().toLower(), withoutComment(text.mid(equals + 1).trimmed()));
    }

private:
    void problem(const QString &reason) { m_reading.problems.append({m_line, reason}); }

    // The channel and the skip flag are reset before any check. A malformed or unknown section
    // therefore leaves its keys ignored instead of applied to the previous channel.
    void section(const QString &text)
    {
        m_channel = -1;
        m_skipping = true;
        if (!text.endsWith(QLatin1Char(']')))
            return problem(QStringLiteral("\"%1\" is no [channel]: the bracket is not closed").arg(text));
        // Drops the two brackets; the text has already lost a trailing comment, so "[Temp] ; x" is
        // accepted.
        const QString caption = text.mid(1, text.size() - 2).trimmed();
        m_channel = channelByCaption(caption);
        if (m_channel < 0) {
            QStringList known;
            for (const Channel &channel : Channels)
                known.append(QLatin1String(channel.caption));
            return problem(QStringLiteral("unknown channel \"%1\"; the channels are %2")
                               .arg(caption, known.join(QLatin1String(", "))));
        }
        m_skipping = false;
    }

    void entry(const QString &key, const QString &value)
    {
        for (size_t i = 0; i < LimitKeys.size(); ++i) {
            if (key == QLatin1String(LimitKeys[i]))
                return limit(i, value);
        }
        if (key == QLatin1String("hysteresis"))
            return hysteresis(value);
        // The 1–9 digit limit keeps key.toInt() within int range; such keys name a value only
        // under a ModeName channel.
        static const QRegularExpression whole(QStringLiteral("^\\d{1,9}$"));
        if (Channels[size_t(m_channel)].form == DisplayForm::ModeName && whole.match(key).hasMatch())
            return modeName(key.toInt(), value);
        problem(QStringLiteral("unknown key \"%1\"").arg(key));
    }

    void limit(size_t index, const QString &text)
    {
        QString reason;
        const std::optional<double> value = parseNumber(text, &reason);
        if (!value)
            return problem(reason);
        ChannelLimits &limits = m_reading.limits.channels[size_t(m_channel)];
        // The duplicate check comes after parsing, so a repeated but unreadable value reports why
        // it is unreadable.
        if (limitAt(limits, index))
            return problem(QStringLiteral("%1 is given twice; the first stands").arg(QLatin1String(LimitKeys[index])));
        // Checks the new value against each limit already set on this channel: it must not be
        // below a lower key nor above a higher one. For example, red_low 10 followed by yellow_low
        // 5 gives "yellow_low 5 is below red_low 10"; equal values pass.
        for (size_t other = 0; other < LimitKeys.size(); ++other) {
            const std::optional<double> &set = limitAt(limits, other);
            if (!set || other == index)
                continue;
            const bool wrongSide = other < index ? *value < *set : *value > *set;
            if (wrongSide) {
                return problem(QStringLiteral("%1 %2 is %3 %4 %5")
                                   .arg(QLatin1String(LimitKeys[index]), numberText(*value),
                                        other < index ? QStringLiteral("below") : QStringLiteral("above"),
                                        QLatin1String(LimitKeys[other]), numberText(*set)));
            }
        }
        // The value is stored only after every check, so a rejected line leaves the channel as it
        // was.
        limitAt(limits, index) = value;
    }

    void hysteresis(const QString &text)
    {
        QString reason;
        const std::optional<double> value = parseNumber(text, &reason);
        if (!value)
            return problem(reason);
        if (*value < 0)
            return problem(QStringLiteral("hysteresis %1 is negative").arg(text));
        // Hysteresis is a plain double with no 'unset' state, so the channels that have been given
        // one are listed in m_hysteresisSet.
        if (m_hysteresisSet.contains(m_channel))
            return problem(QStringLiteral("hysteresis is given twice; the first stands"));
        m_hysteresisSet.append(m_channel);
        m_reading.limits.channels[size_t(m_channel)].hysteresis = *value;
    }

    void modeName(int value, const QString &name)
    {
        if (name.isEmpty())
            return problem(QStringLiteral("value %1 is given no name").arg(value));
        // emplace leaves an existing entry in place, so the first name stands; the names live in
        // one map shared by all channels.
        if (!m_reading.limits.modeNames.emplace(value, name).second)
            return problem(QStringLiteral("value %1 is named twice; the first stands").arg(value));
    }

    LimitsReading &m_reading;
    int m_line = 0;
    int m_channel = -1;
    bool m_skipping = false;   // under a section that names no channel
    QList<int> m_hysteresisSet;
};
}

QStringList LimitsReading::problemTexts() const
{
    return FileLineTexts(path, problems);
}

LimitsReading ParseLimits(QByteArrayView text, const QString &path)
{
    LimitsReading reading;
    reading.path = path;
    LimitsParser parser(reading);
    // A UTF-8 byte order mark is dropped so it does not become part of the first line.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Lines end in LF, CR LF or CR alone, as conf.ini's may.
    int number = 0;
    while (!text.isEmpty()) {
        qsizetype end = 0;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        parser.line(++number, QString::fromUtf8(text.first(end)));
        // Takes CR LF as a single line end so it does not count as two lines; a lone CR or LF ends
        // a line by itself.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        // min covers a last line with no terminator, where end equals the size. A final line end
        // leaves text empty, so no extra empty line is parsed.
        text = text.sliced(std::min(end + 1, text.size()));
    }
    return reading;
}

LimitsReading ReadLimitsFile(const QString &path)
{
    QFile file(path);
    // A missing file yields an empty reading with no problems.
    if (!file.exists()) {
        LimitsReading none;
        none.path = path;
        return none;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        LimitsReading unread;
        unread.path = path;
        unread.problems.append({0, QStringLiteral("cannot be read: ") + file.errorString()});
        return unread;
    }
    return ParseLimits(file.readAll(), path);
}

QString LimitsFilePath(const QString &programDir)
{
    return ConfigFilePath(programDir, QStringLiteral("limits.ini"));
}
