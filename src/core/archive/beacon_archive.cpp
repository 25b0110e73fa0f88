#include "beacon_archive.h"

#include "archive_dialect.h"
#include "archive_schema.h"
#include "satnogs/satnogs_export.h"

#include "beacon/beacon_format.h"
#include "beacon/channel_table.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {
// What the columns of a beacon read back are, in order.
const QString BeaconColumns = QStringLiteral("id, frame, rx_ms, time_from, time_text, source_kind, source_name, stations");
// Stations are kept one a line: no station name of an export holds a line break.
const QChar StationSeparator = QLatin1Char('\n');
const QByteArray SqliteMagic("SQLite format 3\0", 16);

QString errorText(const QSqlError &error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.driverText().trimmed() : database;
}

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

QString connectionName()
{
    static QAtomicInt next;
    return QStringLiteral("quendar-archive-%1").arg(next.fetchAndAddRelaxed(1));
}

// A file that is there must be a SQLite database before SQLite is let near
// it: nothing of another kind is ever written to.
Result<> checkFile(const QString &path, BeaconArchive::Access access)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Failure{QStringLiteral("Is a directory"), QDir::toNativeSeparators(path)};
    if (!info.exists()) {
        if (access == BeaconArchive::Access::ExistingOnly)
            return Failure{QStringLiteral("No such file or directory"), QDir::toNativeSeparators(path)};
        if (!QDir().mkpath(info.absolutePath()))
            return Failure{QStringLiteral("its folder cannot be made"), QDir::toNativeSeparators(path)};
        return Done();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{file.errorString(), QDir::toNativeSeparators(path)};
    const QByteArray head = file.read(SqliteMagic.size());
    if (!head.isEmpty() && head != SqliteMagic)
        return Failure{QStringLiteral("it is no SQLite database; it is left as it is"), QDir::toNativeSeparators(path)};
    return Done();
}
}

BeaconArchive::BeaconArchive(ArchiveAddress address, const ArchiveDialect &dialect)
    : m_address(std::move(address)), m_dialect(dialect), m_connection(connectionName())
{
}

BeaconArchive::~BeaconArchive()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

Result<std::unique_ptr<BeaconArchive>> BeaconArchive::open(const QString &target, Access access)
{
    const Result<ArchiveAddress> address = ParseArchiveAddress(target);
    if (!address)
        return address.failure();
    if (!address->postgres) {
        if (Result<> file = checkFile(address->path, access); !file)
            return file.failure();
    }
    std::unique_ptr<BeaconArchive> archive(
        new BeaconArchive(*address, address->postgres ? PostgresDialect() : SqliteDialect()));
    if (Result<> connected = archive->connect(access); !connected)
        return connected.failure();
    if (Result<> current = archive->bringForward(); !current)
        return current.failure();
    return archive;
}

Result<> BeaconArchive::connect(Access)
{
    m_db = QSqlDatabase::addDatabase(QLatin1String(m_dialect.driver), m_connection);
    if (!m_db.isValid())
        return failure(QStringLiteral("Qt has no %1 driver here").arg(QLatin1String(m_dialect.driver)));
    if (m_address.postgres) {
        m_db.setHostName(m_address.host);
        if (m_address.port > 0)
            m_db.setPort(m_address.port);
        m_db.setUserName(m_address.user);
        m_db.setPassword(m_address.password);
        m_db.setDatabaseName(m_address.database);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        m_db.setDatabaseName(m_address.path);
        // Another writer's transaction is waited for, not failed on.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    }
    if (!m_db.open())
        return failure(errorText(m_db.lastError()));
    if (m_address.postgres)
        return exec(QStringLiteral("SET client_min_messages TO WARNING"));
    return Done();
}

// Readers never wait for the writer; a commit is on disk once the log is,
// which keeps it through a crash of the program. Set only on an archive of
// ours: the journal mode is written into the file.
Result<> BeaconArchive::useWriteAheadLog()
{
    if (m_address.postgres)
        return Done();
    if (Result<> wal = exec(QStringLiteral("PRAGMA journal_mode=WAL")); !wal)
        return wal;
    return exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

Result<> BeaconArchive::exec(QSqlQuery &query)
{
    if (query.exec())
        return Done();
    return failure(errorText(query.lastError()));
}

Result<> BeaconArchive::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return Done();
    return failure(errorText(query.lastError()));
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

// 0 for a database without tables; a database holding tables but no
// version is another program's.
Result<int> BeaconArchive::storedVersion()
{
    // A file that is no database, or a damaged one, fails here first.
    const QStringList tables = m_db.tables(QSql::Tables);
    if (m_db.lastError().isValid())
        return failure(errorText(m_db.lastError()));
    if (!m_address.postgres) {
        if (Result<> readable = exec(QStringLiteral("SELECT count(*) FROM sqlite_master")); !readable)
            return readable.failure();
    }
    if (!tables.contains(QStringLiteral("archive_meta"))) {
        const bool foreign = m_address.postgres ? tables.contains(QStringLiteral("beacons")) : !tables.isEmpty();
        if (foreign)
            return failure(QStringLiteral("it holds tables of another program; it is left as it is"));
        return 0;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM archive_meta WHERE name = 'schema_version'"));
    if (Result<> read = exec(query); !read)
        return read.failure();
    bool number = false;
    const int version = query.next() ? query.value(0).toString().toInt(&number) : 0;
    if (!number || version < 1)
        return failure(QStringLiteral("its version cannot be read; it is left as it is"));
    return version;
}

// Each step in its own transaction, so that an archive is always of one
// version; the version is read again under the lock, as another program may
// have brought it forward meanwhile.
Result<> BeaconArchive::bringForward()
{
    for (;;) {
        const Result<int> before = storedVersion();
        if (!before)
            return before.failure();
        if (*before > ArchiveSchemaVersion) {
            return failure(QStringLiteral("it was written by a newer version of this program (archive version %1, "
                                          "this program knows up to %2); it is left as it is")
                               .arg(*before)
                               .arg(ArchiveSchemaVersion));
        }
        m_version = *before;
        if (Result<> wal = useWriteAheadLog(); !wal)
            return wal;
        if (m_version == ArchiveSchemaVersion)
            return Done();
        if (Result<> begun = run(m_dialect.beginSchema); !begun)
            return rollback(begun.failure());
        const Result<int> locked = storedVersion();
        if (!locked)
            return rollback(locked.failure());
        if (*locked != m_version) {
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            continue;
        }
        if (Result<> step = run(SchemaStep(m_version + 1, m_dialect)); !step)
            return rollback(step.failure());
        if (Result<> stamped = setMetaValue(QStringLiteral("schema_version"), QString::number(m_version + 1)); !stamped)
            return rollback(stamped.failure());
        if (Result<> committed = exec(QStringLiteral("COMMIT")); !committed)
            return rollback(committed.failure());
    }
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
        return failure(errorText(query.lastError()));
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
        return failure(errorText(query.lastError()));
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
        return failure(errorText(query.lastError()));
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
