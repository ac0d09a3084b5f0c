// `almanac build`, `check`, `list` and `dump` as a user runs them, on small
// sources and on the almanac the build made from resources/almanac.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/run_command.h"

namespace tav::test {
namespace {

// Runs the built almanac program as a child process and checks its exit status and the exact text
// it writes to stdout and stderr. Each test gets a fresh TempDir, and its sources, packs and
// corrupted copies go there. Almanac prefixes the quoted executable path to the arguments and
// passes that directory to RunCommand. P quotes a file name inside that directory. kPack is the
// almanac built from resources/almanac: two tests read it directly, and the corruption tests
// damage only a copy of it.
const std::string kAlmanac = ALMANAC_EXE;
const std::string kPack = ALMANAC_PACK;

class AlmanacBuildTest : public ::testing::Test {
  protected:
    TempDir dir;

    CommandResult Almanac(const std::string& args) {
        return RunCommand(Quote(kAlmanac) + " " + args, dir.path());
    }
    std::string P(const std::string& name) { return Quote((dir / name).string()); }

    // Counts '\n' characters only, so a final line without a newline is not counted.
    static size_t Lines(const std::string& s) {
        return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
    }
};

TEST_F(AlmanacBuildTest, BuildReportsEveryErrorAndWritesNothing) {
    std::filesystem::create_directory(dir / "src");
    WriteWhole(dir / "src" / "lesson-001.txt", "title hebrew | תְ\ntext mark | ok\n");
    WriteWhole(dir / "src" / "lesson-002.txt", "text hebrew | abc\n");
    WriteWhole(dir / "src" / "lesson-164.txt", "text mark | x\n");
    WriteWhole(dir / "src" / "notes.md", "not a source, ignored");
    const CommandResult r = Almanac("build " + P("src") + " -o " + P("out.pack"));
    EXPECT_EQ(r.status, 1);
    const std::string src = (dir / "src").string();
    EXPECT_NE(r.err.find(src + "/lesson-001.txt:1:17: Hebrew point or cantillation mark U+05B0"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(src + "/lesson-002.txt:1:15: lowercase Latin letter U+0061 \"a\""),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(src + "/lesson-164.txt: not a source of the almanac"), std::string::npos)
        << r.err;
    EXPECT_EQ(Lines(r.err), 6u) << "five errors and the closing line\n" << r.err;
    // A build with any error writes no output pack at all, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pack"));
}

TEST_F(AlmanacBuildTest, ASmallAlmanacBuildsListsAndDumps) {
    std::filesystem::create_directory(dir / "src");
    WriteWhole(dir / "src" / "lesson-007.txt",
               "title hebrew | תהלים ז'\nsubtitle | Psalm 7\ntext hebrew right hang=1 | א שגיון\n");
    WriteWhole(dir / "src" / "outline.txt", "entry group=1 level=1 shown bold | תהלים\n");
    CommandResult r = Almanac("build " + P("src") + " -o " + P("small.pack"));
    ASSERT_EQ(r.status, 0) << r.err;

    r = Almanac("list " + P("small.pack"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Three lines: the heading, lesson 7 under resource 1007 (1000 plus the lesson number), and
    // the outline under 32767.
    EXPECT_EQ(Lines(r.out), 3u) << r.out;
    EXPECT_NE(r.out.find(" 1007 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("תהלים ז'\n"), std::string::npos) << "reading order\n" << r.out;
    EXPECT_NE(r.out.find("32767 "), std::string::npos) << r.out;

    r = Almanac("dump " + P("small.pack") + " 1007");
    ASSERT_EQ(r.status, 0) << r.err;
    // dump writes the stored document's raw bytes, so the test compares its first two bytes and
    // its final NUL.
    EXPECT_EQ(r.out.substr(0, 2), std::string("\xDC\x00", 2));
    EXPECT_EQ(r.out.back(), '\0');

    // check wants the whole almanac: every missing lesson is one line.
    r = Almanac("check " + P("small.pack"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.out), 162u + 163u) << "162 missing lessons, 163 lessons without entry";
    EXPECT_NE(r.out.find("lesson 1 (resource 1001): no such resource (code 1)\n"),
              std::string::npos);

    r = Almanac("dump " + P("small.pack") + " 1008");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no such resource"), std::string::npos) << r.err;
}

TEST_F(AlmanacBuildTest, TheBuiltAlmanacChecksAndListsEveryLesson) {
    CommandResult r = Almanac("check " + Quote(kPack));
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    r = Almanac("list " + Quote(kPack));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), 1u + 163u + 1u) << "heading, lessons, outline";
    EXPECT_NE(r.out.find("תהלים כ\"ג\n"), std::string::npos);
    EXPECT_NE(r.out.find("שיר השירים א'\n"), std::string::npos);
    EXPECT_NE(r.out.find("איכה ה'\n"), std::string::npos);
    EXPECT_NE(r.out.find("(outline)\n"), std::string::npos);

    r = Almanac("dump " + Quote(kPack) + " 32767");
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.out.size(), 5u);
    // The outline resource ends in five NUL bytes.
    EXPECT_EQ(r.out.substr(r.out.size() - 5), std::string(5, '\0')) << "its own end record";
}

// Reads a little-endian number from the pack's index.
uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

TEST_F(AlmanacBuildTest, ACorruptLessonFailsOnlyThatLesson) {
    std::string pack = ReadWhole(kPack);
    ASSERT_GT(pack.size(), 8u);
    // Header layout as this test relies on it: a 2-byte entry count at offset 6, then 10-byte
    // index entries from offset 8. Each entry holds a 2-byte resource id, a 4-byte data offset and
    // a 4-byte size, so entry 2 starts at byte 28.
    const uint32_t count = Le(pack, 6, 2);
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 8 + 10 * size_t{i};
        if (Le(pack, entry, 2) != 1042)
            continue;
        const uint32_t offset = Le(pack, entry + 2, 4);
        const uint32_t size = Le(pack, entry + 6, 4);
        // Cut the compressed data short: keep the header, zero the rest.
        for (uint32_t k = 20; k < size; ++k)
            pack[offset + k] = '\x01';
        found = true;
    }
    ASSERT_TRUE(found);
    // The index and sizes are left as they were, so the pack still opens and only lesson 42 fails
    // to decompress.
    WriteWhole(dir / "corrupt.pack", pack);

    const CommandResult r = Almanac("check " + P("corrupt.pack"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "lesson 42 (resource 1042): the compressed data is damaged or cut short (code 5)\n");
    // check reports a lesson's failure as a stdout line with its code, not on stderr.
    EXPECT_TRUE(r.err.empty()) << "no message box lines: " << r.err;
}

TEST_F(AlmanacBuildTest, ADamagedPackIsRefusedInOneLine) {
    std::string pack = ReadWhole(kPack);
    // Changing the first byte breaks the magic, so both commands stop with a single stderr line
    // before reading any lesson.
    pack[0] = 'X';
    WriteWhole(dir / "bad.pack", pack);
    for (const char* command : {"check", "list"}) {
        SCOPED_TRACE(command);
        const CommandResult r = Almanac(std::string(command) + " " + P("bad.pack"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "almanac: " + (dir / "bad.pack").string() +
                             ": not an almanac pack (bad magic)\n");
    }
}

}  // namespace
}  // namespace tav::test
