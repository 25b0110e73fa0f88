#pragma once

#include "archive_address.h"
#include "archived_beacon.h"
#include "beacon_merge.h"
#include "result/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct ArchiveDialect;
class QSqlQuery;

// The station's archive of beacons, in a SQLite file or a PostgreSQL
// database: the one place that holds the statements it is read and written
// with. Every write is one transaction: a failure leaves the archive as it
// was before it.
class BeaconArchive
{
public:
    // Whether opening may make a new archive (and its SQLite file), and
    // whether the archive is opened to be read only (it is set up for
    // reading spans; an older archive is still brought forward).
    enum class Access { CreateIfMissing, ExistingOnly, ReadOnly };

    // Why opening failed: an archive refused (of a newer version, no
    // database, another program's) is for its user to mend; a server not
    // reached (away, or gone while the archive was being checked) may be
    // tried again as it is.
    // A new archive's file system full is neither: the file cannot be made.
    enum class Unopened { Refused, Unreachable, NoSpace };

    // Opens the archive `target` names (a file path, or postgresql://...),
    // making its tables or bringing an older archive forward. An archive of
    // a newer version, a file that is no database and a database of another
    // program are refused and left as they are.
    static Result<std::unique_ptr<BeaconArchive>> open(const QString &target, Access access,
                                                       Unopened *why = nullptr);
    ~BeaconArchive();
    BeaconArchive(const BeaconArchive &) = delete;
    BeaconArchive &operator=(const BeaconArchive &) = delete;

    // Makes the statement in progress fail at once, whether it works or
    // waits for another writer's lock or for a server that does not answer,
    // and every later one: for a program that is ending. Its write is rolled
    // back, as any failed one. Safe from any thread and from a signal handler.
    void interrupt();
    bool interrupted() const { return m_interrupted.load(); }

    // For a writer of a few beacons at a time (live reception): SQLite's log
    // of writes is copied into the file once past about a megabyte and cut
    // back to that, instead of growing by a few large pages with every write
    // up to 64 MB.
    Result<> keepWriteLogSmall();

    // Messages name the archive so: the file, or the server without password.
    QString displayName() const { return m_address.displayName(); }
    int schemaVersion() const { return m_version; }

    struct Counts
    {
        qsizetype added = 0;          // beacons new to the archive
        qsizetype alreadyThere = 0;   // beacons it held already (or twice in the batch)
    };
    // Names and values of archive_meta.
    using MetaValues = QList<std::pair<QString, QString>>;
    // Adds beacons under the one-beacon-once rule (MergeBeacons), all or
    // none; `alongside` is set in archive_meta in the same transaction, so
    // that what the archive says of its beacons is never ahead of them.
    Result<Counts> add(std::vector<ArchivedBeacon> beacons, const MetaValues &alongside = {});

    // The beacons heard from `from` (inclusive) to `to` (exclusive), ms since
    // 1970 UTC, in time order. With neither bound, every beacon, those
    // without a trusted time last.
    Result<std::vector<ArchivedBeacon>> span(std::optional<qint64> from, std::optional<qint64> to);
    // The same beacons, handed to `take` a part at a time (a part ends with
    // all the beacons of its last time): a long span is never held whole.
    // Parts already handed stay handed when the reading fails later.
    using SpanPartTaker = std::function<void(std::vector<ArchivedBeacon> &part)>;
    static constexpr size_t SpanPartSize = 256;
    Result<> readSpan(std::optional<qint64> from, std::optional<qint64> to, const SpanPartTaker &take);

    // The time of the newest beacon; none in an archive without a timed one.
    Result<std::optional<qint64>> newestMsecs();

    // Up to `limit` beacons by their row key after `afterId`, and the key of
    // the last: a copy to another archive goes on where it stopped.
    struct Batch
    {
        std::vector<ArchivedBeacon> beacons;
        qint64 lastId = 0;
    };
    Result<Batch> rowsAfter(qint64 afterId, int limit);

    // Where a walk through the beacons changed since they were added stands:
    // every change up to and including the row `id` of change `change`.
    struct ChangePosition
    {
        qint64 change = 0;
        qint64 id = 0;
    };
    // Up to `limit` beacons changed after `after`, in the order they changed
    // (those changed by one write in the order of their keys), and where the
    // walk stands after the last. A beacon changed again comes again.
    struct ChangedBatch
    {
        std::vector<ArchivedBeacon> beacons;
        ChangePosition last;
    };
    Result<ChangedBatch> changedAfter(ChangePosition after, int limit);
    // The number of the last change; 0 in an archive none of whose beacons changed.
    Result<qint64> lastChange();

    // Makes the values again from the frames for rows decoded by an older
    // decoding than this program's; how many rows.
    Result<qsizetype> redecode();

    // A name kept beside the beacons (archive_meta): what a copy to another
    // archive has done, say.
    Result<QString> metaValue(const QString &name);
    Result<> setMetaValue(const QString &name, const QString &value);

private:
    BeaconArchive(ArchiveAddress address, const ArchiveDialect &dialect);
    Result<> connect(Access access);
    Result<> useWriteAheadLog();
    Result<> bringForward();
    Result<int> storedVersion();
    Result<> exec(QSqlQuery &query);
    Result<> exec(const QString &statement);
    Result<> run(const QStringList &statements);
    Result<> rollback(const Failure &failure);
    Result<> interruptible();
    Failure failure(const QString &reason) const { return Failure{{}, reason, displayName()}; }
    Result<std::vector<KnownBeacon>> neighbours(const std::vector<ArchivedBeacon> &beacons);
    Result<> insert(const std::vector<const ArchivedBeacon *> &beacons);
    Result<> update(const std::vector<KnownBeacon> &beacons);
    Result<> setMetaValues(const MetaValues &values);
    Result<> readRows(const QString &where, const QList<QVariant> &values,
                      const std::function<void(const QSqlQuery &row)> &take, const QString &more = {});
    Result<> readBeacons(const QString &where, std::initializer_list<qint64> values,
                         const std::function<void(qint64 id, ArchivedBeacon &&beacon)> &take);

    ArchiveAddress m_address;
    const ArchiveDialect &m_dialect;
    QString m_connection;
    QSqlDatabase m_db;
    int m_version = 0;
    Access m_access = Access::CreateIfMissing;
    bool m_readOnly = false;   // a file that may only be read, read as it stands
    std::atomic<bool> m_interrupted{false};
    std::atomic<int> m_socket{-1};   // a server's connection, shut down by interrupt()
};
