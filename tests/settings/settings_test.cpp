// The settings store against the file registry in a temporary
// XDG_CONFIG_HOME: what a start restores, what an exit writes, and what
// survives damage and crashes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/open_lesson.h"
#include "app/session.h"
#include "calendar/daily_lesson.h"
#include "cli/run_command.h"
#include "fakes/core_fixture.h"
#include "platform/file_registry.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

// Fixture that points XDG_CONFIG_HOME at a fresh temporary directory, so every registry read and
// write in a test lands in one file there. Start plays a new process and SaveSettings an exit, and
// the tests alternate them to see what crosses a restart.
class SettingsTest : public CoreTest {
  protected:
    TempDir dir;
    // The caller's XDG_CONFIG_HOME and whether it was set at all, so that TearDown can put it
    // back, or unset it, instead of leaving an empty value behind.
    std::string savedXdg;
    bool hadXdg = false;
    // Owns the registry that gPlatform.registry points to without owning it; TearDown clears that
    // pointer before freeing this one.
    std::unique_ptr<FileRegistry> registry;
    std::string path;

    void SetUp() override {
        CoreTest::SetUp();
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        hadXdg = xdg != nullptr;
        savedXdg = hadXdg ? xdg : "";
        // Must come before DefaultPath, which the assertion below shows resolving under the
        // temporary directory as tavrelon/registry.reg.
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        path = FileRegistry::DefaultPath();
        ASSERT_EQ(path, (dir / "tavrelon" / "registry.reg").string());
        // SelectLessonForDate turns this date into lesson 66, which a save writes as dword
        // 00000042, since 66 is 0x42.
        shell.year = 2000;  // 23 Tevet 5760: lesson 66
        shell.month = 1;
        shell.day = 1;
    }
    void TearDown() override {
        if (hadXdg)
            setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // Cleared first, so that no global pointer is left naming the registry freed on the next
        // line.
        gPlatform.registry = nullptr;
        registry.reset();
        CoreTest::TearDown();
    }

    // A new process: AppState cleared, the registry file read again.
    void Start() {
        // The order matters: state is cleared, then a registry is opened on the file and installed
        // globally, and only then can LoadSettings read through gPlatform.registry.
        ResetAppState();
        registry = std::make_unique<FileRegistry>();
        registry->Open(FileRegistry::DefaultPath());
        gPlatform.registry = registry.get();
        LoadSettings();
    }

    // Creates the tavrelon directory, which a fresh temporary directory lacks, then writes the
    // header and key line the program itself writes, followed by the given value lines.
    void WriteFile(const std::string& values) {
        std::filesystem::create_directories(dir / "tavrelon");
        WriteWhole(path,
                   "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n" +
                       values);
    }
    std::string File() const { return ReadWhole(path); }
    // The newline on each side makes this a whole-line match, so a value that merely begins with
    // line does not count. The header lines keep every value line from being the first in the
    // file.
    bool FileHas(const std::string& line) const {
        return File().find("\n" + line + "\n") != std::string::npos;
    }
};

// On a first start the defaults are in place and only the program path is written. A save then
// adds the font base (1488 is 0x5D0), the default flags and the lesson, and leaves out values that
// are empty or zero.
TEST_F(SettingsTest, FirstStartWithoutAnyFile) {
    Start();
    EXPECT_EQ(gApp.font.asciiBase, 1488);
    EXPECT_EQ(gApp.font.height, 0);
    EXPECT_EQ(gApp.font.faceName[0], 0);
    EXPECT_EQ(gApp.appFlags, 0xD1140040u);
    EXPECT_EQ(gApp.lesson, 0);
    EXPECT_EQ(gApp.lastPosition, 0);
    EXPECT_EQ(gApp.searchPattern[0], 0);
    // The key exists from the start, made by the program path.
    EXPECT_EQ(File(),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
              "\"Program Path\"=\"/usr/bin/tavrelon\"\n");

    // Picks the lesson for the shell date set in SetUp, so the save below has a nonzero lesson to
    // write.
    SelectLessonForDate(0, 0);
    SaveSettings();
    EXPECT_TRUE(FileHas("\"FontAsciiBase\"=dword:000005d0"));
    EXPECT_TRUE(FileHas("\"Flags\"=dword:d1140040"));
    EXPECT_TRUE(FileHas("\"Lesson\"=dword:00000042"));
    for (const char* absent : {"FontName", "FontSize", "SearchString"})
        EXPECT_EQ(File().find(absent), std::string::npos) << absent;

    // A second start reads the saved lesson back from the file.
    Start();
    EXPECT_EQ(gApp.lesson, 66);
    EXPECT_EQ(gApp.font.asciiBase, 1488);
}

