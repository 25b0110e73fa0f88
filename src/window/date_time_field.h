#pragma once

#include <QDateTime>
#include <QLineEdit>

#include <optional>

// An instant in UTC typed whole as ISO text: "2024-01-01 00:00", with
// seconds, with a "T", or a date alone for its midnight. Unlike a spin box
// of sections it takes what is typed over a selection as typed, and it never
// turns an impossible date into another one: it says what is wrong instead.
class DateTimeField : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateTimeField(const QString &format, QWidget *parent = nullptr);

    // Shows `utc` in the field's format.
    void setDateTime(const QDateTime &utc);
    // The instant typed; none while the text is not one.
    std::optional<QDateTime> dateTime() const;
    // Why the text is no instant, naming the text; empty when it is one.
    QString problem() const;
    // Marks the field as refused (or no more): the user sees where to mend.
    void setRefused(bool refused);

private:
    QString m_format;
};

// Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss", with a "T"
// for the space and an optional "Z" or " UTC", as UTC; none otherwise.
std::optional<QDateTime> ParseUtcDateTime(const QString &text);

// Two fields read as a span: why it cannot be one (a field that is no
// instant, marked; or the start not before the end, both marked), empty
// when it can.
QString SpanProblem(DateTimeField &from, DateTimeField &to);
