/*
 * Reads and writes beacons through one QSqlDatabase connection. add runs one transaction:
 * neighbours fetches the archived rows the batch may duplicate, MergeBeacons splits the batch into
 * new and changed beacons, insert and update write them, and setMetaValues stores the alongside
 * values before COMMIT. Any failed step rolls the whole transaction back. Reads go through
 * readRows over QSqlQuery or, where SQLite rows can be read directly, readBeacons. Both yield
 * BeaconColumns rows that beaconOf turns into beacons. rowsAfter and changedAfter page through row
 * keys and change numbers so that a copy can resume, and readSpan hands time-ordered beacons out
 * in parts.
 */
#include "beacon_archive.h"

#include "archive_dialect.h"
#include "archive_schema.h"
#include "beacon_row.h"
#include "sqlite_rows.h"
#include "sqlite_statement.h"
#include "sql_error_text.h"
#include "satnogs/satnogs_export.h"

#include "beacon/beacon_format.h"
#include "beacon/channel_table.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {
// What the columns of a beacon read back are, in order.
const QString BeaconColumns = QStringLiteral("id, frame, rx_ms, time_from, time_text, source_kind, source_name, stations");

// An empty text, which a null QString would bind as NULL.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant nullableMsecs(const std::optional<qint64> &msecs)
{
    // A missing time is bound as a typed null, so rx_ms is stored as NULL rather than 0, and the
    // untimed reads below select it with rx_ms IS NULL.
    return msecs ? QVariant(qlonglong(*msecs)) : QVariant(QMetaType::fromType<qlonglong>());
}

QString insertStatement()
{
    // The marks start with ten for BeaconRowColumns and gain one for each ValueColumns entry, so
    // columns and marks grow together.
    QString columns = QLatin1String(BeaconRowColumns);
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    for (const char *column : ValueColumns) {
        columns += QStringLiteral(", ") + QLatin1String(column);
        marks += QStringLiteral(", ?");
    }
    // A row that hits any uniqueness conflict is skipped instead of failing the write and its
    // transaction.
    return QStringLiteral("INSERT INTO beacons (%1) VALUES (%2) ON CONFLICT DO NOTHING").arg(columns, marks);
}

QString redecodeStatement()
{
    // The parameters are the three fixed columns, then one for each ValueColumns entry, then the
    // row id last; redecode binds BindDecoded's values and then the id, which must follow this
    // order.
    QString sets = QStringLiteral("port = ?, obc_seconds = ?, decoded_by = ?");
    for (const char *column : ValueColumns)
        sets += QStringLiteral(", %1 = ?").arg(QLatin1String(column));
    return QStringLiteral("UPDATE beacons SET %1 WHERE id = ?").arg(sets);
}

// A row's values bound to a Qt statement, position by position.
class QueryBinder
{
public:
    // Each call binds the next positional parameter, so calls must come in the statement's column
    // order. A new binder restarts at position 0, which is why insert and redecode make one for
    // each row on the same prepared query.
    explicit QueryBinder(QSqlQuery &query) : m_query(query) {}
    void blob(const QByteArray &bytes) { bind(bytes); }
    void integer(qint64 value) { bind(qlonglong(value)); }
    void null() { bind(QVariant(QMetaType::fromType<qlonglong>())); }
    void text(const QString &value) { bind(::text(value)); }
    void latin1(QByteArrayView value) { text(QString::fromLatin1(value)); }
    void real(double value) { bind(value); }

private:
    void bind(const QVariant &value) { m_query.bindValue(m_next++, value); }
    QSqlQuery &m_query;
    int m_next = 0;
};

// A row of Qt's, read as a row of SqliteRows is.
struct QtRow
{
    const QSqlQuery &query;
    bool isNull(int column) const { return query.value(column).isNull(); }
    qint64 integer(int column) const { return query.value(column).toLongLong(); }
    QByteArray bytes(int column) const { return query.value(column).toByteArray(); }
    QString text(int column) const { return query.value(column).toString(); }
    // Latin-1 round trip: QueryBinder::latin1 writes the bytes as Latin-1 text, and this turns the
    // text back into the same bytes.
    QByteArray latin1(int column) const { return text(column).toLatin1(); }
};

