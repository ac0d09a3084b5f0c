// The reader as a user runs it, offscreen: it starts on a fixed date with
// fresh settings (a face already chosen, so that the first start's font
// dialog stays shut), a second launch hands over and ends at once, `--quit`
// ends it, and the settings file then holds what the reader remembers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/run_command.h"
#include "qt/display_servers.h"

namespace tav::test {
namespace {

const std::string kTavrelon = TAVRELON_EXE;

class ReaderEndToEnd : public ::testing::Test {
  protected:
    TempDir dir;

    // How the reader reaches a display in Env(): offscreen unless a test
    // gives it a display server.
    std::string display = "QT_QPA_PLATFORM=offscreen";

    // The environment of every run: its own settings and runtime folders,
    // the clock at 1 January 2000 (23 Tevet 5760, Psalm 66).
    std::string Env() const { return Env(display); }
    std::string Env(const std::string& platform) const {
        return "env -u DISPLAY -u WAYLAND_DISPLAY " + platform +
               " XDG_CONFIG_HOME=" + Quote((dir / "config").string()) +
               " XDG_RUNTIME_DIR=" + Quote((dir / "run").string()) + " TAVRELON_TODAY=2000-01-01 ";
    }

    std::filesystem::path Registry() const { return dir / "config" / "tavrelon" / "registry.reg"; }

    // Starts a reader in the background; its exit status lands in the file
    // `name`.status, its output in `name`.out and `name`.err.
    // `env` is the environment (Env() by default), and may start with a cd.
    void Launch(const std::string& name, const std::string& args = "",
                const std::string& env = "") {
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        const std::string line = "(" + (env.empty() ? Env() : env) + Quote(kTavrelon) + " " + args +
                                 " >" + Quote((dir / (name + ".out")).string()) + " 2>" +
                                 Quote((dir / (name + ".err")).string()) + "; echo $? >" +
                                 Quote((dir / (name + ".status")).string()) + ") &";
        ASSERT_EQ(std::system(line.c_str()), 0);
    }

    void StartReader() {
        Launch("reader");
        // Running once it has written its settings key and listens.
        for (int i = 0; i < 200 && !ReaderListens(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(ReaderListens()) << ReadWhole(dir / "reader.err");
    }

    // Stores settings as a reader would have left them; `face` is the face
    // chosen ("" for none, as before the first start).
    void StoreSettings(const std::string& values, const std::string& face = "David CLM") {
        std::filesystem::create_directories(dir / "config" / "tavrelon");
        WriteWhole(Registry(),
                   "Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\r\n" +
                       (face.empty() ? "" : "\"FontName\"=\"" + face + "\"\r\n") + values);
    }

    // Listening, and done reading its settings (which leaves its path there).
    bool ReaderListens() const {
        return ReadWhole(Registry()).find("\"Program Path\"") != std::string::npos &&
               SocketExists();
    }

    // Some reader listens in the runtime folder.
    bool SocketExists() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir / "run")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("tavrelon-", 0) == 0 && !name.ends_with(".lock"))
                return true;
        }
        return false;
    }

