#pragma once

#include "result/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <vector>

struct ArchivedBeacon;
class LiveDecoder;

// Live reception's beacons on their way into the archive, the same in both
// programs: the beacons of one turn of the event loop (one read of the
// source) are written in one transaction, on a thread of their own, so that
// the lines, the recording and the submission never wait for the database.
// Beacons a failing archive could not take wait and go with the next write;
// the one-beacon-once rule keeps a beacon written twice one.
class LiveArchive : public QObject
{
    Q_OBJECT

public:
    // `archive`: as --archive names it; `sourceName`: what the beacons are
    // said to come from (the TNC's address).
    LiveArchive(const QString &archive, const QString &sourceName, QObject *parent = nullptr);
    ~LiveArchive() override;

    // Opens the archive on its thread and waits for that: an archive that is
    // refused is said before reception starts.
    Result<> open();
    void attach(LiveDecoder &decoder);
    // Writes what waits, and ends the thread.
    void stop();

    void beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs);

    qsizetype written() const { return m_written; }
    qsizetype waiting() const { return m_waiting; }

signals:
    // The archive cannot be written (said once until it works again), or
    // works again with what it missed.
    void failed(const QString &message);
    void resumed(const QString &message);

private:
    class Writer;
    void writeTurn();
    void wrote(qsizetype written, qsizetype waiting, const QString &failure);

    QString m_sourceName;
    QThread m_thread;
    Writer *m_writer;
    std::vector<ArchivedBeacon> *m_pending;   // beacons of this turn of the event loop
    QTimer m_turn;
    qsizetype m_written = 0;
    qsizetype m_waiting = 0;
    bool m_failing = false;
};