// The beacon of a row whose columns are BeaconColumns.
template <typename Row>
ArchivedBeacon beaconOf(Row &row)
{
    ArchivedBeacon beacon;
    // Column 0, the row key, is left to the callers, which read it themselves when they need it.
    beacon.frame = row.bytes(1);
    // A NULL rx_ms leaves rxMsecs empty; an unknown time_from word becomes TimeOrigin::None.
    if (!row.isNull(2))
        beacon.rxMsecs = row.integer(2);
    beacon.timeOrigin = TimeOriginFromName(row.text(3));
    beacon.timeText = row.latin1(4);
    beacon.sourceKind = row.text(5);
    beacon.sourceName = row.text(6);
    const QString stations = row.text(7);
    // An empty column gives an empty list: splitting "" would give one empty station.
    if (!stations.isEmpty())
        beacon.stations = stations.split(StationSeparator);
    return beacon;
}

ArchivedBeacon beaconFrom(const QSqlQuery &query)
{
    QtRow row{query};
    return beaconOf(row);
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
        // Stops at the first failing statement; the statements before it have already run.
        if (Result<> done = exec(statement); !done)
            return done;
    }
    return Done();
}

// A connection lost takes its transaction with it; Qt would only complain.
Result<> BeaconArchive::rollback(const Failure &why)
{
    // The ROLLBACK's own outcome is ignored: the caller always gets the failure that led to it.
    if (m_db.isOpen())
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    return why;
}

Result<BeaconArchive::Counts> BeaconArchive::add(std::vector<ArchivedBeacon> beacons, const MetaValues &alongside)
{
    // Nothing to add and nothing to set: no transaction is begun and both counts are zero.
    if (beacons.empty() && alongside.isEmpty())
        return Counts{};
    if (Result<> begun = run(m_dialect.beginWrite); !begun)
        return rollback(begun.failure()).failure();
    Result<std::vector<KnownBeacon>> known = neighbours(beacons);
    if (!known)
        return rollback(known.failure()).failure();
    // Counted before the batch is moved into MergeBeacons. Every beacon not reported as already
    // there counts as added: 10 beacons with alreadyThere 3 give Counts{7, 3}.
    const qsizetype total = qsizetype(beacons.size());
    const BeaconMerge merge = MergeBeacons(std::move(known.value()), std::move(beacons));
    // New rows go in before known ones are updated. Both writes, and alongside's meta values,
    // share the one transaction, so any failure undoes them all.
    if (Result<> inserted = insert(merge.added); !inserted)
        return rollback(inserted.failure()).failure();
    if (Result<> updated = update(merge.changed); !updated)
        return rollback(updated.failure()).failure();
    if (Result<> kept = setMetaValues(alongside); !kept)
        return rollback(kept.failure()).failure();
    if (Result<> committed = exec(QStringLiteral("COMMIT")); !committed)
        return rollback(committed.failure()).failure();
    return Counts{total - merge.alreadyThere, merge.alreadyThere};
}

