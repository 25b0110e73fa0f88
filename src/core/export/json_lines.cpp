#include "json_lines.h"

#include "blocks_in_order.h"
#include "export_text.h"

#include "beacon/beacon_store.h"
#include "limits/beacon_levels.h"
#include "orbit/beacon_places.h"
#include "text/date_text.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>
#include <cstring>
#include <vector>

// A pipeline may read millions of these lines: each is written straight into
// the output block from tables made once, without a string per field.
namespace {
constexpr char SlotKey[] = "{\"slot\":";
constexpr char AddressKey[] = ",\"address\":\"";
constexpr char RxTimeKey[] = "\",\"rx_time\":\"";
constexpr char SecondsKey[] = "\",\"obc_seconds\":";
constexpr char TimeKey[] = ",\"obc_time\":\"";
constexpr char ValuesKey[] = "\",\"values\":[";
constexpr char PortKey[] = "],\"port\":";
constexpr char End[] = "}";
constexpr char ObserversKey[] = ",\"observers\":[";
constexpr char ObserversEnd[] = "]}";
constexpr char LimitsKey[] = ",\"limits\":{";
constexpr qsizetype IntegerLength = 10;   // a quint32 or a slot

template <qsizetype N>
char *put(char *out, const char (&text)[N])
{
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// U+0000 to U+00FF inside a JSON string.
QByteArray jsonChar(unsigned char u)
{
    switch (u) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    if (u < 0x20 || u == 0x7F) {
        static const char hex[] = "0123456789abcdef";
        return QByteArray("\\u00") + hex[u >> 4] + hex[u & 0xF];
    }
    return QString(QChar(u)).toUtf8();
}

// Shortest text that reads back to the same double.
QByteArray shortestNumber(double value)
{
    char text[32];
    return QByteArray(text, std::to_chars(text, text + sizeof text, value).ptr - text);
}

// The "values" array's texts in cells of one size, with the comma before
// each but the first and the text's length in the cell's last byte: a value
// is one copy of a size known to the compiler, out of one table.
class ValueCells
{
public:
    static constexpr size_t Width = 32;

    ValueCells() : m_cells(ChannelCount * 256 * Width)
    {
        for (int c = 0; c < ChannelCount; ++c) {
            for (int b = 0; b < 256; ++b) {
                const QByteArray text = (c ? "," : "") + shortestNumber(ChannelValue(c, uchar(b)));
                Q_ASSERT(size_t(text.size()) < Width);
                char *cell = m_cells.data() + (size_t(c) * 256 + size_t(b)) * Width;
                std::memcpy(cell, text.constData(), size_t(text.size()));
                cell[Width - 1] = char(text.size());
            }
        }
    }

    // Writes the beacon's values, Width bytes beyond the last.
    char *copy(char *out, const unsigned char *frame) const
    {
        const char *channel = m_cells.data();
        for (int c = 0; c < ChannelCount; ++c, channel += 256 * Width) {
            const char *cell = channel + size_t(frame[Channels[size_t(c)].offset]) * Width;
            std::memcpy(out, cell, Width);
            out += cell[Width - 1];
        }
        return out;
    }

private:
    std::vector<char> m_cells;
};

// "Caption":"red_low" of a channel beyond a limit, by channel and level, in
// cells as the values are: the first of a beacon opens the "limits" object.
class LimitCells
{
public:
    static constexpr size_t Width = 64;

    LimitCells() : m_cells(2 * ChannelCount * LimitLevelCount * Width)
    {
        for (const bool first : {false, true}) {
            for (int c = 0; c < ChannelCount; ++c) {
                for (int l = 0; l < LimitLevelCount; ++l) {
                    const QByteArray text = (first ? QByteArray(LimitsKey) : QByteArray(",")) + '"'
                                            + Channels[size_t(c)].caption + "\":\"" + LimitLevelName(LimitLevel(l)) + '"';
                    Q_ASSERT(size_t(text.size()) < Width);
                    char *cell = m_cells.data() + at(first, c, LimitLevel(l));
                    std::memcpy(cell, text.constData(), size_t(text.size()));
                    cell[Width - 1] = char(text.size());
                }
            }
        }
    }

    // Writes the text, Width bytes beyond its end.
    char *copy(char *out, bool first, int channel, LimitLevel level) const
    {
        const char *cell = m_cells.data() + at(first, channel, level);
        std::memcpy(out, cell, Width);
        return out + cell[Width - 1];
    }

private:
    static size_t at(bool first, int channel, LimitLevel level)
    {
        return ((size_t(first) * ChannelCount + size_t(channel)) * LimitLevelCount + size_t(level)) * Width;
    }

    std::vector<char> m_cells;
};

// The texts that depend on nothing that changes: made once for the program's run.
struct JsonTables
{
    JsonTables() : chars(jsonChar) {}
    ByteTexts chars;     // U+0000 to U+00FF in a string
    ValueCells values;
    LimitCells limits;
};

const JsonTables &jsonTables()
{
    static const JsonTables tables;
    return tables;
}

// The JSON string of the address or the reception time is made again only
// when the `N` bytes it is made from differ from the last beacon's: a
// station's call signs and a time stamp's beacons repeat. The bytes compare
// in a few moves.
template <size_t N>
class CachedString
{
public:
    template <typename Make>
    char *copy(char *out, const void *key, Make &&make)
    {
        if (!m_made || std::memcmp(m_key.data(), key, N) != 0) {
            std::memcpy(m_key.data(), key, N);
            m_made = true;
            m_text.resize(0);   // emptied, not cleared: its room serves the next text
            make(m_text);
        }
        std::memcpy(out, m_text.constData(), size_t(m_text.size()));
        return out + m_text.size();
    }

private:
    std::array<unsigned char, N> m_key{};
    bool m_made = false;
    QByteArray m_text;
};

// The decimal digits of numbers that change slowly from line to line, as a
// block's slots and the on-board clock's seconds do: the digits above the last
// four are made again only when they change.
class SlowDigits
{
public:
    char *write(char *out, quint32 value)
    {
        constexpr quint32 Low = 10000;
        const quint32 high = value / Low;
        if (high == 0)
            return std::to_chars(out, out + IntegerLength, value).ptr;
        if (high != m_high) {
            m_highLength = std::to_chars(m_highText, m_highText + sizeof m_highText, high).ptr - m_highText;
            m_high = high;
        }
        std::memcpy(out, m_highText, sizeof m_highText);
        out += m_highLength;
        const quint32 low = value % Low;
        std::memcpy(out, TwoDigits + 2 * (low / 100), 2);
        std::memcpy(out + 2, TwoDigits + 2 * (low % 100), 2);
        return out + 4;
    }

private:
    static constexpr char TwoDigits[] = "0001020304050607080910111213141516171819"
                                        "2021222324252627282930313233343536373839"
                                        "4041424344454647484950515253545556575859"
                                        "6061626364656667686970717273747576777879"
                                        "8081828384858687888990919293949596979899";
    quint32 m_high = 0;      // 0: none made yet
    char m_highText[8];      // up to 429496
    ptrdiff_t m_highLength = 0;
};

class BeaconJson
{
public:
    explicit BeaconJson(const BeaconLevels *levels = nullptr, const BeaconPlaces *places = nullptr)
        : m_tables(jsonTables()), m_levels(levels), m_places(places)
    {
        const qsizetype charWidth = m_tables.chars.width();
        m_longest = sizeof SlotKey + sizeof AddressKey + sizeof RxTimeKey + sizeof SecondsKey
                    + sizeof TimeKey + sizeof ValuesKey + sizeof PortKey + sizeof End + 3 * IntegerLength
                    + (BeaconFormat::AddressLength + BeaconStore::RxTimeLength) * charWidth + IsoDateTimeLength + ChannelCount;
        m_longest += ChannelCount * qsizetype(ValueCells::Width);
        if (m_levels)
            m_longest += ChannelCount * qsizetype(LimitCells::Width) + 1;
        if (m_places)
            m_longest += BeaconPlaces::LongestJson;
    }

    // The most bytes write() puts out for a slot.
    qsizetype longest(const BeaconStore &store, int slot) const
    {
        const QStringList *observers = store.observers(slot);
        if (!observers)
            return m_longest;
        // A UTF-16 unit is at most three bytes of UTF-8, or six escaped.
        qsizetype room = m_longest + qsizetype(sizeof ObserversKey);
        for (const QString &name : *observers)
            room += 6 * name.size() + 3;
        return room;
    }

    char *write(char *out, const BeaconStore &store, int slot)
    {
        const unsigned char *frame = store.beaconFrame(slot);
        Q_ASSERT(frame);
        out = put(out, SlotKey);
        out = m_slotDigits.write(out, quint32(slot));
        out = put(out, AddressKey);
        out = m_address.copy(out, frame + BeaconFormat::DestinationOffset,
                             [&](QByteArray &text) { appendAddress(text, frame); });
        out = put(out, RxTimeKey);
        // Beacons under the same stamp frame share its text.
        const qsizetype stampFrame = store.stampFrame(slot);
        out = m_rxTime.copy(out, &stampFrame,
                            [&](QByteArray &text) { appendLatin1(text, store.rxTimeBytes(slot)); });
        out = put(out, SecondsKey);
        const quint32 seconds = ObcSeconds(frame);
        out = m_secondsDigits.write(out, seconds);
        out = put(out, TimeKey);
        out = writeObcTime(out, seconds);
        out = put(out, ValuesKey);
        out = m_tables.values.copy(out, frame);
        out = put(out, PortKey);
        // The KISS port is the high nibble of the command byte.
        out = std::to_chars(out, out + IntegerLength, frame[0] >> 4).ptr;
        if (m_levels)
            out = writeLimits(out, frame);
        if (m_places) {
            // Beacons under the same stamp frame were at the same place.
            out = m_orbit.copy(out, &stampFrame, [&](QByteArray &text) {
                if (const std::optional<qint64> msecs = store.rxMsecs(slot))
                    m_places->appendJson(text, double(*msecs) / 1000);
            });
        }
        if (const QStringList *observers = store.observers(slot))
            return writeObservers(out, *observers);
        return put(out, End);
    }

private:
    // Only a beacon with a value out of its range says which, by caption.
    char *writeLimits(char *out, const unsigned char *frame) const
    {
        const char *const start = out;
        m_levels->forEachOut(
            frame, [&](int channel, LimitLevel level) { out = m_tables.limits.copy(out, out == start, channel, level); });
        if (out != start)
            *out++ = '}';
        return out;
    }

    // Only a beacon of a database export lists the stations that heard it.
    char *writeObservers(char *out, const QStringList &observers) const
    {
        out = put(out, ObserversKey);
        for (qsizetype i = 0; i < observers.size(); ++i) {
            if (i)
                *out++ = ',';
            *out++ = '"';
            // Bytes from U+0080 on are UTF-8 already and go as they are.
            for (const char b : observers[i].toUtf8()) {
                const unsigned char u = static_cast<unsigned char>(b);
                if (u >= 0x80) {
                    *out++ = b;
                    continue;
                }
                const QByteArrayView text = m_tables.chars[u];
                std::memcpy(out, text.data(), size_t(text.size()));
                out += text.size();
            }
            *out++ = '"';
        }
        return put(out, ObserversEnd);
    }

    // The bytes both call signs are read from.
    static constexpr size_t AddressBytes =
        BeaconFormat::SourceOffset + BeaconFormat::CallSignLength - BeaconFormat::DestinationOffset;
    void appendAddress(QByteArray &text, const unsigned char *frame) const
    {
        ForEachAddressChar(frame, [&](char16_t c) { text += m_tables.chars[static_cast<unsigned char>(c)]; });
    }
    // A time stamp before every beacon makes this text for every line.
    void appendLatin1(QByteArray &text, QByteArrayView latin1) const
    {
        const qsizetype start = text.size();
        text.resize(start + (latin1.size() + 1) * m_tables.chars.width());
        char *end = text.data() + start;
        for (const char b : latin1)
            end = m_tables.chars.copy(end, static_cast<unsigned char>(b));
        text.truncate(end - text.constData());
    }

    // The on-board clock, its date made again only when the day changes:
    // beacons come seconds apart.
    char *writeObcTime(char *out, quint32 seconds)
    {
        constexpr quint32 Day = quint32(SecsPerDay);
        const quint32 day = seconds / Day;
        if (day != m_obcDay) {
            WriteIsoDateTime(m_obcDayText, day * Day);
            m_obcDay = day;
        }
        std::memcpy(out, m_obcDayText, DateAndT);
        out += DateAndT;
        const quint32 second = seconds % Day;
        out = twoDigits(out, second / 3600);
        *out++ = ':';
        out = twoDigits(out, second / 60 % 60);
        *out++ = ':';
        return twoDigits(out, second % 60);
    }
    static char *twoDigits(char *out, quint32 value)
    {
        *out++ = char('0' + value / 10);
        *out++ = char('0' + value % 10);
        return out;
    }

    const JsonTables &m_tables;
    const BeaconLevels *m_levels;
    const BeaconPlaces *m_places;
    CachedString<AddressBytes> m_address;
    CachedString<sizeof(qsizetype)> m_orbit;    // by stamp frame
    CachedString<sizeof(qsizetype)> m_rxTime;   // by stamp frame
    qsizetype m_longest;
    static constexpr qsizetype DateAndT = 11;   // "YYYY-MM-DDT"
    SlowDigits m_slotDigits;
    SlowDigits m_secondsDigits;
    quint32 m_obcDay = ~quint32(0);
    char m_obcDayText[IsoDateTimeLength];
};
}

// Blocks of this many lines are made on every core at once: millions of
// lines take half the time on two. A block is about 400 kB, so it is still in the
// core's cache when it is written; blocks of megabytes went out to memory
// and back, and made the listing a tenth slower.
constexpr int LinesPerBlock = 2048;

bool WriteJsonLines(QIODevice &device, const BeaconStore &store, const LimitSet *limits,
                    const BeaconPlaces *places)
{
    const std::optional<BeaconLevels> levels =
        limits && limits->any() ? std::optional<BeaconLevels>(*limits) : std::nullopt;
    const BeaconLevels *watched = levels && levels->any() ? &*levels : nullptr;
    const int count = store.BeaconCount();
    const auto makeBlock = [&](int block, QByteArray &out) {
        BeaconJson json(watched, places);
        const int first = block * LinesPerBlock + 1;
        const int last = std::min(count, first + LinesPerBlock - 1);
        qsizetype used = 0;
        for (int slot = first; slot <= last; ++slot) {
            const qsizetype room = json.longest(store, slot) + 1;
            if (used + room > out.size())
                out.resize(used + qsizetype(last - slot + 1) * room);
            char *line = json.write(out.data() + used, store, slot);
            *line++ = '\n';
            used = line - out.constData();
        }
        out.truncate(used);
    };
    const auto writeBlock = [&](const QByteArray &block) { return device.write(block) == block.size(); };
    return WriteBlocksInOrder((count + LinesPerBlock - 1) / LinesPerBlock, makeBlock, writeBlock);
}

void AppendBeaconJson(QByteArray &out, const BeaconStore &store, int slot, const BeaconLevels *levels)
{
    BeaconJson json(levels && levels->any() ? levels : nullptr);
    const qsizetype start = out.size();
    out.resize(start + json.longest(store, slot));
    out.truncate(json.write(out.data() + start, store, slot) - out.constData());
}
