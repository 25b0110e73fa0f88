// Opening an archive: the file checked before SQLite is let near it, the
// connection, and the tables made or brought forward by numbered steps.
#include "beacon_archive.h"

#include "archive_dialect.h"
#include "archive_schema.h"
#include "sql_error_text.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QByteArray SqliteMagic("SQLite format 3\0", 16);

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
        return Failure{{}, QStringLiteral("Is a directory"), QDir::toNativeSeparators(path)};
    if (!info.exists()) {
        if (access != BeaconArchive::Access::CreateIfMissing)
            return Failure{{}, QStringLiteral("No such file or directory"), QDir::toNativeSeparators(path)};
        if (!QDir().mkpath(info.absolutePath()))
            return Failure{{}, QStringLiteral("its folder cannot be made"), QDir::toNativeSeparators(path)};
        return Done();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{{}, file.errorString(), QDir::toNativeSeparators(path)};
    const QByteArray head = file.read(SqliteMagic.size());
    if (!head.isEmpty() && head != SqliteMagic)
        return Failure{{}, QStringLiteral("it is no SQLite database; it is left as it is"), QDir::toNativeSeparators(path)};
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

Result<> BeaconArchive::connect(Access access)
{
    m_access = access;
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
        return failure(SqlErrorText(m_db.lastError()));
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
    // Large pages for a new archive (an existing one keeps its own): an
    // import writes each page twice, to the log and then to the file, and
    // each page costs a write of its own.
    if (Result<> pages = exec(QStringLiteral("PRAGMA page_size=65536")); !pages)
        return pages;
    if (Result<> wal = exec(QStringLiteral("PRAGMA journal_mode=WAL")); !wal)
        return wal;
    if (Result<> sync = exec(QStringLiteral("PRAGMA synchronous=NORMAL")); !sync)
        return sync;
    // An import touches the pages at the end of the table and of the key
    // over and over: 8 MB of them stay in memory instead of going through
    // the system each time; more would cost fresh memory that a batch in
    // time order never comes back to. A reader goes through its pages once,
    // in the order of the key: a few kept are enough.
    if (m_access == Access::ReadOnly)
        return exec(QStringLiteral("PRAGMA cache_size=16"));
    return exec(QStringLiteral("PRAGMA cache_size=-8192"));
}


// 0 for a database without tables; a database holding tables but no
// version is another program's.
Result<int> BeaconArchive::storedVersion()
{
    // A file that is no database, or a damaged one, fails here first.
    const QStringList tables = m_db.tables(QSql::Tables);
    if (m_db.lastError().isValid())
        return failure(SqlErrorText(m_db.lastError()));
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
