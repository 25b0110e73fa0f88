#include "beacon_archive.h"

#include "archive_dialect.h"
#include "archive_schema.h"
#include "sql_error_text.h"
#include "satnogs/satnogs_export.h"

#include "beacon/beacon_format.h"
#include "beacon/channel_table.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {
// What the columns of a beacon read back are, in order.
const QString BeaconColumns = QStringLiteral("id, frame, rx_ms, time_from, time_text, source_kind, source_name, stations");
// Stations are kept one a line: no station name of an export holds a line break.
const QChar StationSeparator = QLatin1Char('\n');

// An empty text, which a null QString would bind as NULL.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant nullableMsecs(const std::optional<qint64> &msecs)
{
    return msecs ? QVariant(qlonglong(*msecs)) : QVariant(QMetaType::fromType<qlonglong>());
}

QString insertStatement()
{
    QString columns = QStringLiteral("frame, rx_ms, time_from, time_text, source_kind, source_name, stations, port, "
                                     "obc_seconds, decoded_by");
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    for (const char *column : ValueColumns) {
        columns += QStringLiteral(", ") + QLatin1String(column);
        marks += QStringLiteral(", ?");
    }
    return QStringLiteral("INSERT INTO beacons (%1) VALUES (%2) ON CONFLICT DO NOTHING").arg(columns, marks);
}

QString redecodeStatement()
{
    QString sets = QStringLiteral("port = ?, obc_seconds = ?, decoded_by = ?");
    for (const char *column : ValueColumns)
        sets += QStringLiteral(", %1 = ?").arg(QLatin1String(column));
    return QStringLiteral("UPDATE beacons SET %1 WHERE id = ?").arg(sets);
}

// The port, the on-board seconds and the values a frame decodes to, bound
// from position `first` on; a frame of another length than a beacon's
// decodes to zeros.
int bindDecoded(QSqlQuery &query, int first, const QByteArray &frame)
{
    const bool beacon = frame.size() == BeaconFormat::FrameLength;
    const auto *bytes = reinterpret_cast<const unsigned char *>(frame.constData());
    query.bindValue(first++, frame.isEmpty() ? 0 : int(bytes[0] >> 4));
    query.bindValue(first++, beacon ? qlonglong(ObcSeconds(bytes)) : 0);
    query.bindValue(first++, DecoderRevision);
    for (int c = 0; c < ChannelCount; ++c)
        query.bindValue(first++, beacon ? ChannelValueIn(bytes, c) : 0.0);
    return first;
}

ArchivedBeacon beaconFrom(const QSqlQuery &query)
{
    ArchivedBeacon beacon;
    beacon.frame = query.value(1).toByteArray();
    if (!query.value(2).isNull())
        beacon.rxMsecs = query.value(2).toLongLong();
    beacon.timeOrigin = TimeOriginFromName(query.value(3).toString());
    beacon.timeText = query.value(4).toString().toLatin1();
    beacon.sourceKind = query.value(5).toString();
    beacon.sourceName = query.value(6).toString();
    const QString stations = query.value(7).toString();
    if (!stations.isEmpty())
        beacon.stations = stations.split(StationSeparator);
    return beacon;
}

}

Result<> BeaconArchive::exec(QSqlQuery &query)
{
    if (query.exec())
        return Done();
    return failure(SqlErrorText(query.lastError()));
}

Result<> BeaconArchive::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return Done();
    return failure(SqlErrorText(query.lastError()));
}

Result<> BeaconArchive::run(const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (Result<> done = exec(statement); !done)
            return done;
    }
    return Done();
}

Result<> BeaconArchive::rollback(const Failure &why)
{
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    return why;
}

