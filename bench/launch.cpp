// Runs one program and reports what bench/run.sh compares start-ups by:
// the wall time from just before the fork to the end of the wait, and the
// peak resident set of the program (the kernel's ru_maxrss of the waited-for
// child). The program inherits the environment, so both programs compared
// are started exactly alike, with no shell or `env` between.
//
//   build/release/bench/launch PROGRAM [ARG...]
//
// Prints "MICROSECONDS MAXRSS_KIB CPU_MICROSECONDS" on one line (the CPU time
// is the child's user and system time, which load on the machine moves far
// less than the wall time) and exits with the program's
// status (or 1 when it could not be started or ended by a signal).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

long long NowMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: launch PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    const long long start = NowMicroseconds();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "launch: fork: %s\n", std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "launch: %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    do {
        waited = wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    const long long end = NowMicroseconds();
    if (waited < 0) {
        std::fprintf(stderr, "launch: wait: %s\n", std::strerror(errno));
        return 1;
    }
    const auto micros = [](const timeval& t) {
        return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
    };
    std::printf("%lld %ld %lld\n", end - start, usage.ru_maxrss,
                micros(usage.ru_utime) + micros(usage.ru_stime));
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::fprintf(stderr, "launch: %s ended by signal %d\n", argv[1], WTERMSIG(status));
    return 1;
}
