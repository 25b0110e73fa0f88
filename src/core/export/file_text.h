#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// Export files hold Latin-1, one byte a character, and a number in them must
// read as a number in any locale. Where the locale's decimal sign, digits or
// minus sign have no Latin-1 form, the file has ".", ASCII digits and "-" in
// their place; the window keeps showing the locale's own.
class FileTextForm
{
public:
    explicit FileTextForm(const QLocale &locale = QLocale());

    // A text as the window shows it, in the file's form.
    QString text(QString shown) const;
    // Its bytes in the file; nothing when a character is left that has no
    // Latin-1 form.
    std::optional<QByteArray> bytes(const QString &shown) const;

private:
    QList<std::pair<QString, QString>> m_replacements;   // the locale's text, the file's
};

// One byte a character; nothing when a character has no Latin-1 form, so that
// a file never holds a "?" for a lost character.
std::optional<QByteArray> Latin1Bytes(QStringView text);
