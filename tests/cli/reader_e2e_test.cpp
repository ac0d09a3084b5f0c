// The reader as a user runs it, offscreen: it starts on a fixed date with
// fresh settings, a second launch hands over and ends at once, `--quit`
// ends it, and the settings file then holds what the reader remembers.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "cli/run_command.h"

namespace tav::test {
namespace {

const std::string kTavrelon = TAVRELON_EXE;

class ReaderEndToEnd : public ::testing::Test {
  protected:
    TempDir dir;

    // The environment of every run: its own settings and runtime folders,
    // the clock at 1 January 2000 (23 Tevet 5760, Psalm 66).
    std::string Env(const std::string& platform = "QT_QPA_PLATFORM=offscreen") const {
        return "env -u DISPLAY -u WAYLAND_DISPLAY " + platform +
               " XDG_CONFIG_HOME=" + Quote((dir / "config").string()) +
               " XDG_RUNTIME_DIR=" + Quote((dir / "run").string()) + " TAVRELON_TODAY=2000-01-01 ";
    }

    std::filesystem::path Registry() const { return dir / "config" / "tavrelon" / "registry.reg"; }

    // Starts a reader in the background; its exit status lands in the file
    // `name`.status, its output in `name`.out and `name`.err.
    void Launch(const std::string& name) {
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        const std::string line = "(" + Env() + Quote(kTavrelon) + " >" +
                                 Quote((dir / (name + ".out")).string()) + " 2>" +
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

    // Stores settings as a reader would have left them.
    void StoreSettings(const std::string& values) {
        std::filesystem::create_directories(dir / "config" / "tavrelon");
        WriteWhole(Registry(),
                   "Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\r\n" +
                       values);
    }

    // Listening, and done reading its settings (which leaves its path there).
    bool ReaderListens() const {
        if (ReadWhole(Registry()).find("\"Program Path\"") == std::string::npos)
            return false;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "run"))
            if (entry.path().filename().string().rfind("tavrelon-", 0) == 0)
                return true;
        return false;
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
    // Lesson 200 does not exist: "Resource not found" is shown while the
    // window is being created, before the reader's own loop runs.
    StoreSettings("\"Lesson\"=dword:000000c8\r\n\"Flags\"=dword:d1140044\r\n");
    StartReader();
    EXPECT_EQ(Run("--quit").status, 0);
    EXPECT_EQ(ReaderStatus("reader", 5), 0) << "the reader ended";
    EXPECT_EQ(Run("--quit").status, 1) << "and nothing is left running";
}

TEST_F(ReaderEndToEnd, TwoLaunchesAtOnceLeaveOneRunningCopy) {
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

}  // namespace
}  // namespace tav::test
