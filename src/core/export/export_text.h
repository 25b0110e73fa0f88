#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QIODevice;

// The text of the export files: Latin-1 in the file's form of the locale's
// numbers, padded columns, CR LF lines, and the block that gathers the bytes.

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

// `source` followed by blanks up to `width` characters; a text as long or
// longer is returned whole, never shortened.
QString PadRight(const QString &source, int width);

// A text for each of the 256 values of a byte, made once and then copied:
// every channel value, and so its text in any export, is a function of one
// byte, which turns millions of number conversions into 256.
class ByteTexts
{
public:
    explicit ByteTexts(const std::function<QByteArray(unsigned char)> &textOf);

    QByteArrayView operator[](unsigned char b) const
    {
        return QByteArrayView(m_texts.constData() + b * m_width, m_length[b]);
    }
    // Copies the text of `b` to `out` and returns the end of the text. The
    // copy is made in words of eight bytes, so up to width() bytes from `out`
    // are written: a few moves instead of a call per short text.
    char *copy(char *out, unsigned char b) const
    {
        const char *text = m_texts.constData() + b * m_width;
        // The common widths as copies of a size known here: a loop would read
        // the width again after every store to `out`.
        switch (m_width) {
        case 8: std::memcpy(out, text, 8); break;
        case 16: std::memcpy(out, text, 16); break;
        case 24: std::memcpy(out, text, 24); break;
        case 32: std::memcpy(out, text, 32); break;
        default:
            for (qsizetype i = 0; i < m_width; i += 8)
                std::memcpy(out + i, text + i, 8);
        }
        return out + m_length[b];
    }
    // The longest text rounded up to a multiple of eight.
    qsizetype width() const { return m_width; }

private:
    QByteArray m_texts;   // the text of b from b * m_width, padded
    std::array<qsizetype, 256> m_length{};
    qsizetype m_width = 8;
};

// Writes all `size` bytes to `device`; false once it takes nothing more.
bool WriteAll(QIODevice &device, const char *data, qint64 size);

// Gathers an export's bytes and hands them to the device about a megabyte at
// a time: millions of short lines cost a few hundred writes. The writers put
// their bytes straight into the block through room() and advance().
class BlockOutput
{
public:
    explicit BlockOutput(QIODevice &device);
    BlockOutput(const BlockOutput &) = delete;
    BlockOutput &operator=(const BlockOutput &) = delete;

    // Where at least `size` more bytes may be written; what is written there
    // counts once advance() is given the end of it.
    char *room(qsizetype size)
    {
        if (m_used + size > m_capacity)
            makeRoom(size);
        return m_block.get() + m_used;
    }
    void advance(const char *end) { m_used = end - m_block.get(); }

    void append(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;   // an empty view may hold no pointer at all
        char *out = room(bytes.size());
        std::memcpy(out, bytes.data(), size_t(bytes.size()));
        advance(out + bytes.size());
    }

    // Hands what is gathered to the device. False once the device has taken
    // fewer bytes than it was given; later bytes are then dropped.
    bool flush();
    bool ok() const { return m_ok; }

private:
    void makeRoom(qsizetype size);

    QIODevice &m_device;
    std::unique_ptr<char[]> m_block;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    bool m_ok = true;
};

// Appends `line` as one line of an export text file: one byte a character
// (Latin-1), ended by CR LF. False, and nothing appended, when a character has
// no Latin-1 form.
bool AppendTextLine(BlockOutput &out, QStringView line);
