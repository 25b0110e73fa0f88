/*
 * Reads the submission spool back and writes its lines. SpoolReader applies each checked line in
 * file order: an E line adds an entry and raises nextId, and an S or X line marks an earlier entry
 * done. finish then counts the done entries and keeps the rest, in file order, as waiting. read
 * must come before finish, and finish moves the state out, so each reader serves one read.
 * FrameKey builds a key from an 8-byte time followed by the frame.
 */
#include "spool_format.h"

#include "journal/crc_checked_line.h"

#include <QSet>
#include <QtEndian>

namespace {
class SpoolReader
{
public:
    void read(QByteArrayView bytes)
    {
        m_contents.damagedLines = ForEachCrcCheckedText(bytes, [this](QByteArrayView text) { return apply(text); });
    }

    SpoolContents finish()
    {
        for (SpoolEntry &entry : m_entries) {
            if (m_done.contains(entry.id))
                ++m_contents.doneCount;
            else
                m_contents.waiting.append(std::move(entry));
        }
        return std::move(m_contents);
    }

private:
    bool apply(QByteArrayView text)
    {
        const QList<QByteArrayView> fields = SplitFields(text);
        if (fields.isEmpty() || fields[0].size() != 1)
            return false;
        const std::optional<quint64> id = fields.size() > 1 ? ReadUnsigned(fields[1]) : std::nullopt;
        if (!id || *id == 0)
            return false;
        switch (fields[0][0]) {
        case 'E':
            // An E line needs exactly an id, milliseconds and hex: "E 7 1500 0A1B" gives entry 7
            // holding two bytes and sets nextId to 8.
            return fields.size() == 4 && entry(*id, fields[2], fields[3]);
        case 'S':
        case 'X':
            // An end before its entry, or for an entry never seen, ends nothing.
            if (fields.size() != 2 || !m_ids.contains(*id))
                return false;
            // A second end for the same id still returns true and leaves doneCount unchanged,
            // since the set holds each id once.
            m_done.insert(*id);
            return true;
        default:
            return false;
        }
    }

    bool entry(quint64 id, QByteArrayView msecsText, QByteArrayView hex)
    {
        const std::optional<qint64> msecs = ReadMsecs(msecsText);
        // Ids only grow: one seen before, or a smaller one, is not an entry of ours.
        if (!msecs || hex.isEmpty() || hex.size() > 2 * MaxSpoolFrameLength || !IsUpperHex(hex) || id < m_contents.nextId)
            return false;
        m_entries.append(SpoolEntry{id, *msecs, QByteArray::fromHex(hex.toByteArray())});
        m_ids.insert(id);
        m_contents.nextId = id + 1;
        return true;
    }

    SpoolContents m_contents;
    QList<SpoolEntry> m_entries;
    QSet<quint64> m_ids;
    QSet<quint64> m_done;
};
}

SpoolContents ReadSpool(QByteArrayView bytes)
{
    SpoolReader reader;
    reader.read(bytes);
    return reader.finish();
}

QByteArray SpoolEntryLine(const SpoolEntry &entry)
{
    return CrcCheckedLine("E " + QByteArray::number(entry.id) + ' ' + QByteArray::number(entry.msecs) + ' '
                  + entry.frame.toHex().toUpper());
}

QByteArray SpoolSentLine(quint64 id)
{
    return CrcCheckedLine("S " + QByteArray::number(id));
}

QByteArray SpoolSetAsideLine(quint64 id)
{
    return CrcCheckedLine("X " + QByteArray::number(id));
}

QByteArray FrameKey(QByteArrayView frame, qint64 receivedMsecs)
{
    QByteArray bytes(8, Qt::Uninitialized);
    // The time is stored big-endian, so for times from 1970 on, keys compare as bytes in time
    // order; the same frame at another time gives another key.
    qToBigEndian(receivedMsecs, bytes.data());
    return bytes.append(frame);
}