    // Waits up to 10 s for `ready`.
    static bool WaitFor(const std::function<bool()>& ready) {
        for (int i = 0; i < 200 && !ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ready();
    }

    // Waits for the background reader `name` to end and returns its exit
    // status, or -1 when it is still running after `seconds`.
    int ReaderStatus(const std::string& name = "reader", int seconds = 10) const {
        for (int i = 0; i < seconds * 20; ++i) {
            const std::string status = ReadWhole(dir / (name + ".status"));
            if (!status.empty())
                return std::stoi(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    CommandResult Run(const std::string& args) {
        return RunCommand(Env() + Quote(kTavrelon) + " " + args, dir.path());
    }
};

TEST_F(ReaderEndToEnd, StartsHandsOverAndQuitsWithItsSettingsSaved) {
    StoreSettings("");
    StartReader();
    const std::string atStart = ReadWhole(Registry());

    const auto before = std::chrono::steady_clock::now();
    const CommandResult second = Run("");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(ReadWhole(Registry()), atStart) << "the second launch wrote nothing";

    const CommandResult quit = Run("--quit");
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(ReaderStatus(), 0) << ReadWhole(dir / "reader.err");

    const std::string saved = ReadWhole(Registry());
    EXPECT_NE(saved.find("[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]"), std::string::npos)
        << saved;
    for (const char* value : {"\"Lesson\"=dword:00000042", "\"LastPosition\"=dword:00000000",
                              "\"Flags\"=dword:d1140040", "\"FontAsciiBase\"=dword:000005d0"})
        EXPECT_NE(saved.find(value), std::string::npos) << value << " in\n" << saved;
}

// The bench's start ends after its first frame and, asked to, says how many
// pixels of the view on the display differ from the page painted afresh: 0
// when the first frame showed the whole page.
TEST_F(ReaderEndToEnd, TheFirstFrameShowsTheWholePage) {
    StoreSettings("");
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const CommandResult run =
        RunCommand(Env() + "TAVRELON_EXIT_AFTER_FIRST_FRAME=1 TAVRELON_CHECK_FIRST_FRAME=1 " +
                       Quote(kTavrelon),
                   dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("first frame: 0 pixels apart from the page"), std::string::npos)
        << run.err;
    EXPECT_NE(ReadWhole(Registry()).find("\"Program Path\""), std::string::npos)
        << "it ended the orderly way, its settings written";
}

// Every picture the reader starts with is a PNG file read by libpng: Qt's
// image plugins (JPEG, GIF, ICO, ...), which its image reader loads to ask
// each whether it reads a file, stay out of the process. Qt's own log of
// the libraries it loads tells, and names the platform plugin it loaded.
TEST_F(ReaderEndToEnd, AStartLoadsNoImagePlugin) {
    StoreSettings("");
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const CommandResult run = RunCommand(Env() +
                                             "QT_LOGGING_RULES=qt.core.library.debug=true "
                                             "TAVRELON_EXIT_AFTER_FIRST_FRAME=1 " +
                                             Quote(kTavrelon),
                                         dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_NE(run.err.find("libqoffscreen.so\" loaded library"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("/imageformats/"), std::string::npos) << run.err;
}

TEST_F(ReaderEndToEnd, ASecondLaunchBringsTheRunningCopyToToday) {
    // The reader reopens the lesson chosen by hand; a second launch while
    // its window is in front switches it to today's lesson, as Today does.
    StoreSettings("\"Lesson\"=dword:0000000c\r\n\"Flags\"=dword:d1140044\r\n");
    StartReader();
    const std::string atStart = ReadWhole(Registry());
    EXPECT_EQ(Run("").status, 0);
    EXPECT_EQ(ReadWhole(Registry()), atStart);
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus(), 0);
    const std::string saved = ReadWhole(Registry());
    EXPECT_NE(saved.find("\"Lesson\"=dword:00000042"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Flags\"=dword:d1140040"), std::string::npos) << saved;
}

TEST_F(ReaderEndToEnd, QuitWhileTheFirstMessageIsShownEndsTheReader) {
    // An almanac without today's lesson: "Resource not found" is shown while
    // the window is being created, before the reader's own loop runs.
    const std::string pack = (dir / "samples.pack").string();
    ASSERT_EQ(RunCommand(Quote(ALMANAC_EXE) + " samples -o " + Quote(pack), dir.path()).status, 0);
    StoreSettings("");
    Launch("reader", "--almanac " + Quote(pack));
    ASSERT_TRUE(WaitFor([this] { return ReaderListens(); })) << ReadWhole(dir / "reader.err");
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus("reader", 5), 0) << "the reader ended";
    EXPECT_EQ(Run("--quit").status, 1) << "and nothing is left running";
}

TEST_F(ReaderEndToEnd, TwoLaunchesAtOnceLeaveOneRunningCopy) {
    StoreSettings("");
    Launch("a");
    Launch("b");
    // One of them hands over to the other and ends at once.
    int ended = -1;
    for (int i = 0; i < 200 && ended < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ReadWhole(dir / "a.status").empty())
            ended = 0;
        else if (!ReadWhole(dir / "b.status").empty())
            ended = 1;
    }
    ASSERT_GE(ended, 0) << ReadWhole(dir / "a.err") << ReadWhole(dir / "b.err");
    const std::string survivor = ended == 0 ? "b" : "a";
    EXPECT_EQ(ReaderStatus(ended == 0 ? "a" : "b", 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ReadWhole(dir / (survivor + ".status")).empty()) << "the other one runs";
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus(survivor), 0);
    EXPECT_EQ(Run("--quit").status, 1) << "there was only one";
}

// What is not the reader's is refused in one line, and nothing starts.
TEST_F(ReaderEndToEnd, UnknownArgumentsAreRefused) {
    for (const char* args : {"foo", "23", "--bogus", "/today extra", "--quit now"}) {
        SCOPED_TRACE(args);
        const CommandResult r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(Registry())) << "no reader started";
}

// "/today" (any case) and "--today" ask for today's lesson over one chosen
// by hand, in the window and in the modes that print it.
TEST_F(ReaderEndToEnd, TodayStandsOverAChoiceMadeByHand) {
    StoreSettings("\"Lesson\"=dword:00000005\r\n\"Flags\"=dword:d1140044\r\n");
    const std::string psalm5 = Run("--print 5").out;
    const std::string psalm66 = Run("--print 66").out;
    ASSERT_NE(psalm5, psalm66);
    const std::string noDisplay = Env("") + Quote(kTavrelon) + " ";
    struct Case {
        std::string command;
        const std::string& printed;
    };
    const Case cases[] = {
        {noDisplay, psalm5},
        {noDisplay + "/today", psalm66},
        {noDisplay + "/TODAY", psalm66},
        {noDisplay + "--today", psalm66},
        {Env() + Quote(kTavrelon) + " --print", psalm5},
        {Env() + Quote(kTavrelon) + " /today --print", psalm66},
        {Env() + Quote(kTavrelon) + " --today --print", psalm66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandResult r = RunCommand(c.command, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.printed);
    }
}

// A settings folder that cannot be written (here a file stands where it
// should be) leaves the reader on its defaults; it runs all the same.
TEST_F(ReaderEndToEnd, RunsWhereItsSettingsCannotBeWritten) {
    WriteWhole(dir / "config", "not a folder");
    const auto before = std::chrono::steady_clock::now();
    Launch("reader");
    ASSERT_TRUE(WaitFor([this] { return SocketExists(); })) << ReadWhole(dir / "reader.err");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus(), 0) << ReadWhole(dir / "reader.err");
    EXPECT_EQ(ReadWhole(dir / "config"), "not a folder");
}

// Without HOME or XDG_CONFIG_HOME there is no settings folder: nothing of
// the reader's lands in the folder it was started from.
TEST_F(ReaderEndToEnd, NoHomeLeavesTheCurrentFolderAlone) {
    const std::filesystem::path cwd = dir / "cwd";
    std::filesystem::create_directories(cwd);
    const std::string homeless =
        "cd " + Quote(cwd.string()) + " && " + Env() + "env -u HOME -u XDG_CONFIG_HOME ";
    Launch("reader", "", homeless);
    ASSERT_TRUE(WaitFor([this] { return SocketExists(); })) << ReadWhole(dir / "reader.err");
    EXPECT_EQ(RunCommand(homeless + Quote(kTavrelon) + " --quit", dir.path()).status, 0);
    EXPECT_EQ(ReaderStatus(), 0) << ReadWhole(dir / "reader.err");
    EXPECT_TRUE(std::filesystem::is_empty(cwd));
}

// A launch that hands over reads no settings: a settings file damaged
// meanwhile stays where it is, for the running copy to replace at exit.
TEST_F(ReaderEndToEnd, AHandOverLeavesTheSettingsFileAlone) {
    StoreSettings("");
    StartReader();
    WriteWhole(Registry(), "damaged meanwhile");
    EXPECT_EQ(Run("").status, 0);
    EXPECT_EQ(ReadWhole(Registry()), "damaged meanwhile");
    EXPECT_FALSE(std::filesystem::exists(Registry().string() + ".bad"));
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus(), 0);
}

// A launch that meets a copy on its way out waits for it to go and then
// runs: the user gets a reader, not nothing.
TEST_F(ReaderEndToEnd, ALaunchDuringTheEndOfTheRunningCopyRuns) {
    StoreSettings("");
    StartReader();
    EXPECT_EQ(Run("--quit").status, 0);  // the old copy has saved and is ending
    Launch("next");
    EXPECT_EQ(ReaderStatus("reader"), 0);
    ASSERT_TRUE(WaitFor([this] { return SocketExists(); })) << ReadWhole(dir / "next.err");
    EXPECT_TRUE(ReadWhole(dir / "next.status").empty()) << "the new launch runs";
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus("next"), 0);
}

TEST_F(ReaderEndToEnd, QuitWithoutARunningCopySaysSo) {
    std::filesystem::create_directories(dir / "run");
    const CommandResult r = Run("--quit");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no running copy"), std::string::npos) << r.err;
}

TEST_F(ReaderEndToEnd, WithoutADisplayItPrintsTodaysLesson) {
    const CommandResult psalm66 = Run("--print 66");
    ASSERT_EQ(psalm66.status, 0);
    // No display at all, and a display that cannot be opened.
    for (const char* platform : {"", "DISPLAY=:4093"}) {
        SCOPED_TRACE(platform);
        const CommandResult r = RunCommand(Env(platform) + Quote(kTavrelon), dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, psalm66.out);
        EXPECT_NE(r.err.find("printing the lesson it would open instead"), std::string::npos)
            << r.err;
    }
}

// The bookmarks live in "Bookmarks" between runs: what a run read is what
// it writes back at --quit, and a first run writes the empty list.
TEST_F(ReaderEndToEnd, TheBookmarksAreStoredAtQuit) {
    StartReader();
    ASSERT_EQ(Run("--quit").status, 0);
    ASSERT_EQ(ReaderStatus(), 0) << ReadWhole(dir / "reader.err");
    EXPECT_NE(ReadWhole(Registry()).find("\"Bookmarks\"=hex:00,00\n"), std::string::npos)
        << ReadWhole(Registry());

    // Lessons 12 and 140, bookmarked in that order.
    StoreSettings("\"Bookmarks\"=hex:0c,00,8c,00,00,00\r\n");
    StartReader();
    ASSERT_EQ(Run("--quit").status, 0);
    ASSERT_EQ(ReaderStatus(), 0) << ReadWhole(dir / "reader.err");
    EXPECT_NE(ReadWhole(Registry()).find("\"Bookmarks\"=hex:0c,00,8c,00,00,00"), std::string::npos)
        << ReadWhole(Registry());
}

// The process id in the start lock of the reader that holds it; 0 when
// there is none.
pid_t LockHolder(const std::filesystem::path& run) {
    for (const auto& entry : std::filesystem::directory_iterator(run)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tavrelon-", 0) == 0 && name.ends_with(".lock"))
            return static_cast<pid_t>(std::atoll(ReadWhole(entry.path()).c_str()));
    }
    return 0;
}

// The peak resident memory of a running process, in KiB.
long PeakKiB(pid_t pid) {
    const std::string status = ReadWhole("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// A huge file of random bytes where the settings belong is set aside
// unread: the reader never holds it in memory, tells the user, and starts
// from the defaults.
TEST_F(ReaderEndToEnd, AHugeDamagedSettingsFileIsSetAsideUnread) {
    std::filesystem::create_directories(Registry().parent_path());
    std::string garbage(30u << 20, '\0');
    uint32_t state = 12345;
    for (char& c : garbage) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    WriteWhole(Registry(), garbage);
    Launch("reader");
    ASSERT_TRUE(WaitFor([this] { return SocketExists(); })) << ReadWhole(dir / "reader.err");
    const pid_t pid = LockHolder(dir / "run");
    ASSERT_GT(pid, 0);
    const long peak = PeakKiB(pid);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 100 * 1024) << "peak resident memory " << peak << " KiB";
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus(), 0) << ReadWhole(dir / "reader.err");
    EXPECT_EQ(ReadWhole(Registry().string() + ".bad").size(), garbage.size()) << "kept whole";
    EXPECT_NE(ReadWhole(dir / "reader.err").find("moved the file to"), std::string::npos)
        << ReadWhole(dir / "reader.err");
    EXPECT_NE(ReadWhole(Registry()).find("\"Program Path\""), std::string::npos)
        << "a fresh settings file";
}

// After a reader was killed, the next one takes over its stale lock and
// socket; a quit sent the moment it holds the lock, while it is still
// starting, still ends it.
TEST_F(ReaderEndToEnd, AQuitRightAfterALaunchOverAKilledCopyEndsIt) {
    StoreSettings("");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(dir / "reader.status");
        StartReader();
        const pid_t killed = LockHolder(dir / "run");
        ASSERT_GT(killed, 0);
        ASSERT_EQ(kill(killed, SIGKILL), 0);
        ASSERT_EQ(ReaderStatus(), 128 + SIGKILL);

        const std::string name = "next" + std::to_string(round);
        Launch(name);
        ASSERT_TRUE(WaitFor([&] {
            const pid_t holder = LockHolder(dir / "run");
            return holder > 0 && holder != killed;
        }));
        const CommandResult quit = Run("--quit");
        EXPECT_EQ(quit.status, 0) << quit.err;
        EXPECT_EQ(ReaderStatus(name), 0) << ReadWhole(dir / (name + ".err"));
    }
}

