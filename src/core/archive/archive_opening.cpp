// Opening an archive: the file checked before SQLite is let near it, the
// connection, and the tables made or brought forward by numbered steps.
#include "beacon_archive.h"

#include "archive_dialect.h"
#include "archive_schema.h"
#include "postgres_connection.h"
#include "sql_error_text.h"
#include "sqlite_connection.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUrl>

#include <algorithm>

#include <sys/socket.h>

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
    // Said before SQLite's own "attempt to write a readonly database".
    if (access != BeaconArchive::Access::ReadOnly) {
        if (!info.isWritable())
            return Failure{{}, QStringLiteral("it can be read but not written: the file is read-only"),
                           QDir::toNativeSeparators(path)};
        if (!QFileInfo(info.absolutePath()).isWritable())
            return Failure{{}, QStringLiteral("it can be read but not written: its folder is read-only, and SQLite "
                                              "keeps its log of writes beside the file"),
                           QDir::toNativeSeparators(path)};
    }
    return Done();
}

// SQLite says only "disk I/O error" when the file system is too full even
// for the index of its log.
bool noRoomFor(const QString &path)
{
    constexpr qint64 RoomForNewArchive = 1 << 20;
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    return volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < RoomForNewArchive;
}

// A reader that may not write the file or beside it: SQLite's side files
// (the log of writes and its index) cannot be made.
bool readOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable();
}
}

BeaconArchive::BeaconArchive(ArchiveAddress address, const ArchiveDialect &dialect)
    : m_address(std::move(address)), m_dialect(dialect), m_connection(connectionName())
{
}

BeaconArchive::~BeaconArchive()
{
    m_socket.store(-1);
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

Result<std::unique_ptr<BeaconArchive>> BeaconArchive::open(const QString &target, Access access, Unopened *why)
{
    if (why)
        *why = Unopened::Refused;
    const Result<ArchiveAddress> address = ParseArchiveAddress(target);
    if (!address)
        return address.failure();
    if (!address->postgres) {
        if (Result<> file = checkFile(address->path, access); !file)
            return file.failure();
    }
    std::unique_ptr<BeaconArchive> archive(
        new BeaconArchive(*address, address->postgres ? PostgresDialect() : SqliteDialect()));
    Result<> opened = archive->connect(access);
    if (opened)
        opened = archive->bringForward();
    if (!opened) {
        // A server is unreachable when no connection is left to it.
        if (why && address->postgres && !archive->m_db.isOpen())
            *why = Unopened::Unreachable;
        if (!address->postgres && noRoomFor(address->path)) {
            if (why)
                *why = Unopened::NoSpace;
            return Failure{{}, QStringLiteral("No space left on device"), QDir::toNativeSeparators(address->path)};
        }
        return opened.failure();
    }
    return archive;
}

void BeaconArchive::interrupt()
{
    m_interrupted.store(true);
    // The socket stays open (and its number taken) until the connection is
    // closed: a call waiting on it returns, as if the server had gone.
    if (const int socket = m_socket.load(); socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

// SQLite notices the interruption itself; a server's answer is waited for
// on the socket.
Result<> BeaconArchive::interruptible()
{
    if (m_address.postgres) {
        m_socket.store(PostgresSocket(m_db));
        return Done();
    }
    sqlite3 *handle = SqliteHandle(m_db);
    if (!handle)
        return failure(QStringLiteral("Qt's SQLite driver gives no handle of its connection"));
    StopSqliteOn(handle, m_interrupted);
    return Done();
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
    } else if (access == Access::ReadOnly && readOnlyFile(m_address.path)) {
        // Read as it stands, never brought forward. Without a log of writes
        // beside it no writer is at work, and none can be while the reader
        // reads (it could not make its log either): SQLite is told that the
        // file does not change, so that it needs none of its side files.
        m_readOnly = true;
        QString options = QStringLiteral("QSQLITE_OPEN_READONLY");
        if (QFileInfo::exists(m_address.path + QStringLiteral("-wal"))) {
            m_db.setDatabaseName(m_address.path);
        } else {
            QUrl url = QUrl::fromLocalFile(QFileInfo(m_address.path).absoluteFilePath());
            url.setQuery(QStringLiteral("immutable=1"));
            m_db.setDatabaseName(url.toString(QUrl::FullyEncoded));
            options += QStringLiteral(";QSQLITE_OPEN_URI");
        }
        m_db.setConnectOptions(options);
    } else {
        m_db.setDatabaseName(m_address.path);
    }
    if (!m_db.open())
        return failure(SqlErrorText(m_db.lastError()));
    // Another writer's transaction is waited for, not failed on, unless
    // the program is ending.
    if (Result<> watched = interruptible(); !watched)
        return watched;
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
    if (m_readOnly)
        return exec(QStringLiteral("PRAGMA cache_size=16"));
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

Result<> BeaconArchive::keepWriteLogSmall()
{
    if (m_address.postgres || m_readOnly)
        return Done();
    constexpr int LogBytes = 1 << 20;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA page_size")) || !query.next())
        return failure(SqlErrorText(query.lastError()));
    const int pages = std::max(1, LogBytes / std::max(1, query.value(0).toInt()));
    if (Result<> checkpoints = exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(pages)); !checkpoints)
        return checkpoints;
    return exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(LogBytes));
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
        // What is read is in every version's table.
        if (m_readOnly && m_version > 0)
            return Done();
        if (m_readOnly)
            return failure(QStringLiteral("it holds no archive, and it can only be read"));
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