Result<BeaconArchive::Counts> BeaconArchive::add(std::vector<ArchivedBeacon> beacons)
{
    if (beacons.empty())
        return Counts{};
    if (Result<> begun = run(m_dialect.beginWrite); !begun)
        return rollback(begun.failure()).failure();
    const Result<std::vector<KnownBeacon>> known = neighbours(beacons);
    if (!known)
        return rollback(known.failure()).failure();
    const qsizetype total = qsizetype(beacons.size());
    const BeaconMerge merge = MergeBeacons(*known, std::move(beacons));
    if (Result<> inserted = insert(merge.added); !inserted)
        return rollback(inserted.failure()).failure();
    if (Result<> updated = update(merge.changed); !updated)
        return rollback(updated.failure()).failure();
    if (Result<> committed = exec(QStringLiteral("COMMIT")); !committed)
        return rollback(committed.failure()).failure();
    return Counts{total - merge.alreadyThere, merge.alreadyThere};
}

// The archived beacons the batch's may be copies of: those heard within the
// window of its first and last time, and those without a time.
Result<std::vector<KnownBeacon>> BeaconArchive::neighbours(const std::vector<ArchivedBeacon> &beacons)
{
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    bool untimed = false;
    for (const ArchivedBeacon &beacon : beacons) {
        if (!beacon.rxMsecs) {
            untimed = true;
            continue;
        }
        first = std::min(first, *beacon.rxMsecs);
        last = std::max(last, *beacon.rxMsecs);
    }
    std::vector<KnownBeacon> known;
    auto collect = [&](const QString &where, const QList<QVariant> &values) -> Result<> {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT %1 FROM beacons WHERE %2").arg(BeaconColumns, where));
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (Result<> read = exec(query); !read)
            return read;
        while (query.next())
            known.push_back({query.value(0).toLongLong(), beaconFrom(query)});
        return Done();
    };
    if (first <= last) {
        const Result<> timed = collect(QStringLiteral("rx_ms BETWEEN ? AND ?"),
                                       {qlonglong(first - DuplicateWindowMsecs), qlonglong(last + DuplicateWindowMsecs)});
        if (!timed)
            return timed.failure();
    }
    if (untimed) {
        if (Result<> rest = collect(QStringLiteral("rx_ms IS NULL"), {}); !rest)
            return rest.failure();
    }
    return known;
}

Result<> BeaconArchive::insert(const std::vector<ArchivedBeacon> &beacons)
{
    QSqlQuery query(m_db);
    if (!query.prepare(insertStatement()))
        return failure(SqlErrorText(query.lastError()));
    for (const ArchivedBeacon &beacon : beacons) {
        query.bindValue(0, beacon.frame);
        query.bindValue(1, nullableMsecs(beacon.rxMsecs));
        query.bindValue(2, TimeOriginName(beacon.timeOrigin));
        query.bindValue(3, text(QString::fromLatin1(beacon.timeText)));
        query.bindValue(4, text(beacon.sourceKind));
        query.bindValue(5, text(beacon.sourceName));
        query.bindValue(6, text(beacon.stations.join(StationSeparator)));
        bindDecoded(query, 7, beacon.frame);
        if (Result<> done = exec(query); !done)
            return done;
    }
    return Done();
}

Result<> BeaconArchive::update(const std::vector<KnownBeacon> &beacons)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral(
            "UPDATE beacons SET rx_ms = ?, time_from = ?, time_text = ?, stations = ? WHERE id = ?")))
        return failure(SqlErrorText(query.lastError()));
    for (const KnownBeacon &known : beacons) {
        query.bindValue(0, nullableMsecs(known.beacon.rxMsecs));
        query.bindValue(1, TimeOriginName(known.beacon.timeOrigin));
        query.bindValue(2, text(QString::fromLatin1(known.beacon.timeText)));
        query.bindValue(3, text(known.beacon.stations.join(StationSeparator)));
        query.bindValue(4, known.id);
        if (Result<> done = exec(query); !done)
            return done;
    }
    return Done();
}

