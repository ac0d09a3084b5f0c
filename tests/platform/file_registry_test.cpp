// The file registry: what it reads, what it writes back, and that the file
// survives crashes and damage.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/run_command.h"
#include "platform/file_io.h"
#include "platform/file_registry.h"
#include "platform/utf.h"

namespace tav::test {
namespace {

// The key every value lives under, unless a test names another.
constexpr char16_t kKey[] = u"Software\\Kestrovan\\Tavrelon";

class FileRegistryTest : public ::testing::Test {
  protected:
    TempDir dir;
    // The folder is only created by WriteFile, so a test that never writes starts with neither
    // file nor folder.
    std::string path = (dir / "tavrelon" / "registry.reg").string();

    void WriteFile(const std::string& bytes) {
        std::filesystem::create_directories(dir / "tavrelon");
        WriteWhole(path, bytes);
    }

    // The value's bytes, or "missing".
    static std::string Get(FileRegistry& r, const char16_t* key, const char16_t* name,
                           uint32_t* type = nullptr) {
        uint32_t size = 0;
        if (r.QueryValue(key, name, type, nullptr, &size) != kRegistryOk)
            return "missing";
        std::string bytes(size, '\0');
        EXPECT_EQ(r.QueryValue(key, name, type, reinterpret_cast<uint8_t*>(bytes.data()), &size),
                  kRegistryOk);
        return bytes;
    }
    // Four bytes, lowest first: 0xD1140040 gives 40 00 14 D1.
    static std::string Dword(uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    }
    // UTF-16 little-endian, one code unit at a time with no check of surrogates, then a two-byte
    // zero terminator: u"A" gives 41 00 00 00.
    static std::string Sz(const std::u16string& s) {
        std::string b;
        for (char16_t u : s) {
            b.push_back(static_cast<char>(u & 0xFF));
            b.push_back(static_cast<char>(u >> 8));
        }
        return b + std::string(2, '\0');
    }
    // Writes under kKey only; an ASSERT failure here ends this helper, not the calling test.
    static void Set(FileRegistry& r, const char16_t* name, uint32_t type, const std::string& b) {
        ASSERT_EQ(r.SetValue(kKey, name, type, reinterpret_cast<const uint8_t*>(b.data()),
                             static_cast<uint32_t>(b.size())),
                  kRegistryOk);
    }
};

// The same values in five spellings of the file, each of which must read identically.
TEST_F(FileRegistryTest, ReadsTheFormsOfTheFormat) {
    struct Case {
        const char* why;
        std::string file;
    };
    const std::string v5 = "Windows Registry Editor Version 5.00\r\n\r\n";
    // A dword in lower-case hex, a string with escaped quotes and backslash, bytes continued onto
    // a second line after a trailing backslash, a typed hex value, and the unnamed value written
    // as @.
    const std::string body =
        "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
        "; a comment\n"
        "\"Flags\"=dword:d1140040\n"
        "\"FontName\"=\"Frank \\\"Ruehl\\\" \\\\ CLM\"\n"
        "\"Bookmarks\"=hex:0c,00,\\\n"
        "  22,00,00,00\n"
        "\"Typed\"=hex(2):41,00,00,00\n"
        "@=\"default\"\n";
    // Only the body gets CR LF; the version 5.00 header already ends with it.
    std::string crlf;
    for (char c : body)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // FF FE followed by each byte and a zero: UTF-16 little-endian for text that is all ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : v5 + body) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    const Case cases[] = {
        {"version 5.00, LF", "Windows Registry Editor Version 5.00\n\n" + body},
        {"REGEDIT4 with a comment first", "; exported\nREGEDIT4\n\n" + body},
        {"CR LF", v5 + crlf},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + v5 + body},
        {"UTF-16 with a byte-order mark", utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(c.file);
        FileRegistry r;
        ASSERT_EQ(r.Open(path), kRegistryOk);
        uint32_t type = 0;
        EXPECT_EQ(Get(r, kKey, u"Flags", &type), Dword(0xD1140040));
        EXPECT_EQ(type, kRegDword);
        EXPECT_EQ(Get(r, kKey, u"FontName", &type), Sz(u"Frank \"Ruehl\" \\ CLM"));
        EXPECT_EQ(type, kRegSz);
        // The continuation line joins onto the first: 0c,00 and 22,00,00,00 make six bytes.
        EXPECT_EQ(Get(r, kKey, u"Bookmarks", &type), std::string("\x0c\0\x22\0\0\0", 6));
        EXPECT_EQ(type, kRegBinary);
        EXPECT_EQ(Get(r, kKey, u"Typed", &type), std::string("A\0\0\0", 4));
        // hex(2) keeps its bytes as written and reports type 2.
        EXPECT_EQ(type, 2u);
        // The empty name reads the @ value.
        EXPECT_EQ(Get(r, kKey, u""), Sz(u"default"));
        EXPECT_EQ(Get(r, kKey, u"Lesson"), "missing");
        EXPECT_EQ(Get(r, u"Software\\Other", u"Flags"), "missing");
    }
}

TEST_F(FileRegistryTest, KeysAndNamesIgnoreCase) {
    WriteFile(
        "REGEDIT4\n\n[hkey_current_user\\software\\quendrel]\n\"fullscreen\"=dword:00000001\n");
    FileRegistry r;
    ASSERT_EQ(r.Open(path), kRegistryOk);
    EXPECT_EQ(Get(r, u"Software\\Quendrel", u"FullScreen"), Dword(1));
    EXPECT_EQ(Get(r, u"SOFTWARE\\QUENDREL", u"FULLSCREEN"), Dword(1));
    // Writing through another spelling replaces the value, in its own line.
    ASSERT_EQ(r.SetValue(u"Software\\Quendrel", u"FullScreen", kRegDword,
                         reinterpret_cast<const uint8_t*>("\2\0\0\0"), 4),
              kRegistryOk);
    // The value's line keeps the file's spelling of key and name; only the data changes.
    EXPECT_EQ(
        r.Text(),
        "REGEDIT4\n\n[hkey_current_user\\software\\quendrel]\n\"fullscreen\"=dword:00000002\n");
}

TEST_F(FileRegistryTest, WritesBackWhatItDoesNotOwnOrUnderstand) {
    const std::string original =
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "; kept\n"
        "[HKEY_CURRENT_USER\\Software\\Other\\Program]\n"
        "\"Colour\"=dword:00ff00ff\n"
        "\"Path\"=\"C:\\\\Program Files\"\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
        "\"Flags\"=dword:D1140040\n"
        "\"Strange\"=frobnicate:12\n"
        "\"Gone\"=-\n"
        "\"Lesson\"=dword:0000000c\n"
        "\n"
        "[-HKEY_CURRENT_USER\\Software\\Removed]\n"
        "\"Looks\"=dword:00000001\n"
        "[HKEY_CURRENT_USER\\Broken\n"
        "\"Inside\"=dword:00000002\n";
    WriteFile(original);
    FileRegistry r;
    ASSERT_EQ(r.Open(path), kRegistryOk);
    EXPECT_EQ(Get(r, u"Software\\Other\\Program", u"Colour"), Dword(0x00FF00FF));
    // A value under a key marked for removal with [- is not readable, nor is one of an unknown
    // type like frobnicate, yet both stay in the file.
    EXPECT_EQ(Get(r, u"Software\\Removed", u"Looks"), "missing");
    EXPECT_EQ(Get(r, kKey, u"Strange"), "missing");

    // Values set to what they hold keep their lines as written.
    Set(r, u"Flags", kRegDword, Dword(0xD1140040));
    EXPECT_EQ(r.Text(), original);
    ASSERT_EQ(r.Flush(), kRegistryOk);
    EXPECT_EQ(ReadWhole(path), original);

    // 66 is 0x42, so the Lesson line changes in place to dword:00000042.
    Set(r, u"Lesson", kRegDword, Dword(66));
    // New values go at the end of their key's block, before its blank line, in the order set;
    // binary data is written after hex: and a string loses its zero terminator inside the quotes.
    Set(r, u"SearchString", kRegBinary, std::string("ab\0", 3));
    Set(r, u"FontName", kRegSz, Sz(u"David"));
    ASSERT_EQ(r.Flush(), kRegistryOk);
    EXPECT_EQ(ReadWhole(path),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "; kept\n"
              "[HKEY_CURRENT_USER\\Software\\Other\\Program]\n"
              "\"Colour\"=dword:00ff00ff\n"
              "\"Path\"=\"C:\\\\Program Files\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
              "\"Flags\"=dword:D1140040\n"
              "\"Strange\"=frobnicate:12\n"
              "\"Gone\"=-\n"
              "\"Lesson\"=dword:00000042\n"
              "\"SearchString\"=hex:61,62,00\n"
              "\"FontName\"=\"David\"\n"
              "\n"
              "[-HKEY_CURRENT_USER\\Software\\Removed]\n"
              "\"Looks\"=dword:00000001\n"
              "[HKEY_CURRENT_USER\\Broken\n"
              "\"Inside\"=dword:00000002\n");
}

TEST_F(FileRegistryTest, ValuesSurviveTheirOwnRoundTrip) {
    std::string longBinary;
    // Seventy bytes, each i * 37 cut to a byte, enough to need several hex lines.
    for (int i = 0; i < 70; ++i)
        longBinary.push_back(static_cast<char>(i * 37));
    struct Case {
        const char* why;
        uint32_t type;
        std::string bytes;
    };
    const Case cases[] = {
        {"a number", kRegDword, Dword(0x80000001)},
        {"Hebrew text with quotes and backslashes", kRegSz, Sz(u"\u05D3\u05D5\u05D3 \"x\" \\")},
        {"an empty string", kRegSz, Sz(u"")},
        {"a string with a line break", kRegSz, Sz(u"two\nlines")},
        {"a string with a lone surrogate", kRegSz, Sz(u"\xD800x")},
        {"a string without terminator", kRegSz, std::string("a\0b", 3)},
        {"bytes over several lines", kRegBinary, longBinary},
        {"no bytes at all", kRegBinary, ""},
        {"a short DWORD", kRegDword, std::string("\1\2", 2)},
        {"another type", 11, Dword(7) + Dword(8)},
    };
    FileRegistry w;
    ASSERT_EQ(w.Open(path), kRegistryOk);
    std::vector<std::u16string> names;
    for (const Case& c : cases) {
        // Value names va, vb, vc and so on, in case order.
        names.push_back(u"v" + std::u16string(1, static_cast<char16_t>(u'a' + names.size())));
        Set(w, names.back().c_str(), c.type, c.bytes);
    }
    ASSERT_EQ(w.Flush(), kRegistryOk);
    FileRegistry r;
    ASSERT_EQ(r.Open(path), kRegistryOk) << ReadWhole(path);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].why);
        uint32_t type = 0;
        EXPECT_EQ(Get(r, kKey, names[i].c_str(), &type), cases[i].bytes);
        EXPECT_EQ(type, cases[i].type);
    }
    // A registry that has only read keeps the text exactly as the writer made it.
    EXPECT_EQ(r.Text(), w.Text()) << "reading changes nothing";
}

