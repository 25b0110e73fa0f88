#include "two_line_elements.h"

#include "orbit/sgp4.h"
#include "text/date_text.h"
#include "text/file_line_text.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
constexpr qsizetype LineColumns = 69;

// A line of the file with its 1-based number. text is a view into the caller's buffer and stays
// valid only as long as that buffer does.
struct NumberedLine
{
    int number;
    QByteArrayView text;
};

// The lines of the file with their numbers, trailing blanks cut. Lines end in
// LF, CR LF or CR alone.
QList<NumberedLine> splitLines(QByteArrayView text)
{
    QList<NumberedLine> lines;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    int number = 0;
    while (!text.isEmpty()) {
        qsizetype end = 0;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        QByteArrayView line = text.first(end);
        while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t'))
            line.chop(1);
        lines.append({++number, line});
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        text = text.sliced(std::min(end + 1, text.size()));
    }
    return lines;
}

// The line's digit must stand alone, followed by a space or by the end of the line, so "10 ..." is
// not a set line.
bool isSetLine(QByteArrayView line, char which)
{
    return !line.isEmpty() && line[0] == which && (line.size() == 1 || line[1] == ' ');
}

// Columns `first` to `last` of a line, counted from 1 as the format does.
QByteArrayView columns(QByteArrayView line, int first, int last)
{
    // The line must hold at least `last` columns. read checks 69 columns before any field is
    // taken.
    return line.sliced(first - 1, last - first + 1);
}

QString shown(QByteArrayView field)
{
    return QString::fromLatin1(field.trimmed());
}

class SetReader
{
public:
    SetReader(NumberedLine first, NumberedLine second) : m_first(first), m_second(second) {}

    // The set the two lines make, or nothing with `reason` and its line.
    std::optional<ElementSet> read()
    {
        // Both lines are checked for length and checksum before any field is read. m_at keeps the
        // number of the line that the reason concerns.
        for (const NumberedLine &line : {m_first, m_second}) {
            m_at = line.number;
            // text[0] is the line's digit, '1' or '2', because isSetLine held for both lines.
            if (line.text.size() < LineColumns)
                return fail(QStringLiteral("line %1 of a set has %2 columns; it needs %3")
                                .arg(QLatin1Char(line.text[0]))
                                .arg(line.text.size())
                                .arg(LineColumns));
            const int checksum = ElementLineChecksum(line.text);
            const char given = line.text[LineColumns - 1];
            // The checksum's digit is compared as a character, for example '0' + 4 gives '4'.
            if (given != char('0' + checksum))
                return fail(QStringLiteral("the checksum is %1, but the line's columns add up to %2")
                                .arg(QString::fromLatin1(&given, 1))
                                .arg(checksum));
        }
        ElementSet set;
        m_at = m_first.number;
        const std::optional<double> first = whole(columns(m_first.text, 3, 7), "catalogue number");
        m_at = m_second.number;
        const std::optional<double> second = whole(columns(m_second.text, 3, 7), "catalogue number");
        if (!first || !second)
            return std::nullopt;
        // Both catalogue fields hold only digits, so the comparison as doubles is exact.
        if (*first != *second)
            return fail(QStringLiteral("catalogue number %1 here, %2 on the line before: the lines are of two sets")
                            .arg(*second)
                            .arg(*first));
        set.catalogueNumber = int(*first);

        m_at = m_first.number;
        if (!epoch(set))
            return std::nullopt;
        const std::optional<double> bstar = exponential(columns(m_first.text, 54, 61), "drag term (B*)");
        if (!bstar)
            return std::nullopt;
        set.bstar = *bstar;

        m_at = m_second.number;
        const QByteArrayView l2 = m_second.text;
        const std::optional<double> inclination = decimal(columns(l2, 9, 16), "inclination", 0, 180);
        const std::optional<double> node = decimal(columns(l2, 18, 25), "right ascension of the node", 0, 360);
        const std::optional<double> eccentricity = fraction(columns(l2, 27, 33));
        const std::optional<double> perigee = decimal(columns(l2, 35, 42), "argument of perigee", 0, 360);
        const std::optional<double> anomaly = decimal(columns(l2, 44, 51), "mean anomaly", 0, 360);
        // The range 0..100 lets a mean motion of 0 through; the next check rejects it with a
        // message of its own.
        const std::optional<double> motion = decimal(columns(l2, 53, 63), "mean motion", 0, 100);
        if (!inclination || !node || !eccentricity || !perigee || !anomaly || !motion)
            return std::nullopt;
        if (*motion <= 0)
            return fail(QStringLiteral("the mean motion is %1 revolutions a day; it must be more than 0")
                            .arg(shown(columns(l2, 53, 63))));
        set.inclination = *inclination;
        set.ascendingNode = *node;
        set.eccentricity = *eccentricity;
        set.argumentOfPerigee = *perigee;
        set.meanAnomaly = *anomaly;
        set.meanMotion = *motion;
        set.line = m_first.number;
        // Only the first 69 columns are kept, so anything after the checksum is dropped.
        set.line1 = m_first.text.first(LineColumns).toByteArray();
        set.line2 = m_second.text.first(LineColumns).toByteArray();
        return set;
    }

