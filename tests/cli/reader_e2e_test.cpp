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
               " XDG_RUNTIME_DIR=" + Quote((dir / "run").string()) +
               " faketime '2000-01-01 12:00:00' ";
    }

    std::filesystem::path Registry() const { return dir / "config" / "tavrelon" / "registry.reg"; }

    // Starts the reader in the background; its exit status lands in a file.
    void StartReader() {
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        const std::string line = "(" + Env() + Quote(kTavrelon) + " >" +
                                 Quote((dir / "reader.out").string()) + " 2>" +
                                 Quote((dir / "reader.err").string()) + "; echo $? >" +
                                 Quote((dir / "reader.status").string()) + ") &";
        ASSERT_EQ(std::system(line.c_str()), 0);
        // Running once it has written its settings key and listens.
        for (int i = 0; i < 200 && !ReaderListens(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(ReaderListens()) << ReadWhole(dir / "reader.err");
    }

    bool ReaderListens() const {
        if (!std::filesystem::exists(Registry()))
            return false;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "run"))
            if (entry.path().filename().string().rfind("tavrelon-", 0) == 0)
                return true;
        return false;
    }

    // Waits for the background reader to end and returns its exit status.
    int ReaderStatus() const {
        for (int i = 0; i < 200; ++i) {
            const std::string status = ReadWhole(dir / "reader.status");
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
        EXPECT_NE(r.err.find("printing today's lesson instead"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tav::test