TEST_F(FileRegistryTest, QueryReportsSizesLikeTheRegistry) {
    FileRegistry r;
    ASSERT_EQ(r.Open(path), kRegistryOk);
    Set(r, u"Bytes", kRegBinary, "12345");
    uint8_t buffer[8] = {};
    uint32_t size = 3;
    uint32_t type = 99;
    // With 3 bytes of room for 5, the query reports more data, sets size to the 5 needed and
    // writes nothing to the buffer.
    EXPECT_EQ(r.QueryValue(kKey, u"Bytes", &type, buffer, &size), kRegistryMoreData);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buffer[0], 0);
    size = sizeof buffer;
    EXPECT_EQ(r.QueryValue(kKey, u"Bytes", &type, buffer, &size), kRegistryOk);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, kRegBinary);
    EXPECT_EQ(buffer[4], '5');
    size = 77;
    EXPECT_EQ(r.QueryValue(kKey, u"None", &type, buffer, &size), kRegistryMissing);
    // A missing value leaves size untouched.
    EXPECT_EQ(size, 77u);
}

TEST_F(FileRegistryTest, NoFileMeansEmptyAndTheFirstFlushCreatesIt) {
    FileRegistry r;
    ASSERT_EQ(r.Open(path), kRegistryOk);
    EXPECT_EQ(Get(r, kKey, u"Flags"), "missing");
    // A missing file opens as an empty registry; Flush writes nothing until a value is set, then
    // creates the file with a version 5.00 header and the key.
    EXPECT_EQ(r.Flush(), kRegistryOk);
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing to write yet";
    Set(r, u"Flags", kRegDword, Dword(5));
    ASSERT_EQ(r.Flush(), kRegistryOk);
    EXPECT_EQ(ReadWhole(path),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
              "\"Flags\"=dword:00000005\n");
    // The temporary file used for the write is gone once it succeeds.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(FileRegistryTest, ACrashBeforeTheRenameLeavesTheOldFile) {
    const std::string old =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n\"Lesson\"=dword:"
        "0000000c\n";
    WriteFile(old);
    {
        FileRegistry r;
        ASSERT_EQ(r.Open(path), kRegistryOk);
        Set(r, u"Lesson", kRegDword, Dword(99));
        // Flush then writes path + ".new" in full but stops before renaming it over the file, and
        // reports failure.
        r.SimulateCrashBeforeRename(true);
        EXPECT_EQ(r.Flush(), kRegistryFailed);
    }
    EXPECT_EQ(ReadWhole(path), old);
    // 99 is 0x63.
    EXPECT_NE(ReadWhole(path + ".new").find("dword:00000063"), std::string::npos)
        << "the new text had been written in full";
    // The next run reads the old values and its own write replaces both files.
    FileRegistry again;
    ASSERT_EQ(again.Open(path), kRegistryOk);
    // 12 is 0x0c, the old value; the 13 set next is 0x0d.
    EXPECT_EQ(Get(again, kKey, u"Lesson"), Dword(12));
    Set(again, u"Lesson", kRegDword, Dword(13));
    ASSERT_EQ(again.Flush(), kRegistryOk);
    EXPECT_NE(ReadWhole(path).find("dword:0000000d"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(FileRegistryTest, AnUnreadableFileIsMovedAsideAndTheRegistryStartsEmpty) {
    std::string noise;
    for (int i = 0; i < 300; ++i)
        noise.push_back(static_cast<char>(i * 151 + 7));
    // Five kinds of damage: random bytes, no header line, invalid UTF-8, UTF-16 of odd length, and
    // a zero byte inside a quoted string, whose length of 19 is given so the zero is kept.
    const std::string cases[] = {
        noise,
        "Flags=1\nLesson=12\n",                         // no header
        "REGEDIT4\n\xC3(\n",                            // not UTF-8
        "\xFF\xFEW\0i\0n",                              // UTF-16 cut in half a unit
        std::string("REGEDIT4\n\"A\"=\"x\0y\"\n", 19),  // a zero byte
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 12)));
        // Removing the previous case's kept file lets each case use the first name, .bad, rather
        // than .bad.2.
        std::filesystem::remove(path + ".bad");
        WriteFile(bytes);
        FileRegistry r;
        testing::internal::CaptureStderr();
        EXPECT_EQ(r.Open(path), kRegistryFailed);
        const std::string err = testing::internal::GetCapturedStderr();
        // One line on stderr, naming where the file was moved.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(path + ".bad"), std::string::npos) << err;
        EXPECT_EQ(ReadWhole(path + ".bad"), bytes);
        // The damaged file is moved, not copied, so nothing is left at the path until the Flush
        // writes a new file.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(Get(r, kKey, u"Lesson"), "missing");
        Set(r, u"Lesson", kRegDword, Dword(3));
        // Once the damaged file is aside, saving works again and writes a fresh file at the path.
        EXPECT_EQ(r.Flush(), kRegistryOk);
        EXPECT_EQ(ReadWhole(path + ".bad"), bytes) << "the damaged file is kept";
    }
}