    int line() const { return m_at; }
    const QString &reason() const { return m_reason; }

private:
    std::nullopt_t fail(const QString &reason)
    {
        m_reason = reason;
        return std::nullopt;
    }

    static bool onlyOf(QByteArrayView field, QByteArrayView allowed)
    {
        return std::all_of(field.begin(), field.end(), [allowed](char c) { return allowed.contains(c); });
    }

    std::optional<double> decimal(QByteArrayView field, const char *name, double low, double high)
    {
        bool ok = false;
        const double value = field.trimmed().toByteArray().toDouble(&ok);
        if (!onlyOf(field, " +-.0123456789") || !ok || !std::isfinite(value))
            return fail(QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(name), shown(field)));
        if (value < low || value > high)
            return fail(QStringLiteral("the %1 %2 is outside %3..%4")
                            .arg(QLatin1String(name), shown(field))
                            .arg(low)
                            .arg(high));
        return value;
    }

    std::optional<double> whole(QByteArrayView field, const char *name)
    {
        if (field.trimmed().isEmpty() || !onlyOf(field.trimmed(), "0123456789"))
            return fail(QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(name), shown(field)));
        return field.trimmed().toByteArray().toDouble();
    }

    // The eccentricity's seven digits follow an implied decimal point.
    std::optional<double> fraction(QByteArrayView field)
    {
        const QByteArrayView digits = field.trimmed();
        if (digits.isEmpty() || !onlyOf(digits, "0123456789"))
            return fail(QStringLiteral("the eccentricity \"%1\" is not seven digits").arg(shown(field)));
        // For example, "1234567" becomes 0.1234567.
        return (QByteArray("0.") + digits.toByteArray()).toDouble();
    }

    // "-12345-4" is -0.12345e-4: a mantissa after an implied decimal point
    // and a power of ten.
    std::optional<double> exponential(QByteArrayView field, const char *name)
    {
        const QByteArrayView text = field.trimmed();
        const auto bad = [&] {
            return fail(QStringLiteral("the %1 \"%2\" is not a number such as 12345-4").arg(QLatin1String(name),
                                                                                            shown(field)));
        };
        if (text.size() < 3)
            return bad();
        const QByteArrayView power = text.last(2);
        QByteArrayView mantissa = text.chopped(2);
        // A blank sign in the power counts as positive. The two-character power leaves at least
        // one character of mantissa, so mantissa[0] below exists.
        if ((power[0] != '-' && power[0] != '+' && power[0] != ' ') || power[1] < '0' || power[1] > '9')
            return bad();
        bool negative = false;
        if (mantissa[0] == '-' || mantissa[0] == '+') {
            negative = mantissa[0] == '-';
            mantissa = mantissa.sliced(1);
        }
        if (mantissa.isEmpty() || !onlyOf(mantissa, "0123456789"))
            return bad();
        // Tracing "-12345-4": the sign is negative, the mantissa 0.12345 and the power -4, which
        // gives -1.2345e-5.
        const double value = (QByteArray("0.") + mantissa.toByteArray()).toDouble()
            * std::pow(10.0, (power[0] == '-' ? -1 : 1) * (power[1] - '0'));
        return negative ? -value : value;
    }

    // Two digits of the year (57 to 99 the 1900s) and the day of the year
    // with its fraction, 1.0 being 1 January's midnight, UTC.
    bool epoch(ElementSet &set)
    {
        const QByteArrayView yearField = columns(m_first.text, 19, 20);
        const QByteArrayView dayField = columns(m_first.text, 21, 32);
        if (!onlyOf(yearField, "0123456789")) {
            fail(QStringLiteral("the epoch's year \"%1\" is not two digits").arg(shown(yearField)));
            return false;
        }
        const int twoDigits = yearField.toInt();
        // "56" gives 2056 and "57" gives 1957.
        const int year = twoDigits < 57 ? 2000 + twoDigits : 1900 + twoDigits;
        const std::optional<double> day = decimal(dayField, "epoch's day", 1, 367);
        if (!day)
            return false;
        const QDate first(year, 1, 1);
        // The day must stay below the year's length plus 1. In a 365-day year, 366.0 fails, while
        // 365.99 is the last moment of 31 December.
        if (*day >= first.daysInYear() + 1) {
            fail(QStringLiteral("the epoch's day %1 is past the end of %2").arg(shown(dayField)).arg(year));
            return false;
        }
        // Days from 1970 to 1 January, plus the fraction past day 1, in seconds. For example, day
        // 1.25 adds 0.25 × SecsPerDay, which is 6 hours.
        set.epoch = double(QDate(1970, 1, 1).daysTo(first)) * SecsPerDay + (*day - 1) * SecsPerDay;
        return true;
    }

    NumberedLine m_first;
    NumberedLine m_second;
    int m_at = 0;
    QString m_reason;
};