// The archived beacons the batch's may be copies of. A few beacons (a live
// write) look for their own bytes only: the key's index leads with the time
// and holds the bytes, so only the index's entries of the window are passed
// over, however many beacons the archive or the window holds. A large batch
// (an import) reads every beacon heard within the window of its first and
// last time at once, and those without a time.
Result<std::vector<KnownBeacon>> BeaconArchive::neighbours(const std::vector<ArchivedBeacon> &beacons)
{
    // A batch of up to 64 beacons is looked up beacon by beacon, on time window and frame; a
    // larger one is read with at most two range reads.
    constexpr size_t FewBeacons = 64;
    if (beacons.size() <= FewBeacons) {
        std::vector<KnownBeacon> known;
        QSet<qint64> ids;
        // One archived row can match several beacons of the batch whose windows overlap, such as
        // two copies of one frame a second apart. Ids already taken are skipped, so each known row
        // is returned once.
        const auto take = [&](const QSqlQuery &row) {
            const qint64 id = row.value(0).toLongLong();
            if (!ids.contains(id)) {
                ids.insert(id);
                known.push_back({id, beaconFrom(row)});
            }
        };
        for (const ArchivedBeacon &beacon : beacons) {
            // A beacon timed at t matches rows from t - DuplicateWindowMsecs to t +
            // DuplicateWindowMsecs with the same frame bytes; an untimed beacon matches only
            // untimed rows with the same frame.
            const Result<> read =
                beacon.rxMsecs ? readRows(QStringLiteral("rx_ms BETWEEN ? AND ? AND frame = ?"),
                                          {qlonglong(*beacon.rxMsecs - DuplicateWindowMsecs),
                                           qlonglong(*beacon.rxMsecs + DuplicateWindowMsecs), beacon.frame},
                                          take)
                               : readRows(QStringLiteral("rx_ms IS NULL AND frame = ?"), {beacon.frame}, take);
            if (!read)
                return read.failure();
        }
        return known;
    }
    // first starts at the largest value and last at the smallest, so first <= last holds only once
    // a timed beacon is seen; a batch with no timed beacon skips the timed read.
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
    // No id set is needed here: one read takes rows with rx_ms in a range and the other rows with
    // rx_ms NULL, so they never return the same row.
    const auto collect = [&](const QString &where, const QList<QVariant> &values) {
        return readRows(where, values,
                        [&](const QSqlQuery &row) { known.push_back({row.value(0).toLongLong(), beaconFrom(row)}); });
    };
    if (first <= last) {
        // The batch's extent is widened by the window on each side. Times 5000 to 9000 read every
        // row from 5000 - DuplicateWindowMsecs to 9000 + DuplicateWindowMsecs, whatever its frame.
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

// A SQLite archive is written through SQLite's own interface: binding each
// value as a QVariant costs more than SQLite's writing of it.
Result<> BeaconArchive::insert(const std::vector<const ArchivedBeacon *> &beacons)
{
    if (beacons.empty())
        return Done();
    // A null statement, as opposed to a failure, sends the rows through QSqlQuery binding below.
    Result<std::unique_ptr<SqliteStatement>> native = SqliteStatement::prepare(m_db, insertStatement());
    if (!native)
        return failure(native.failure().reason);
    if (SqliteStatement *statement = native->get()) {
        for (const ArchivedBeacon *beacon : beacons) {
            BindBeaconRow(*statement, *beacon);
            if (Result<> done = statement->run(); !done)
                return failure(done.failure().reason);
        }
        return Done();
    }
    QSqlQuery query(m_db);
    if (!query.prepare(insertStatement()))
        return failure(SqlErrorText(query.lastError()));
    for (const ArchivedBeacon *beacon : beacons) {
        // A fresh binder for each row restarts at parameter 0 on the same prepared query.
        QueryBinder to(query);
        BindBeaconRow(to, *beacon);
        if (Result<> done = exec(query); !done)
            return done;
    }
    return Done();
}

Result<> BeaconArchive::update(const std::vector<KnownBeacon> &beacons)
{
    if (beacons.empty())
        return Done();
    // Every row this write changes gets the same number, one past the highest so far: after 41
    // each gets 42. A walk ordered by change_seq, then id, therefore meets this write's rows
    // together.
    const Result<qint64> last = lastChange();
    if (!last)
        return last.failure();
    QSqlQuery query(m_db);
    // Only the time, its origin and text, the stations and the change number are rewritten; the
    // frame and the decoded values stay as they are.
    if (!query.prepare(QStringLiteral(
            "UPDATE beacons SET rx_ms = ?, time_from = ?, time_text = ?, stations = ?, change_seq = ? WHERE id = ?")))
        return failure(SqlErrorText(query.lastError()));
    for (const KnownBeacon &known : beacons) {
        query.bindValue(0, nullableMsecs(known.beacon.rxMsecs));
        query.bindValue(1, TimeOriginName(known.beacon.timeOrigin));
        query.bindValue(2, text(QString::fromLatin1(known.beacon.timeText)));
        query.bindValue(3, text(known.beacon.stations.join(StationSeparator)));
        query.bindValue(4, qlonglong(*last + 1));
        query.bindValue(5, known.id);
        if (Result<> done = exec(query); !done)
            return done;
    }
    return Done();
}

Result<qint64> BeaconArchive::lastChange()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT max(change_seq) FROM beacons WHERE change_seq IS NOT NULL")))
        return failure(SqlErrorText(query.lastError()));
    // max over no matching rows yields one NULL row, which toLongLong reads as 0, as it does when
    // no row comes back at all.
    return query.next() ? qint64(query.value(0).toLongLong()) : qint64(0);
}

// The one way rows of beacons are read: `take` is given each in turn, its
// columns BeaconColumns and then `more`.
Result<> BeaconArchive::readRows(const QString &where, const QList<QVariant> &values,
                                 const std::function<void(const QSqlQuery &row)> &take, const QString &more)
{
    QSqlQuery query(m_db);
    // Forward only, so Qt does not keep the rows already read in order to scroll back.
    query.setForwardOnly(true);
    // `more` follows BeaconColumns' eight columns, so its first extra column is at index 8, where
    // changedAfter reads change_seq.
    if (!query.prepare(QStringLiteral("SELECT %1%2 FROM beacons WHERE %3").arg(BeaconColumns, more, where)))
        return failure(SqlErrorText(query.lastError()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (Result<> read = exec(query); !read)
        return read;
    // An error while stepping ends next() as the last row would. lastError tells the two apart,
    // but rows already given to take stay taken.
    while (query.next())
        take(query);
    if (query.lastError().isValid())
        return failure(SqlErrorText(query.lastError()));
    return Done();
}

// Rows of beacons as readRows reads them, with their keys; from a SQLite
// archive straight from SQLite.
Result<> BeaconArchive::readBeacons(const QString &where, std::initializer_list<qint64> values,
                                    const std::function<void(qint64 id, ArchivedBeacon &&beacon)> &take)
{
    const QString statement = QStringLiteral("SELECT %1 FROM beacons WHERE %2").arg(BeaconColumns, where);
    // A PostgreSQL archive gets a null SqliteRows. A null one, however it comes, sends the read
    // through readRows, with the values bound as QVariants.
    Result<std::unique_ptr<SqliteRows>> direct = m_address.postgres
                                                     ? Result<std::unique_ptr<SqliteRows>>(nullptr)
                                                     : SqliteRows::prepare(m_db, statement, values);
    if (!direct)
        return failure(direct.failure().reason);
    if (SqliteRows *rows = direct.value().get()) {
        while (rows->next())
            take(rows->integer(0), beaconOf(*rows));
        if (Result<> read = rows->failed(); !read)
            return failure(read.failure().reason);
        return Done();
    }
    QList<QVariant> bound;
    for (const qint64 value : values)
        bound << qlonglong(value);
    return readRows(where, bound, [&](const QSqlQuery &row) { take(row.value(0).toLongLong(), beaconFrom(row)); });
}

// Read in the order of the key's index, which leads with the time: ordered
// by the row key as well, the database would sort every span once more.
// Beacons of one time (those of one text stamp) are put in the order they
// were added here, a part at a time, each part ending with its last time's
// beacons; the parts reuse one store.
Result<> BeaconArchive::readSpan(std::optional<qint64> from, std::optional<qint64> to, const SpanPartTaker &take)
{
    // rows holds each key with its beacon until the next hand. part is reused so that its capacity
    // is kept between parts. Both reserve twice SpanPartSize because a part may run past 256 to
    // finish its last time.
    std::vector<std::pair<qint64, ArchivedBeacon>> rows;
    std::vector<ArchivedBeacon> part;
    rows.reserve(SpanPartSize * 2);
    part.reserve(SpanPartSize * 2);
    const auto hand = [&] {
        // The query orders by rx_ms alone, so each run of equal times is sorted by key into the
        // order it was added: times 5, 5, 7 with keys 9, 4, 2 become keys 4, 9, 2.
        for (auto run = rows.begin(); run != rows.end();) {
            const auto end = std::find_if(run, rows.end(),
                                          [&](const auto &row) { return row.second.rxMsecs != run->second.rxMsecs; });
            std::sort(run, end, [](const auto &a, const auto &b) { return a.first < b.first; });
            run = end;
        }
        // part is emptied only here, so whatever take left in it is dropped when the next part is
        // built.
        part.clear();
        for (auto &row : rows)
            part.push_back(std::move(row.second));
        rows.clear();
        if (!part.empty())
            take(part);
    };
    const auto collect = [&](qint64 id, ArchivedBeacon &&beacon) {
        // A part is cut only where a new time begins, so all beacons of one time land in the same
        // part: with 256 rows held, a beacon at the last row's time is still added.
        if (rows.size() >= SpanPartSize && beacon.rxMsecs != rows.back().second.rxMsecs)
            hand();
        rows.emplace_back(id, std::move(beacon));
    };
    // A missing bound becomes the widest qint64, so one statement serves open ranges; its
    // comparisons never match a NULL rx_ms.
    const qint64 lower = from.value_or(std::numeric_limits<qint64>::min());
    const qint64 upper = to.value_or(std::numeric_limits<qint64>::max());
    if (Result<> timed = readBeacons(QStringLiteral("rx_ms >= ? AND rx_ms < ? ORDER BY rx_ms"), {lower, upper}, collect);
        !timed)
        return timed;
    // Hands out what remains of the timed rows, if any, before the untimed ones start a new part.
    hand();
    // With either bound given, the untimed beacons are left out.
    if (from || to)
        return Done();
    // The beacons without a time come in the order they were added.
    const Result<> untimed = readBeacons(QStringLiteral("rx_ms IS NULL ORDER BY id"), {},
                                         [&](qint64 id, ArchivedBeacon &&beacon) {
                                             // Every untimed row shares the empty time, so the cut
                                             // is made at exactly SpanPartSize. hand's sort by key
                                             // then leaves them in their query order.
                                             rows.emplace_back(id, std::move(beacon));
                                             if (rows.size() >= SpanPartSize)
                                                 hand();
                                         });
    if (!untimed)
        return untimed;
    hand();
    return Done();
}

Result<std::vector<ArchivedBeacon>> BeaconArchive::span(std::optional<qint64> from, std::optional<qint64> to)
{
    std::vector<ArchivedBeacon> beacons;
    const Result<> read = readSpan(from, to, [&](std::vector<ArchivedBeacon> &part) {
        beacons.insert(beacons.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    });
    if (!read)
        return read.failure();
    return beacons;
}

Result<BeaconArchive::Batch> BeaconArchive::rowsAfter(qint64 afterId, int limit)
{
    Batch batch;
    // lastId starts at afterId, so an empty batch leaves the position where it was.
    batch.lastId = afterId;
    const Result<> read =
        readRows(QStringLiteral("id > ? ORDER BY id LIMIT ?"), {qlonglong(afterId), limit}, [&](const QSqlQuery &row) {
            batch.lastId = row.value(0).toLongLong();
            batch.beacons.push_back(beaconFrom(row));
        });
    if (!read)
        return read.failure();
    return batch;
}

// Read as a range of the index of changed beacons: the first bound alone
// lets the database start there, and both databases know it leaves out the
// beacons never changed.
Result<BeaconArchive::ChangedBatch> BeaconArchive::changedAfter(ChangePosition after, int limit)
{
    ChangedBatch batch;
    batch.last = after;
    // The OR keeps only rows past (change, id): after (42, 17), rows of change 42 with a key above
    // 17 and every row of a later change. A NULL change_seq never matches.
    const Result<> read = readRows(
        QStringLiteral("change_seq >= ? AND (change_seq > ? OR id > ?) ORDER BY change_seq, id LIMIT ?"),
        {qlonglong(after.change), qlonglong(after.change), qlonglong(after.id), limit},
        [&](const QSqlQuery &row) {
            // change_seq is the extra column `more` adds, at index 8.
            batch.last = {row.value(8).toLongLong(), row.value(0).toLongLong()};
            batch.beacons.push_back(beaconFrom(row));
        },
        QStringLiteral(", change_seq"));
    if (!read)
        return read.failure();
    return batch;
}

Result<qsizetype> BeaconArchive::redecode()
{
    if (Result<> begun = run(m_dialect.beginWrite); !begun)
        return rollback(begun.failure()).failure();
    // The stale rows are gathered in full before any update runs, so no update changes rows while
    // the select is still stepping through them.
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
        QueryBinder to(query);
        // The recomputed values are bound first and the key last, in the order redecodeStatement
        // expects.
        BindDecoded(to, frame);
        to.integer(id);
        if (Result<> done = exec(query); !done)
            return rollback(done.failure()).failure();
    }
    if (Result<> committed = exec(QStringLiteral("COMMIT")); !committed)
        return rollback(committed.failure()).failure();
    // The number of rows decoded again; 0 when none are stale, after an empty commit.
    return qsizetype(rows.size());
}

Result<QString> BeaconArchive::metaValue(const QString &name)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM archive_meta WHERE name = ?"));
    query.addBindValue(name);
    if (Result<> read = exec(query); !read)
        return read.failure();
    // A name never set gives a null QString rather than a failure.
    return query.next() ? query.value(0).toString() : QString();
}

Result<> BeaconArchive::setMetaValue(const QString &name, const QString &value)
{
    return setMetaValues({{name, value}});
}

Result<> BeaconArchive::setMetaValues(const MetaValues &values)
{
    // No values: nothing is prepared or written.
    if (values.isEmpty())
        return Done();
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("INSERT INTO archive_meta (name, value) VALUES (?, ?) "
                                      "ON CONFLICT (name) DO UPDATE SET value = excluded.value")))
        return failure(SqlErrorText(query.lastError()));
    // Each pair is an upsert: a name already present has its value replaced. The first failure
    // stops the loop, and the pairs before it stay written unless an enclosing transaction is
    // rolled back.
    for (const auto &[name, value] : values) {
        query.bindValue(0, name);
        query.bindValue(1, value);
        if (Result<> done = exec(query); !done)
            return done;
    }
    return Done();
}

Result<std::optional<qint64>> BeaconArchive::newestMsecs()
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT max(rx_ms) FROM beacons"));
    if (Result<> read = exec(query); !read)
        return read.failure();
    // An archive that is empty or holds only untimed beacons gives one NULL row, reported as no
    // time.
    if (!query.next() || query.value(0).isNull())
        return std::optional<qint64>();
    return std::optional<qint64>(query.value(0).toLongLong());
}
