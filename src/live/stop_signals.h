#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM as a Qt signal: the handler only writes a byte to a
// pipe, and the event loop reads it once the work in hand is done. One
// object for the program's run.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool isValid() const { return m_notifier != nullptr; }

signals:
    void stopRequested();

private:
    void pipeReadable();

    QSocketNotifier *m_notifier = nullptr;
};