Result<std::vector<ArchivedBeacon>> BeaconArchive::select(const QString &where, const QList<QVariant> &values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM beacons WHERE %2").arg(BeaconColumns, where));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (Result<> read = exec(query); !read)
        return read.failure();
    std::vector<ArchivedBeacon> beacons;
    while (query.next())
        beacons.push_back(beaconFrom(query));
    if (query.lastError().isValid())
        return failure(SqlErrorText(query.lastError()));
    return beacons;
}

Result<std::vector<ArchivedBeacon>> BeaconArchive::span(std::optional<qint64> from, std::optional<qint64> to)
{
    const qlonglong lower = from.value_or(std::numeric_limits<qint64>::min());
    const qlonglong upper = to.value_or(std::numeric_limits<qint64>::max());
    Result<std::vector<ArchivedBeacon>> timed =
        select(QStringLiteral("rx_ms >= ? AND rx_ms < ? ORDER BY rx_ms, id"), {lower, upper});
    if (!timed || from || to)
        return timed;
    Result<std::vector<ArchivedBeacon>> untimed = select(QStringLiteral("rx_ms IS NULL ORDER BY id"), {});
    if (!untimed)
        return untimed;
    timed.value().insert(timed.value().end(), std::make_move_iterator(untimed.value().begin()),
                         std::make_move_iterator(untimed.value().end()));
    return timed;
}

Result<BeaconArchive::Batch> BeaconArchive::rowsAfter(qint64 afterId, int limit)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM beacons WHERE id > ? ORDER BY id LIMIT ?").arg(BeaconColumns));
    query.addBindValue(qlonglong(afterId));
    query.addBindValue(limit);
    if (Result<> read = exec(query); !read)
        return read.failure();
    Batch batch;
    batch.lastId = afterId;
    while (query.next()) {
        batch.lastId = query.value(0).toLongLong();
        batch.beacons.push_back(beaconFrom(query));
    }
    return batch;
}

Result<qsizetype> BeaconArchive::redecode()
{
    if (Result<> begun = run(m_dialect.beginWrite); !begun)
        return rollback(begun.failure()).failure();
    QSqlQuery stale(m_db);
    stale.setForwardOnly(true);
    stale.prepare(QStringLiteral("SELECT id, frame FROM beacons WHERE decoded_by < ?"));
    stale.addBindValue(DecoderRevision);
    if (Result<> read = exec(stale); !read)
        return rollback(read.failure()).failure();
    std::vector<std::pair<qint64, QByteArray>> rows;
    while (stale.next())
        rows.emplace_back(stale.value(0).toLongLong(), stale.value(1).toByteArray());
    QSqlQuery query(m_db);
    query.prepare(redecodeStatement());
    for (const auto &[id, frame] : rows) {
        query.bindValue(bindDecoded(query, 0, frame), qlonglong(id));
        if (Result<> done = exec(query); !done)
            return rollback(done.failure()).failure();
    }
    if (Result<> committed = exec(QStringLiteral("COMMIT")); !committed)
        return rollback(committed.failure()).failure();
    return qsizetype(rows.size());
}

Result<QString> BeaconArchive::metaValue(const QString &name)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM archive_meta WHERE name = ?"));
    query.addBindValue(name);
    if (Result<> read = exec(query); !read)
        return read.failure();
    return query.next() ? query.value(0).toString() : QString();
}

Result<> BeaconArchive::setMetaValue(const QString &name, const QString &value)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO archive_meta (name, value) VALUES (?, ?) "
                                 "ON CONFLICT (name) DO UPDATE SET value = excluded.value"));
    query.addBindValue(name);
    query.addBindValue(value);
    return exec(query);
}

Result<std::optional<qint64>> BeaconArchive::newestMsecs()
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT max(rx_ms) FROM beacons"));
    if (Result<> read = exec(query); !read)
        return read.failure();
    if (!query.next() || query.value(0).isNull())
        return std::optional<qint64>();
    return std::optional<qint64>(query.value(0).toLongLong());
}
