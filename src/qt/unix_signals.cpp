/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the GUI thread through a pipe: the handler writes
 * each signal's number as one byte to the write end, a QSocketNotifier on the read end calls
 * OnReadable, and OnReadable drains the pipe and hands each number to onSignal_. The pipe is
 * process-wide, so only the first watcher sets up the pipe and handlers. The destructor restores
 * default handling before it closes the pipe.
 */
#include "qt/unix_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tav::qt {
namespace {

// The write end is all a signal handler may touch: it writes the signal
// number as one byte and returns. Only one watcher exists per process.
int gSignalPipe[2] = {-1, -1};

void HandleSignal(int signal) {
    // write() may change errno, and the interrupted code must find its own value again.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = write(gSignalPipe[1], &byte, 1);
    errno = savedErrno;
}

const int kWatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

UnixSignalWatcher::UnixSignalWatcher(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // A second watcher while the pipe is open gets no notifier, so its ok() is false.
    if (gSignalPipe[0] != -1 || pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UnixSignalWatcher::OnReadable);
    struct sigaction action = {};
    action.sa_handler = HandleSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps system calls that the signal interrupts from failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : kWatchedSignals) {
        sigaction(s, &action, nullptr);
    }
}

UnixSignalWatcher::~UnixSignalWatcher() {
    if (notifier_ == nullptr) {
        return;
    }
    // Handlers go back to default before the pipe closes, so none writes to a closed descriptor.
    for (int s : kWatchedSignals) {
        signal(s, SIG_DFL);
    }
    close(gSignalPipe[0]);
    close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

void UnixSignalWatcher::OnReadable() {
    unsigned char byte = 0;
    // One notification may stand for several signals; the non-blocking read returns -1 once the
    // pipe is empty, which ends the loop.
    while (read(gSignalPipe[0], &byte, 1) == 1) {
        onSignal_(byte);
    }
}

}  // namespace tav::qt