// Numbers stored as strings are read digit by digit with 32-bit wraparound: 99999999999 less 23 ×
// 4294967296 is 1215752191. The table pairs each stored string with what ReadSetting returns for
// it.
TEST_F(SettingsTest, NumbersStoredAsStrings) {
    struct Case {
        const char* stored;
        int32_t read;
    };
    const Case cases[] = {
        {"224", 224},
        {"12a", 169},  // 120 + ('a' - '0')
        {"", 0},
        {"99999999999", 1215752191},  // wraps at 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteFile(std::string("\"FontAsciiBase\"=\"") + c.stored + "\"\n");
        Start();
        // ReadSetting returns the parsed value, whatever it is. Only the start-up check replaces a
        // parsed 169 or 1215752191 with 1488.
        EXPECT_EQ(ReadSetting(u"FontAsciiBase", 1488), c.read);
        // Start-up keeps only a base a font draws Hebrew at.
        EXPECT_EQ(gApp.font.asciiBase, c.read == 224 ? 224 : 1488);
    }
    // The same reading as bytes, stored without a terminator.
    WriteFile("\"FontSize\"=hex:32,00,34,00\n");
    Start();
    EXPECT_EQ(gApp.font.height, 24);
    // A damaged number falls back to the default.
    WriteFile("\"FontAsciiBase\"=hex(4):e0,00\n");
    Start();
    EXPECT_EQ(gApp.font.asciiBase, 1488);
}

// Values wider than their fields are cut to fit. Here lastPosition and lesson come back as their
// low 16 bits (70000 − 65536 = 4464, and 0x00010005 gives 5), the 40-byte pattern keeps 33 bytes
// and the 40-character face name keeps 31.
TEST_F(SettingsTest, FieldsKeepWhatTheirWidthHolds) {
    const std::string forty(40, 'x');
    std::string hex;
    // Builds 40 comma-separated bytes of 41, with no 0 byte to end them.
    for (int i = 0; i < 40; ++i)
        hex += i == 0 ? "41" : ",41";
    WriteFile(
        "\"LastPosition\"=dword:00011170\n"  // 70000
        "\"Lesson\"=dword:00010005\n"
        "\"SearchString\"=hex:" +
        hex +
        "\n"
        "\"FontName\"=\"" +
        forty + "\"\n");
    Start();
    EXPECT_EQ(gApp.lastPosition, 4464);
    EXPECT_EQ(gApp.lesson, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gApp.searchPattern)), std::string(33, 'A'));
    EXPECT_EQ(std::u16string(gApp.font.faceName), std::u16string(31, u'x'));
}

// A zero font height or an empty pattern at exit is not written, so the stored 18 (0x12) and "abc"
// come back on the next start. Nonzero values do replace what is stored.
TEST_F(SettingsTest, ZeroOrEmptyAtExitLeavesTheStoredValue) {
    WriteFile(
        "\"SearchString\"=hex:61,62,63,00\n"
        "\"FontSize\"=dword:00000012\n"
        "\"FontName\"=\"David\"\n");
    Start();
    EXPECT_STREQ(reinterpret_cast<const char*>(gApp.searchPattern), "abc");
    gApp.searchPattern[0] = 0;  // the user emptied the pattern
    gApp.font.height = 0;
    SaveSettings();
    Start();
    EXPECT_STREQ(reinterpret_cast<const char*>(gApp.searchPattern), "abc");
    EXPECT_EQ(gApp.font.height, 18);

    // A new pattern and face name replace the old ones, as bytes and string.
    const char pattern[] = "a*b?";
    std::copy(std::begin(pattern), std::end(pattern), gApp.searchPattern);
    std::u16string face = u"\u05D3\u05D5\u05D3 \"CLM\"";
    // copy writes no terminator, hence the next line.
    face.copy(gApp.font.faceName, face.size());
    gApp.font.faceName[face.size()] = 0;
    SaveSettings();
    EXPECT_TRUE(FileHas("\"SearchString\"=hex:61,2a,62,3f,00"));
    // Quotes inside the face name are written escaped with a backslash, and the Hebrew letters are
    // written as they are.
    EXPECT_TRUE(FileHas("\"FontName\"=\"\u05D3\u05D5\u05D3 \\\"CLM\\\"\"")) << File();
    Start();
    EXPECT_EQ(std::u16string(gApp.font.faceName), face);
}

