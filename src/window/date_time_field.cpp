/*
 * Parses and shows UTC instants typed as ISO text in a line edit, and checks two such fields as a
 * span. One shared pattern decides whether the text has the right shape. ParseUtcDateTime then
 * builds a QDate and a QTime and refuses impossible values rather than rolling them over.
 * problem() reports the first failure in the order: empty, wrong shape, impossible date.
 * SpanProblem checks each field, then the order of the two, and marks the faulty fields red until
 * the user types in them.
 */
#include "date_time_field.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {
// The shape of the text, before asking whether its numbers make an instant.
const QRegularExpression &isoShape()
{
    // A date alone, or a time without seconds, also matches, so "2024-02-30" passes here and is
    // refused only once it becomes a QDate.
    static const QRegularExpression shape(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?)?(?:Z| UTC)?$"));
    return shape;
}
}

std::optional<QDateTime> ParseUtcDateTime(const QString &text)
{
    const QRegularExpressionMatch match = isoShape().match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Absent groups capture empty text, which toInt reads as 0: "2024-01-01" is its midnight, and
    // "2024-01-01 10:05" has second 0.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

DateTimeField::DateTimeField(const QString &format, QWidget *parent) : QLineEdit(parent), m_format(format)
{
    setPlaceholderText(format);
    // Room for the longest text of the format and a little more.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00 ")) + 12);
    // Only typing emits textEdited, so setDateTime has to clear the mark itself.
    connect(this, &QLineEdit::textEdited, this, [this] { setRefused(false); });
}

void DateTimeField::setDateTime(const QDateTime &utc)
{
    setText(utc.toUTC().toString(m_format));
    setRefused(false);
}

std::optional<QDateTime> DateTimeField::dateTime() const
{
    return ParseUtcDateTime(text());
}

QString DateTimeField::problem() const
{
    const QString typed = text().trimmed();
    if (typed.isEmpty())
        return QStringLiteral("no date typed: write it as %1").arg(m_format);
    if (!isoShape().match(typed).hasMatch())
        return QStringLiteral("%1 is not a date and time: write it as %2").arg(typed, m_format);
    if (!dateTime())
        return QStringLiteral("%1 is no such date or time").arg(typed);
    return QString();
}

void DateTimeField::setRefused(bool refused)
{
    setStyleSheet(refused ? QStringLiteral("QLineEdit { border: 2px solid #C00000; }") : QString());
}

QString SpanProblem(DateTimeField &from, DateTimeField &to)
{
    // The from field is checked first, so only the first bad field is marked and focused.
    for (DateTimeField *field : {&from, &to}) {
        if (const QString problem = field->problem(); !problem.isEmpty()) {
            field->setRefused(true);
            field->setFocus(Qt::OtherFocusReason);
            return problem;
        }
    }
    // Both fields hold instants here, since any problem returned above; equal instants are refused
    // too.
    if (*from.dateTime() >= *to.dateTime()) {
        from.setRefused(true);
        to.setRefused(true);
        return QStringLiteral("the span ends before it begins: %1 is not before %2").arg(from.text().trimmed(), to.text().trimmed());
    }
    return QString();
}
