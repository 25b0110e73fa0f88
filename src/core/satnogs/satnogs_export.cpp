#include "satnogs_export.h"

#include "beacon/reception_instant.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {
constexpr qsizetype TimeLength = 19;   // "YYYY-MM-DD HH:MM:SS"
constexpr char Separator = '|';
constexpr QByteArrayView Bom("\xEF\xBB\xBF");

struct Row
{
    qint64 msecs;
    QByteArray ax25;
    QString observer;
};

// A few stations hear thousands of frames: each name is decoded once and
// its text shared by every row that names it.
class StationNames
{
public:
    QString operator()(QByteArrayView utf8)
    {
        const auto known = m_names.constFind(utf8);
        if (known != m_names.cend())
            return *known;
        return *m_names.insert(utf8, QString::fromUtf8(utf8));
    }

private:
    QHash<QByteArrayView, QString> m_names;   // views into the export's text
};

// "YYYY-MM-DD HH:MM:SS" in UTC, from 1970 on: our binary time stamps hold
// nothing earlier.
std::optional<qint64> readTime(QByteArrayView text)
{
    if (text.size() != TimeLength || text[4] != '-' || text[10] != ' ')
        return std::nullopt;
    const std::optional<qint64> msecs = ReceptionMsecs(text);
    if (!msecs || *msecs < 0)
        return std::nullopt;
    return msecs;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// QByteArray::fromHex passes over what is no digit; a row must be hex throughout.
std::optional<QByteArray> readHex(QByteArrayView text)
{
    if (text.isEmpty() || text.size() % 2)
        return std::nullopt;
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = char(high << 4 | low);
    }
    return bytes;
}

// "TIME|HEX|...|OBSERVER": the third field is not read, and the observer is
// the rest of the line, so a bar in a station's name stays in it.
std::optional<Row> readRow(QByteArrayView line, StationNames &names)
{
    const qsizetype first = line.indexOf(Separator);
    const qsizetype second = first < 0 ? -1 : line.indexOf(Separator, first + 1);
    const qsizetype third = second < 0 ? -1 : line.indexOf(Separator, second + 1);
    if (third < 0)
        return std::nullopt;
    const std::optional<qint64> msecs = readTime(line.first(first));
    if (!msecs)
        return std::nullopt;
    std::optional<QByteArray> ax25 = readHex(line.sliced(first + 1, second - first - 1));
    if (!ax25)
        return std::nullopt;
    return Row{*msecs, std::move(*ax25), names(line.sliced(third + 1))};
}

// Calls take(line, number) for each line, its line end (LF or CR LF) cut off.
template <typename Take>
void forEachLine(QByteArrayView text, Take &&take)
{
    if (text.startsWith(Bom))
        text = text.sliced(Bom.size());
    qsizetype number = 0;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!take(line, ++number))
            return;
    }
}

bool isBlank(QByteArrayView line)
{
    return line.trimmed().isEmpty();
}
}

bool LooksLikeSatnogsExport(QByteArrayView head)
{
    head = head.first(std::min(head.size(), SatnogsHeadLength));
    if (head.contains(char(0xC0)))
        return false;
    bool found = false;
    StationNames names;
    forEachLine(head, [&](QByteArrayView line, qsizetype) {
        found = readRow(line, names).has_value();
        return !found;
    });
    return found;
}

SatnogsExport ReadSatnogsExport(QByteArrayView text)
{
    SatnogsExport result;
    std::vector<Row> rows;
    StationNames names;
    forEachLine(text, [&](QByteArrayView line, qsizetype number) {
        if (isBlank(line))
            return true;
        if (std::optional<Row> row = readRow(line, names)) {
            rows.push_back(std::move(*row));
        } else if (result.badRows++ == 0) {
            result.firstBadLine = number;
        }
        return true;
    });

    // Newest first in the file: reversed, rows of the same second keep the
    // order in which they were heard.
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.msecs < b.msecs; });

    // A copy counts with the first hearing of its bytes as long as it falls
    // within the window from that first time, so a frame the satellite sends
    // again the next pass counts again.
    QHash<QByteArray, size_t> firstHeard;
    for (Row &row : rows) {
        const auto known = firstHeard.constFind(row.ax25);
        if (known != firstHeard.cend()
            && row.msecs - result.frames[*known].msecsSinceEpoch <= DuplicateWindowMsecs) {
            QStringList &observers = result.frames[*known].observers;
            if (!row.observer.isEmpty() && !observers.contains(row.observer))
                observers << row.observer;
            continue;
        }
        firstHeard.insert(row.ax25, result.frames.size());
        HeardFrame frame{row.msecs, std::move(row.ax25), {}};
        if (!row.observer.isEmpty())
            frame.observers << row.observer;
        result.frames.push_back(std::move(frame));
    }
    return result;
}