// Lists at most five values in ascending order and then "...". For example, {1..7} gives "1, 2, 3,
// 4, 5, ...".
QString numbers(const std::set<int> &values)
{
    QStringList texts;
    for (const int value : values) {
        if (texts.size() == 5) {
            texts.append(QStringLiteral("..."));
            break;
        }
        texts.append(QString::number(value));
    }
    return texts.join(QLatin1String(", "));
}
}

QString UtcText(double utc)
{
    // The floor makes a negative fractional time round down, not towards zero, before the
    // milliseconds are formed.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(utc)) * 1000, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

// Sums the first 68 columns: digits count at face value, '-' counts 1 and every other character
// counts 0. The result is the sum modulo 10; for example, "1-2" gives 4.
int ElementLineChecksum(QByteArrayView line)
{
    int sum = 0;
    for (qsizetype i = 0; i < std::min(line.size(), LineColumns - 1); ++i) {
        if (line[i] >= '0' && line[i] <= '9')
            sum += line[i] - '0';
        else if (line[i] == '-')
            ++sum;
    }
    return sum % 10;
}

QStringList ElementsReading::problemTexts() const
{
    return FileLineTexts(path, problems);
}

ElementsReading ParseElementSets(QByteArrayView text, const QString &path, std::optional<int> catalogueNumber,
                                 double now)
{
    ElementsReading reading;
    reading.path = path;
    const auto problem = [&reading](int line, const QString &reason) { reading.problems.append({line, reason}); };
    const QList<NumberedLine> lines = splitLines(text);
    qsizetype name = -1;   // the line before a set that may be its name
    // A held name line that no set follows is reported, and the hold is cleared either way.
    const auto nameUnused = [&] {
        if (name >= 0) {
            const QByteArrayView unused = lines[name].text;
            problem(lines[name].number,
                    QStringLiteral("\"%1\" is neither a line of a set nor the name line before one")
                        .arg(QString::fromUtf8(unused.first(std::min<qsizetype>(unused.size(), 40)))));
        }
        name = -1;
    };
    std::set<int> others;
    std::set<int> satellites;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const NumberedLine &line = lines[i];
        if (line.text.isEmpty() || line.text.startsWith('#'))
            continue;
        // Blank lines and lines starting with '#' have already been skipped without touching the
        // held name.
        if (isSetLine(line.text, '2')) {
            nameUnused();
            problem(line.number, QStringLiteral("a set's second line without its first line before it"));
            continue;
        }
        if (!isSetLine(line.text, '1')) {
            nameUnused();
            name = i;
            continue;
        }
        // Blank lines between the two, as a CR LF read as two line ends
        // leaves, are passed over.
        qsizetype second = i + 1;
        while (second < lines.size() && lines[second].text.isEmpty())
            ++second;
        // A first line without a second line drops the held name without reporting it.
        if (second >= lines.size() || !isSetLine(lines[second].text, '2')) {
            problem(line.number, QStringLiteral("a set's first line without its second line after it"));
            name = -1;
            continue;
        }
        // The loop then carries on after the second line, even when the pair fails to read.
        i = second;
        SetReader reader(line, lines[second]);
        std::optional<ElementSet> set = reader.read();
        if (!set) {
            problem(reader.line(), reader.reason());
            name = -1;
            continue;
        }
        if (name >= 0) {
            // A name line may carry the "0 " of the three-line form.
            QByteArrayView title = lines[name].text.trimmed();
            if (title.startsWith("0 "))
                title = title.sliced(2).trimmed();
            set->name = QString::fromUtf8(title);
            name = -1;
        }
        // Sets of other catalogue numbers are only counted. They are reported together further
        // down, and only when no set matches.
        if (catalogueNumber && set->catalogueNumber != *catalogueNumber) {
            others.insert(set->catalogueNumber);
            continue;
        }
        satellites.insert(set->catalogueNumber);
        // now is in the same seconds since 1970 as the epoch.
        if (set->epoch > now) {
            problem(set->line, QStringLiteral("the set's epoch %1 is in the future").arg(UtcText(set->epoch)));
            continue;
        }
        const Result<Sgp4> model = Sgp4::Create(*set);
        if (!model) {
            problem(set->line, FailureText(model.failure()));
            continue;
        }
        reading.sets.append(*set);
    }
    nameUnused();

    if (catalogueNumber && satellites.empty() && !others.empty())
        problem(0, QStringLiteral("no set of catalogue number %1 (the station's NORAD); the file holds sets of %2")
                       .arg(*catalogueNumber)
                       .arg(numbers(others)));
    // With no catalogue number given, a file holding more than one satellite keeps none of their
    // sets.
    if (!catalogueNumber && satellites.size() > 1) {
        problem(0, QStringLiteral("sets of %1 satellites (%2): NORAD in conf.ini says which one is ours")
                       .arg(satellites.size())
                       .arg(numbers(satellites)));
        reading.sets.clear();
    }
    // The general complaint is added only when the file is empty or nothing else explains why no
    // set was found.
    if (lines.isEmpty() || (reading.sets.isEmpty() && reading.problems.isEmpty() && others.empty()))
        problem(0, QStringLiteral("holds no two-line element set"));
    // A stable sort keeps file order among sets with equal epochs.
    std::stable_sort(reading.sets.begin(), reading.sets.end(),
                     [](const ElementSet &a, const ElementSet &b) { return a.epoch < b.epoch; });
    return reading;
}

ElementsReading ReadElementsFile(const QString &path, std::optional<int> catalogueNumber, double now)
{
    QFile file(path);
    // An unreadable file gives a single line-0 problem and no sets.
    if (!file.open(QIODevice::ReadOnly)) {
        ElementsReading unread;
        unread.path = path;
        unread.problems.append({0, QStringLiteral("cannot be read: ") + file.errorString()});
        return unread;
    }
    return ParseElementSets(file.readAll(), path, catalogueNumber, now);
}