// A quit sent a moment after a launch, before that launch has got far, is
// never lost: the new reader ends and nothing is left running.
TEST_F(ReaderEndToEnd, AQuitRightAfterALaunchIsNeverLost) {
    StoreSettings("");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::string name = "quick" + std::to_string(round);
        Launch(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
        const CommandResult quit = Run("--quit");
        EXPECT_EQ(quit.status, 0) << quit.err;
        EXPECT_EQ(ReaderStatus(name), 0) << ReadWhole(dir / (name + ".err"));
    }
    EXPECT_EQ(Run("--quit").status, 1) << "nothing is left running";
}

// A reader ending behind the box that says its settings could not be
// saved answers at once: the quit that ended it is told "bye" without
// waiting for the box, a later one that the copy is ending.
TEST_F(ReaderEndToEnd, AQuitWhileTheReaderEndsBehindABoxIsToldSo) {
    // A lesson chosen by hand: the second launch brings today's, so there
    // are settings to save at the end.
    StoreSettings("\"Lesson\"=dword:0000000c\r\n\"Flags\"=dword:d1140044\r\n");
    StartReader();
    ASSERT_EQ(Run("").status, 0);
    // A folder where the new settings file goes: the save fails.
    std::filesystem::create_directories(Registry().string() + ".new");
    auto start = std::chrono::steady_clock::now();
    const CommandResult first = Run("--quit");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ReadWhole(dir / "reader.status").empty()) << "the box holds the reader";
    start = std::chrono::steady_clock::now();
    const CommandResult second = Run("--quit");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("the running copy is already ending"), std::string::npos)
        << second.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const pid_t reader = LockHolder(dir / "run");
    ASSERT_GT(reader, 0);
    ASSERT_EQ(kill(reader, SIGTERM), 0);
    EXPECT_EQ(ReaderStatus(), 0);
    std::filesystem::remove(Registry().string() + ".new");
}