// Read-only access (the display-less modes) never moves or writes the
// file: a damaged one stays where it is for the reader to set aside, and a
// good one is read but never written back.
TEST_F(FileRegistryTest, ReadOnlyAccessLeavesTheFileAsItIs) {
    struct Case {
        const char* name;
        std::string bytes;
        int opened;
        std::string lesson;
    };
    const Case cases[] = {
        {"damaged", "Flags=1\nLesson=12\n", kRegistryFailed, "missing"},
        {"good",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
         "\"Lesson\"=dword:0000000c\n",
         kRegistryOk, Dword(12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        FileRegistry r;
        testing::internal::CaptureStderr();
        EXPECT_EQ(r.Open(path, RegistryAccess::kReadOnly), c.opened);
        const std::string err = testing::internal::GetCapturedStderr();
        // Only the damaged file is reported, and then as left in place rather than moved.
        EXPECT_EQ(err.empty(), c.opened == kRegistryOk) << err;
        if (!err.empty()) {
            EXPECT_NE(err.find("left the file as it is"), std::string::npos) << err;
        }
        EXPECT_EQ(Get(r, kKey, u"Lesson"), c.lesson);
        Set(r, u"Lesson", kRegDword, Dword(3));
        // Read-only access refuses to save even after a Set, and the file keeps its bytes.
        EXPECT_EQ(r.Flush(), kRegistryReadOnly);
        EXPECT_EQ(ReadWhole(path), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    }
}

// Every damaged file is kept: a second one (a later damage, or the same
// file copied back) goes beside the first, never over it.
TEST_F(FileRegistryTest, DamagedFilesInARowAreAllKept) {
    const std::string damaged[] = {"first damage\n", "second damage\n", "third damage\n"};
    // The second and third damaged files are kept as .bad.2 and .bad.3, beside the earlier ones.
    const std::string kept[] = {path + ".bad", path + ".bad.2", path + ".bad.3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        WriteFile(damaged[i]);
        FileRegistry r;
        testing::internal::CaptureStderr();
        EXPECT_EQ(r.Open(path), kRegistryFailed);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("moved the file to " + kept[i] + " "), std::string::npos) << err;
        // The whole stderr line is the OpenProblem text after the program's prefix.
        EXPECT_EQ(err, "tavrelon: " + r.OpenProblem() + "\n");
        for (int j = 0; j <= i; ++j)
            EXPECT_EQ(ReadWhole(kept[j]), damaged[j]);
    }
}

// A file far larger than the program ever writes is not read into memory:
// it is set aside like a damaged one, even when it starts like a good one.
TEST_F(FileRegistryTest, AFileTooLargeToBeOursIsSetAsideUnread) {
    std::string big = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n";
    big += "\"Lesson\"=dword:0000000c\n";
    // kMaxSettingsFile semicolons alone reach the limit, so with the header and value the file is
    // larger than it.
    big.append(FileRegistry::kMaxSettingsFile, ';');
    WriteFile(big);
    FileRegistry r;
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.Open(path), kRegistryFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    // The message names the 1 MiB limit, and the file is moved aside whole without its values
    // being read.
    EXPECT_NE(err.find("larger than the 1 MiB"), std::string::npos) << err;
    EXPECT_EQ(Get(r, kKey, u"Lesson"), "missing");
    EXPECT_EQ(std::filesystem::file_size(path + ".bad"), big.size());

    // Just within the limit is still read.
    std::string fits = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n";
    fits += "\"Lesson\"=dword:0000000c\n";
    // fits ends up exactly kMaxSettingsFile bytes: its text so far, then the limit minus that size
    // minus 1 semicolons, then the newline.
    fits.append(FileRegistry::kMaxSettingsFile - fits.size() - 1, ';');
    fits += "\n";
    WriteFile(fits);
    FileRegistry good;
    EXPECT_EQ(good.Open(path), kRegistryOk);
    EXPECT_EQ(Get(good, kKey, u"Lesson"), Dword(12));
    EXPECT_TRUE(good.OpenProblem().empty());
}

TEST_F(FileRegistryTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    WriteFile("garbage\n");
    // Every name a damaged file may be kept under is taken by a folder.
    std::filesystem::create_directories(path + ".bad/in-the-way");
    for (int n = 2; n <= FileRegistry::kMaxKeptFiles; ++n)
        std::filesystem::create_directories(path + ".bad." + std::to_string(n) + "/in-the-way");
    FileRegistry r;
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.Open(path), kRegistryFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("will not save"), std::string::npos) << err;
    Set(r, u"Lesson", kRegDword, Dword(3));
    EXPECT_EQ(r.Flush(), kRegistryReadOnly);
    EXPECT_EQ(ReadWhole(path), "garbage\n");
}

TEST_F(FileRegistryTest, AFailedSaveSaysWhichStepFailedAndIsRetried) {
    namespace fs = std::filesystem;
    const std::string old = "REGEDIT4\n";
    const std::string temp = path + ".new";
    struct Case {
        const char* why;
        std::string inTheWay;
        bool fullDisk;  // every write fails with ENOSPC, else a folder is in the way
        std::string message;
        bool oldFileStays;
        fs::file_type atTempAfter;
    };
    // Each case blocks one step: creating the temporary file, writing it, or renaming it over the
    // settings file.
    const Case cases[] = {
        {"a folder where the temporary file goes", temp, false,
         "cannot create " + temp + ": Is a directory", true, fs::file_type::directory},
        {"a full disk", "", true, "cannot write " + temp + ": No space left on device", true,
         fs::file_type::not_found},
        {"a folder where the file goes", path, false,
         "cannot replace the settings with " + temp + ": Is a directory", false,
         fs::file_type::not_found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(old);
        FileRegistry r;
        ASSERT_EQ(r.Open(path), kRegistryOk);
        Set(r, u"Lesson", kRegDword, Dword(3));
        if (c.fullDisk) {
            FailNewFileWritesForTesting(ENOSPC);
        } else {
            // In the last case this removes the settings file itself, which is why the old file
            // does not stay.
            fs::remove(c.inTheWay);
            fs::create_directories(c.inTheWay);
        }

        testing::internal::CaptureStderr();
        EXPECT_EQ(r.Flush(), kRegistryFailed);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "tavrelon: " + c.message + "; the settings were not saved\n");
        // The same words for the box the reader shows at exit.
        EXPECT_EQ(std::u16string(r.FlushProblem()), Utf8ToUtf16(c.message));
        if (c.oldFileStays) {
            EXPECT_EQ(ReadWhole(path), old);
        }
        // A temporary name that was a folder stays a folder; a temporary file from a failed write
        // or rename is removed.
        EXPECT_EQ(fs::symlink_status(temp).type(), c.atTempAfter);

        FailNewFileWritesForTesting(0);
        if (!c.inTheWay.empty())
            fs::remove_all(c.inTheWay);
        // A failed Flush keeps the set values pending, so once the obstacle is gone the same
        // registry saves them.
        ASSERT_EQ(r.Flush(), kRegistryOk) << "the values are still to be saved";
        EXPECT_EQ(ReadWhole(path), r.Text());
    }
}

TEST_F(FileRegistryTest, WritesThroughASymbolicLink) {
    std::filesystem::create_directories(dir / "tavrelon");
    std::filesystem::create_directories(dir / "dotfiles");
    WriteWhole(dir / "dotfiles" / "registry.reg", "REGEDIT4\n");
    std::filesystem::create_symlink(dir / "dotfiles" / "registry.reg", path);
    FileRegistry r;
    ASSERT_EQ(r.Open(path), kRegistryOk);
    Set(r, u"Lesson", kRegDword, Dword(3));
    ASSERT_EQ(r.Flush(), kRegistryOk);
    // The link stays a link and the new text lands in the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_NE(ReadWhole(dir / "dotfiles" / "registry.reg").find("\"Lesson\"=dword:00000003"),
              std::string::npos);
}

