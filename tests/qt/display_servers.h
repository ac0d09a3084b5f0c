// Display servers of a test's own: an Xvfb and a weston, each started as a
// child that ends with the tests (and would end by itself if the test
// process died). Nothing waits without a limit: a server must be ready
// within 10 s, and is killed if it does not end 5 s after being asked to.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tav::test {

// A child process with its standard streams on /dev/null.
class ServerProcess {
  public:
    ~ServerProcess() { Stop(); }

    // Runs `args` (args[0] looked up in PATH) with `env` added to the
    // environment, DISPLAY and WAYLAND_DISPLAY unset unless `env` sets them.
    bool Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        pid_ = fork();
        if (pid_ != 0)
            return pid_ > 0;
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the tests
        const int null = open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2})
            dup2(null, fd);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const std::string& assignment : env)
            putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    // The process has ended and is reaped; its wait status in *status.
    bool Ended(int* status = nullptr) {
        if (pid_ > 0 && waitpid(pid_, status, WNOHANG) == pid_)
            pid_ = -1;
        return pid_ <= 0;
    }

    void Stop() {
        if (Ended())
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50 && !Ended(); ++i)
            usleep(100000);
        if (!Ended()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
};

// An Xvfb started with -displayfd, which makes the server choose a display
// number no other server uses and write it once it accepts connections.
class OwnXServer {
  public:
    // Starts the server; false with the reason in *why when it cannot.
    bool Start(std::string* why) {
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe for Xvfb";
            return false;
        }
        const bool spawned = process_.Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]),
                                             "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                                            {});
        close(fds[1]);
        if (!spawned) {
            close(fds[0]);
            *why = "cannot start a process for Xvfb";
            return false;
        }
        std::string number;
        for (;;) {
            pollfd wait{fds[0], POLLIN, 0};
            char c = 0;
            if (poll(&wait, 1, 10000) != 1 || read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            process_.Stop();
            *why = "Xvfb could not be started (is it installed?)";
            return false;
        }
        display = ":" + number;
        return true;
    }

    std::string display;

  private:
    ServerProcess process_;
};

// A weston listening on `socket` in `runtimeDir` (which must exist, mode
// 0700), with the backend and options given, logging to `log`.
class OwnWeston {
  public:
    // Starts weston; false with the reason in *why when it cannot.
    bool Start(const std::filesystem::path& runtimeDir, const std::string& socket,
               std::vector<std::string> options, const std::vector<std::string>& env,
               const std::filesystem::path& log, std::string* why) {
        std::vector<std::string> args = {"weston", "--no-config", "--socket=" + socket,
                                         "--idle-time=0", "--log=" + log.string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<std::string> environment = env;
        environment.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
        if (!process_.Spawn(args, environment)) {
            *why = "cannot start a process for weston";
            return false;
        }
        int status = 0;
        const auto listens = [&] { return std::filesystem::exists(runtimeDir / socket); };
        for (int i = 0; i < 200 && !listens() && !process_.Ended(&status); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!process_.Ended(&status) && listens())
            return true;
        process_.Stop();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            *why = "weston is not installed";
        } else {
            std::ifstream file(log);
            std::stringstream text;
            text << file.rdbuf();
            *why = "weston could not start: " + text.str();
        }
        return false;
    }

  private:
    ServerProcess process_;
};

}  // namespace tav::test