// A quit that comes while start-up tells of a damaged settings file and a
// refused almanac (two boxes, one after the other) ends the reader from
// the first box, and the second is never left waiting.
TEST_F(ReaderEndToEnd, AQuitEndsTheReaderFromItsStartUpBoxes) {
    StoreSettings("");
    WriteWhole(Registry(), std::string("\0\0garbage", 9));
    WriteWhole(dir / "bad.pack", "not a pack");
    Launch("reader", "--almanac " + Quote((dir / "bad.pack").string()));
    ASSERT_TRUE(WaitFor([this] { return ReaderListens(); })) << ReadWhole(dir / "reader.err");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const CommandResult quit = Run("--quit");
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(ReaderStatus("reader", 5), 0) << "the reader ended";
    EXPECT_EQ(Run("--quit").status, 1) << "and nothing is left running";
}

// Two users of one machine, without a runtime folder: the other user
// plants a socket that answers "ok" and a lock that points at the victim's
// settings, under every name the victim's reader could once be found by. The
// victim's launch neither hands over to them nor waits on them: it starts a
// reader of its own, which the victim's --quit ends; the other user hears
// nothing. Root runs the two users' steps as two user ids.
TEST_F(ReaderEndToEnd, AnotherUserCannotDenyTheReader) {
    namespace fs = std::filesystem;
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run the reader as two users here";
    if (!fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "no setpriv to run the reader as another user";
    constexpr uid_t kVictim = 42421;
    constexpr uid_t kOther = 42422;
    const fs::path base = fs::temp_directory_path() / ("tavrelon-2u-" + std::to_string(getpid()));
    fs::remove_all(base);
    const fs::path tmp = base / "tmp";
    const fs::path home = base / "home";
    fs::create_directories(tmp);
    fs::create_directories(home / "config" / "tavrelon");
    fs::permissions(base, fs::perms(0755));
    fs::permissions(tmp, fs::perms(01777));
    const fs::path settings = home / "config" / "tavrelon" / "registry.reg";
    WriteWhole(settings,
               "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
               "\"FontName\"=\"David CLM\"\n");
    for (const fs::path& p : {home, home / "config", home / "config" / "tavrelon", settings})
        ASSERT_EQ(chown(p.c_str(), kVictim, kVictim), 0);

    // The names an older reader used: the uid and a hash of the settings folder.
    const std::string folder = (home / "config" / "tavrelon").string();
    WriteWhole(base / "folder-name", folder);
    const CommandResult hash =
        RunCommand("sha1sum " + Quote((base / "folder-name").string()), base);
    ASSERT_EQ(hash.status, 0);
    ASSERT_GE(hash.out.size(), 12u);
    const std::string stem = "tavrelon-" + std::to_string(kVictim) + "-" + hash.out.substr(0, 12);
    const fs::path planted = tmp / ("tavrelon-" + std::to_string(kVictim));
    const fs::path heard = tmp / "heard";
    const std::vector<fs::path> sockets = {tmp / stem, planted / stem};

    const pid_t other = fork();
    if (other == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kOther) != 0 || setuid(kOther) != 0)
            _exit(99);
        mkdir(planted.c_str(), 0777);
        chmod(planted.c_str(), 0777);
        (void)!symlink(settings.c_str(), (tmp / (stem + ".lock")).c_str());
        (void)!symlink(settings.c_str(), (planted / (stem + ".lock")).c_str());
        std::vector<pollfd> listeners;
        for (const fs::path& path : sockets) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                chmod(path.c_str(), 0777) != 0 || ::listen(fd, 16) != 0)
                _exit(98);
            listeners.push_back(pollfd{fd, POLLIN, 0});
        }
        while (poll(listeners.data(), listeners.size(), -1) > 0) {
            for (const pollfd& one : listeners) {
                if ((one.revents & POLLIN) == 0)
                    continue;
                const int caller = ::accept(one.fd, nullptr, nullptr);
                char buffer[256];
                const ssize_t n = ::recv(caller, buffer, sizeof buffer, 0);
                if (n > 0) {  // a caller that hung up says nothing
                    const int log = ::open(heard.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
                    (void)!::write(log, buffer, static_cast<size_t>(n));
                    ::close(log);
                }
                ::send(caller, "ok\n", 3, MSG_NOSIGNAL);
                ::close(caller);
            }
        }
        _exit(0);
    }
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(sockets[1]); })) << "the other user listens";

    const std::string victim =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME "
        "QT_QPA_PLATFORM=offscreen HOME=" +
        Quote(home.string()) + " XDG_CONFIG_HOME=" + Quote((home / "config").string()) +
        " TMPDIR=" + Quote(tmp.string()) +
        " TAVRELON_TODAY=2000-01-01 setpriv --reuid=" + std::to_string(kVictim) +
        " --regid=" + std::to_string(kVictim) + " --clear-groups ";
    const auto start = std::chrono::steady_clock::now();
    Launch("victim", "", victim);
    // The victim's own copy: listening in the victim's cache folder.
    const fs::path own = home / ".cache" / ("tavrelon-" + std::to_string(kVictim)) / stem;
    const bool runs = WaitFor([&] {
        return fs::exists(own) && ReadWhole(settings).find("\"Program Path\"") != std::string::npos;
    });
    EXPECT_TRUE(runs) << ReadWhole(dir / "victim.err");
    EXPECT_TRUE(ReadWhole(dir / "victim.status").empty()) << "the reader did not end at once";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    const CommandResult quit = RunCommand(victim + Quote(kTavrelon) + " --quit", base);
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(ReaderStatus("victim"), 0) << ReadWhole(dir / "victim.err");
    EXPECT_FALSE(fs::exists(heard)) << "the other user heard: " << ReadWhole(heard);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(settings))) << "the settings are no link";

    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    fs::remove_all(base);
}

