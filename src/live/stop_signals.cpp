/*
 * Turns SIGINT and SIGTERM into stopRequested. The handler writes a byte into one end of a
 * non-blocking socket pair, and a QSocketNotifier on the other end wakes the event loop, which
 * drains it and emits. The destructor restores the default handlers and closes both ends.
 */
#include "stop_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler can reach nothing but a plain global.
int g_pipe[2] = {-1, -1};

extern "C" void writeToPipe(int)
{
    const char byte = 1;
    // Nothing to do when the pipe is full: a stop is already pending.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}
}

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking, so the handler's write never blocks and the drain loop ends once the pair is
    // empty; on failure no notifier is made and isValid is false.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts resume instead of failing.
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::pipeReadable);
}

StopSignals::~StopSignals()
{
    // Defaults come back before the ends are closed, so a later signal finds no handler writing.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void StopSignals::pipeReadable()
{
    char bytes[16];
    // Reads until read stops returning bytes, so several signals in a row give one stopRequested.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit stopRequested();
}