// The pattern's bytes do not tell Latin letters from Hebrew ones: the text
// as typed is kept beside them, and trusted only while it still makes them.
TEST_F(SettingsTest, ThePatternComesBackInItsOwnScript) {
    // Each case pairs a file's contents with the bytes and script that a start must produce from
    // it.
    struct {
        const char* why;
        const char* file;  // what the file holds
        const char* bytes;
        PatternScript script;
    } const cases[] = {
        {"an English word stays English",
         "\"SearchString\"=hex:6d,65,72,63,79,00\n\"SearchText\"=\"mercy\"\n", "mercy",
         PatternScript::kLatin},
        {"a Hebrew word, display order beside reading order",
         "\"SearchString\"=hex:62,61,00\n\"SearchText\"=\"\u05D0\u05D1\"\n", "ba",
         PatternScript::kHebrew},
        {"written by the earlier version: every letter Hebrew, as it showed them",
         "\"SearchString\"=hex:6d,65,72,63,79,00\n", "mercy", PatternScript::kHebrew},
        {"the earlier version changed the bytes since: the text no longer counts",
         "\"SearchString\"=hex:61,62,00\n\"SearchText\"=\"mercy\"\n", "ab", PatternScript::kHebrew},
        {"capitals can only have been typed in Latin", "\"SearchString\"=hex:47,6f,64,00\n", "God",
         PatternScript::kLatin},
        {"no letters", "\"SearchString\"=hex:31,3f,32,00\n", "1?2", PatternScript::kEveryRecord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(c.file);
        Start();
        EXPECT_STREQ(reinterpret_cast<const char*>(gApp.searchPattern), c.bytes);
        EXPECT_EQ(gApp.searchScript, c.script);
    }

    // Saved and read again, "mercy" typed in the box is still "mercy".
    uint8_t pattern[kSearchPatternSize] = {};
    PatternScript script = PatternScript::kEveryRecord;
    // The typed "Mercy" becomes pattern bytes and a script. The save below writes its text as
    // "mercy", so the capital is not kept.
    ASSERT_EQ(PatternFromReadingText(u"Mercy", pattern, &script), kOk);
    std::memcpy(gApp.searchPattern, pattern, sizeof pattern);
    gApp.searchScript = script;
    SaveSettings();
    EXPECT_TRUE(FileHas("\"SearchText\"=\"mercy\"")) << File();
    Start();
    EXPECT_STREQ(reinterpret_cast<const char*>(gApp.searchPattern), "mercy");
    EXPECT_EQ(gApp.searchScript, PatternScript::kLatin);
    char16_t shown[kSearchPatternSize] = {};
    // Turning the restored bytes back into reading text, in the restored script, gives the typed
    // word in lower case.
    ASSERT_EQ(ReadingTextFromPattern(gApp.searchPattern, gApp.searchScript, shown), kOk);
    EXPECT_EQ(std::u16string(shown), u"mercy");
}

TEST_F(SettingsTest, FlagsComeBackWithEveryBitAsStored) {
    // Bits set by hand (8 and 1) and the default's unread bits 18 and 30.
    WriteFile("\"Flags\"=dword:d1140146\n");
    Start();
    EXPECT_EQ(gApp.appFlags, 0xD1140146u);
    // Toggling FlagReverse changes d1140146 to d1140946, so it is the bit 0x800.
    gApp.appFlags ^= FlagReverse;
    SaveSettings();
    EXPECT_TRUE(FileHas("\"Flags\"=dword:d1140946"));

    // Written at every exit even when unchanged, and even when it was absent.
    WriteFile("\"Lesson\"=dword:00000007\n");
    Start();
    SaveSettings();
    EXPECT_TRUE(FileHas("\"Flags\"=dword:d1140040"));
}

// The switches live under a different key and are only read. String and dword values both count,
// missing values take their defaults (0 for most, 1 for allowSipInHebrewSearch), and a save never
// creates that key.
TEST_F(SettingsTest, Switches) {
    std::filesystem::create_directories(dir / "tavrelon");
    WriteWhole(path,
               "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quendrel]\n"
               "\"FullScreen\"=\"1\"\n\"MenuBarOnBottom\"=dword:00000001\n"
               "\"SurroundingGutter\"=\"12\"\n\"AllowSipInHebrewSearch\"=dword:00000000\n");
    Start();
    Switches s{};
    ReadSwitches(&s);
    EXPECT_EQ(s.fullScreen, 1);
    EXPECT_EQ(s.menuBarOnBottom, 1);
    EXPECT_EQ(s.surroundingGutter, 12);
    EXPECT_EQ(s.allowSipInHebrewSearch, 0);
    EXPECT_EQ(s.ignoreActivate, 0);

    std::filesystem::remove(path);
    Start();
    // Reusing s shows that ReadSwitches overwrites each field: fullScreen goes from 1 back to its
    // default 0.
    ReadSwitches(&s);
    EXPECT_EQ(s.fullScreen, 0);
    EXPECT_EQ(s.allowSipInHebrewSearch, 1);
    SaveSettings();
    EXPECT_EQ(File().find("Quendrel"), std::string::npos) << "the switches key is never created";
}

// An exit rewrites only its own values. Another key's lines come back unchanged, the key name
// matches whatever its case, the first Lesson line is the one read and updated, and a line that
// cannot be parsed is kept as it stands.
TEST_F(SettingsTest, OtherKeysAndUnknownLinesSurviveAnExit) {
    std::filesystem::create_directories(dir / "tavrelon");
    const std::string other =
        "[HKEY_CURRENT_USER\\Software\\Quendrel]\n"
        "\"FullScreen\"=dword:00000001\n";
    WriteWhole(path, "REGEDIT4\n\n" + other +
                         "\n[HKEY_CURRENT_USER\\software\\kestrovan\\tavrelon]\n"
                         "\"Lesson\"=dword:0000000c\n"
                         "\"Lesson\"=dword:not a number\n");
    Start();
    EXPECT_EQ(gApp.lesson, 12);
    gApp.lesson = 13;
    SaveSettings();
    EXPECT_NE(File().find(other), std::string::npos) << File();
    EXPECT_TRUE(FileHas("\"Lesson\"=dword:not a number"));
    EXPECT_TRUE(FileHas("\"Lesson\"=dword:0000000d"));
}

// SimulateCrashBeforeRename makes the save stop before its final rename. The file on disk must
// then still be the old one byte for byte, so the next start reads lesson 12 and the old flags.
TEST_F(SettingsTest, ACrashWhileSavingLeavesTheOldFile) {
    WriteFile("\"Lesson\"=dword:0000000c\n\"Flags\"=dword:d1140044\n");
    Start();
    const std::string before = File();
    gApp.lesson = 99;
    registry->SimulateCrashBeforeRename(true);
    SaveSettings();
    EXPECT_EQ(File(), before);
    Start();
    EXPECT_EQ(gApp.lesson, 12);
    EXPECT_EQ(gApp.appFlags, 0xD1140044u);
}

// A file that cannot be parsed produces one line on stderr and is kept beside the original as path
// plus ".bad", and the start runs on defaults. A later save then writes a file that a restart
// reads.
TEST_F(SettingsTest, AGarbageFileIsMovedAsideAndTheProgramRunsOnDefaults) {
    std::filesystem::create_directories(dir / "tavrelon");
    std::string garbage;
    for (int i = 0; i < 500; ++i)
        garbage.push_back(static_cast<char>((i * 97) ^ 0x5A));
    WriteWhole(path, garbage);
    testing::internal::CaptureStderr();
    Start();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(ReadWhole(path + ".bad"), garbage);
    EXPECT_EQ(gApp.appFlags, kDefaultAppFlags);
    EXPECT_EQ(gApp.font.asciiBase, 1488);
    gApp.lesson = 20;
    SaveSettings();
    Start();
    EXPECT_EQ(gApp.lesson, 20);
}

// SaveSettings writes nothing unless LoadSettings has finished, whether start-up never reached it
// or it failed partway.
TEST_F(SettingsTest, NothingIsSavedBeforeTheSettingsAreLoaded) {
    WriteFile("\"Lesson\"=dword:0000000c\n\"FontName\"=\"David\"\n\"Flags\"=dword:00000004\n");
    const std::string before = File();
    // Exit before start-up reached LoadSettings.
    ResetAppState();
    registry = std::make_unique<FileRegistry>();
    registry->Open(path);
    gPlatform.registry = registry.get();
    SaveSettings();
    EXPECT_EQ(File(), before);

    // Memory runs out while the face name is being read: the message is
    // shown and SaveSettings runs, but nothing half-loaded is written.
    ResetAppState();
    AllocFailAfter(0);  // the face name's buffer (the program path needs none)
    LoadSettings();
    // Exactly one message box is shown, with an OK button and the hand icon.
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, kOutOfMemoryText);
    EXPECT_EQ(shell.boxes[0].caption, u"Error");
    EXPECT_EQ(shell.boxes[0].flags, kMbOk | kMbIconHand);
    EXPECT_NE(File().find("\"FontName\"=\"David\""), std::string::npos);
    EXPECT_NE(File().find("\"Flags\"=dword:00000004"), std::string::npos);
    // The program is ending: what was read half is never saved.
    EXPECT_TRUE(gApp.quitRequested);
    EXPECT_FALSE(gApp.settingsLoaded);
    // A snapshot taken after the failed load, so the next check covers only what SaveSettings
    // does.
    const std::string afterLoading = File();
    SaveSettings();
    EXPECT_EQ(File(), afterLoading);
}