// The reader on a Wayland desktop, with no X display: a weston of the
// test's own on its headless backend, its socket in the test's runtime
// folder (mode 0700, as a session has it). Skipped, with the reason, only
// where weston cannot start. Copy is not tried here: weston's headless
// backend offers no seat, so no client there has the keyboard focus or a
// clipboard (wl-paste answers "Missing a seat"); the Qt tests' wayland_tests
// try it on weston's X11 backend.
class WaylandReader : public ReaderEndToEnd {
  protected:
    void SetUp() override {
        const std::filesystem::path run = dir / "run";
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        const std::string socket = "wayland-tavrelon";
        std::string why;
        if (!weston_.Start(run, socket, {"--backend=headless-backend.so"}, {}, dir / "weston.log",
                           &why))
            GTEST_SKIP() << why;
        display = "-u QT_QPA_PLATFORM WAYLAND_DISPLAY=" + socket;
    }

    // The Wayland requests a client made, as libwayland logs them.
    std::string Debug() const { return Env() + "WAYLAND_DEBUG=client "; }

  private:
    OwnWeston weston_;
};

TEST_F(WaylandReader, StartsAsANativeClientHandsOverAndQuits) {
    StoreSettings("");
    Launch("reader", "", Debug());
    ASSERT_TRUE(WaitFor([this] { return ReaderListens(); })) << ReadWhole(dir / "reader.err");
    // Its own window on the compositor, named for the desktop entry, with
    // a page drawn into it.
    const auto shows = [this](const char* request) {
        return ReadWhole(dir / "reader.err").find(request) != std::string::npos;
    };
    for (const char* request :
         {".get_toplevel(", ".set_app_id(\"tavrelon\")", ".attach(wl_buffer@"})
        EXPECT_TRUE(WaitFor([&] { return shows(request); })) << request;
    const std::string atStart = ReadWhole(Registry());

    const CommandResult second = RunCommand(Debug() + Quote(kTavrelon), dir.path());
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err.find(".get_toplevel("), std::string::npos) << "no second window";
    EXPECT_EQ(ReadWhole(Registry()), atStart) << "the second launch wrote nothing";
    EXPECT_TRUE(ReadWhole(dir / "reader.status").empty()) << "the first one runs";

    const CommandResult quit = Run("--quit");
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(ReaderStatus(), 0);
    const std::string saved = ReadWhole(Registry());
    for (const char* value : {"\"Lesson\"=dword:00000042", "\"LastPosition\"=dword:00000000"})
        EXPECT_NE(saved.find(value), std::string::npos) << value << " in\n" << saved;
}

}  // namespace
}  // namespace tav::test