// Whatever was put at the temporary name is removed and never written
// through or waited on: a link there leaves its target untouched and the
// settings file a plain file, a pipe there does not hold the save up.
TEST_F(FileRegistryTest, ASaveNeverWritesThroughWhatWasPutAtTheTemporaryName) {
    namespace fs = std::filesystem;
    const std::string temp = path + ".new";
    const fs::path victim = dir / "victim.txt";
    enum class Planted { kLinkToAFile, kLinkToNothing, kPipe, kStaleFile };
    const struct {
        const char* why;
        Planted planted;
    } cases[] = {
        {"a link to another file", Planted::kLinkToAFile},
        {"a link to nothing", Planted::kLinkToNothing},
        {"a named pipe", Planted::kPipe},
        {"a file left by a crash", Planted::kStaleFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile("REGEDIT4\n");
        // The settings file is 0600 and a stale temporary file 0644, so the mode check shows which
        // file's mode the save kept.
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        WriteWhole(victim, "precious\n");
        fs::remove(temp);
        switch (c.planted) {
            case Planted::kLinkToAFile:
                fs::create_symlink(victim, temp);
                break;
            case Planted::kLinkToNothing:
                fs::create_symlink(dir / "nothing-here", temp);
                break;
            case Planted::kPipe:
                ASSERT_EQ(mkfifo(temp.c_str(), 0600), 0);
                break;
            case Planted::kStaleFile:
                WriteWhole(temp, "half a file");
                ASSERT_EQ(chmod(temp.c_str(), 0644), 0);
                break;
        }
        FileRegistry r;
        ASSERT_EQ(r.Open(path), kRegistryOk);
        Set(r, u"Lesson", kRegDword, Dword(9));
        // A pipe opened for writing would wait here for a reader forever.
        ASSERT_EQ(r.Flush(), kRegistryOk);
        // A link at the temporary name leaves the file it points to as it was.
        EXPECT_EQ(ReadWhole(victim), "precious\n");
        // A link to nothing must not lead the save to create its target.
        EXPECT_FALSE(fs::exists(dir / "nothing-here"));
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
        // Whatever was planted is gone after the save.
        EXPECT_EQ(fs::symlink_status(temp).type(), fs::file_type::not_found);
        EXPECT_EQ(ReadWhole(path), r.Text());
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "the settings file's mode, not the planted one's";
    }
}

// A link at the settings file that leads nowhere is told about and kept,
// not silently replaced by a file of its own.
TEST_F(FileRegistryTest, ALinkToNothingIsToldAndKept) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "tavrelon");
    const fs::path target = dir / "dotfiles" / "registry.reg";  // no such folder yet
    fs::create_symlink(target, path);
    FileRegistry r;
    ASSERT_EQ(r.Open(path), kRegistryOk);
    Set(r, u"Lesson", kRegDword, Dword(3));
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.Flush(), kRegistryFailed);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        said.find("cannot write through the symbolic link " + path + ": No such file or directory"),
        std::string::npos)
        << said;
    EXPECT_NE(std::u16string(r.FlushProblem()).find(u"the link is kept"), std::u16string::npos);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), target);
    // The failed save creates neither the target nor its folder, and the link stays in place.
    EXPECT_FALSE(fs::exists(target));
    // Once what it points to exists, the save goes through the link.
    fs::create_directories(target.parent_path());
    WriteWhole(target, "");
    // The same registry saves through the link on the next Flush, since its values were still
    // pending.
    ASSERT_EQ(r.Flush(), kRegistryOk);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadWhole(target), r.Text());
}

TEST_F(FileRegistryTest, DefaultPathFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // The old values are saved so they can be put back at the end.
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";

    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // An absolute XDG_CONFIG_HOME is the folder that holds tavrelon.
    EXPECT_EQ(FileRegistry::DefaultPath(), "/cfg/tavrelon/registry.reg");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/u", 1);
    // A relative or missing XDG_CONFIG_HOME falls back to HOME/.config.
    EXPECT_EQ(FileRegistry::DefaultPath(), "/home/u/.config/tavrelon/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FileRegistry::DefaultPath(), "/home/u/.config/tavrelon/registry.reg");

    if (oldXdg != nullptr)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (oldHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace tav::test