// The raw readers and writers. Binary values round-trip with their size, and a missing value
// yields null and leaves size alone. With no registry installed, writes fail and reads give the
// default.
TEST_F(SettingsTest, ReadersAndWritersOfBytes) {
    Start();
    const uint8_t bookmarks[] = {12, 0, 34, 0, 0, 0};
    EXPECT_TRUE(WriteSettingBinary(u"Bookmarks", bookmarks, sizeof bookmarks));
    uint32_t size = 99;
    // Hands back a buffer that Owned frees, and sets size to the stored length.
    Owned<uint8_t> back(ReadSettingBinary(u"Bookmarks", &size));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(size, sizeof bookmarks);
    EXPECT_EQ(std::memcmp(back.get(), bookmarks, size), 0);
    size = 99;
    EXPECT_EQ(ReadSettingBinary(u"Missing", &size), nullptr);
    EXPECT_EQ(size, 99u);
    EXPECT_EQ(ReadSettingString(u"Missing"), nullptr);

    // A byte string starting with 0 leaves the buffer alone.
    const uint8_t empty[] = {0, 'x', 0};
    WriteSettingBinary(u"SearchString", empty, sizeof empty);
    uint8_t buffer[4] = {'k', 'e', 'p', 0};
    ReadSettingByteString(u"SearchString", buffer, sizeof buffer);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "kep");
    // Without a 0 byte, the copy stops where the value ends.
    const uint8_t unterminated[] = {'a', 'b'};
    WriteSettingBinary(u"SearchString", unterminated, sizeof unterminated);
    // The two bytes land over "ke", and the 0 written after them cuts off the 'p', giving "ab".
    ReadSettingByteString(u"SearchString", buffer, sizeof buffer);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "ab");

    gPlatform.registry = nullptr;
    EXPECT_FALSE(WriteSettingDword(u"Lesson", 3));
    EXPECT_EQ(ReadSetting(u"Lesson", -7), -7);
}

}  // namespace
}  // namespace tav::test
