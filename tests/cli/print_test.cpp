// `tavrelon --print [N]` and `--almanac FILE` as a user runs them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/run_command.h"
#include "platform/utf.h"

namespace tav::test {
namespace {

const std::string kTavrelon = TAVRELON_EXE;
const std::string kPack = ALMANAC_PACK;
const std::filesystem::path kSources = ALMANAC_SOURCES;

class PrintTest : public ::testing::Test {
  protected:
    TempDir dir;

    CommandResult Tavrelon(const std::string& args) {
        return RunCommand(Quote(kTavrelon) + " " + args, dir.path());
    }
};

std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(PrintTest, Psalm23InReadingOrder) {
    const CommandResult r = Tavrelon("--print 23");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], "תהלים כ\"ג");
    EXPECT_EQ(lines[2], "Psalm 23");
    // The first Hebrew verse, its label first in reading order.
    EXPECT_EQ(lines[4], "א מזמור לדוד יהוה רעי לא אחסר:");
    EXPECT_NE(r.out.find("\n1 The LORD is my shepherd; I shall not want.\n"), std::string::npos);
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << "\\n line ends";
}

// Every text record of a lesson source comes back from --print as its own
// line, in reading order: the compiler's display order, the pack, the loader
// and the Copy rendering undo each other exactly.
TEST_F(PrintTest, PrintedLessonsMatchTheirSources) {
    for (int lesson : {1, 23, 107, 119, 151, 163}) {
        SCOPED_TRACE(lesson);
        char name[32];
        std::snprintf(name, sizeof name, "lesson-%03d.txt", lesson);
        std::vector<std::string> expected;
        for (const std::string& line : SplitLines(ReadWhole(kSources / name))) {
            if (line.empty() || line[0] == '#')
                continue;
            const size_t bar = line.find(" | ");
            expected.push_back(bar == std::string::npos ? "rule" : line.substr(bar + 3));
            // Titles and subtitles carry the gap bit, and so does every
            // record that names it.
            const std::string words = line.substr(0, bar);
            if (words.starts_with("title") || words.starts_with("subtitle") ||
                words.find(" gap") != std::string::npos)
                expected.push_back("");
        }
        const CommandResult r = Tavrelon("--print " + std::to_string(lesson));
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> printed = SplitLines(r.out);
        for (std::string& line : printed) {
            if (!line.empty() && line.find_first_not_of('-') == std::string::npos)
                line = "rule";
        }
        EXPECT_EQ(printed, expected);
    }
}

TEST_F(PrintTest, UsageErrors) {
    for (const char* args :
         {"--print 0", "--print 164", "--print x", "--print 23 24", "--print -1", "--print 0023"}) {
        SCOPED_TRACE(args);
        const CommandResult r = Tavrelon(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("from 1 to 163"), std::string::npos) << r.err;
    }
}

// Without N: the lesson the reader would open now, from the date (fixed
// with TAVRELON_TODAY) and the stored settings, which are read and never
// written.
TEST_F(PrintTest, WithoutNTheLessonTheReaderWouldOpen) {
    const std::string env =
        "XDG_CONFIG_HOME=" + Quote(dir.path().string()) + " TAVRELON_TODAY=2000-01-01 ";
    // 1 January 2000 is 23 Tevet 5760, whose lesson is 66.
    CommandResult r = RunCommand(env + Quote(kTavrelon) + " --print", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Tavrelon("--print 66").out);
    EXPECT_FALSE(std::filesystem::exists(dir / "tavrelon")) << "no settings were written";

    // A lesson chosen by hand stands (FlagManualLesson is 0x4).
    std::filesystem::create_directories(dir / "tavrelon");
    const std::string registry =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\r\n"
        "\"Lesson\"=dword:0000000c\r\n\"Flags\"=dword:d1140044\r\n";
    WriteWhole(dir / "tavrelon" / "registry.reg", registry);
    r = RunCommand(env + Quote(kTavrelon) + " --print", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Tavrelon("--print 12").out);
    EXPECT_EQ(ReadWhole(dir / "tavrelon" / "registry.reg"), registry);
}

// A damaged settings file is the reader's to set aside and tell the user
// about: --print uses the defaults and leaves the file where it is.
TEST_F(PrintTest, WithoutNADamagedSettingsFileIsLeftAlone) {
    const std::string env =
        "XDG_CONFIG_HOME=" + Quote(dir.path().string()) + " TAVRELON_TODAY=2000-01-01 ";
    std::filesystem::create_directories(dir / "tavrelon");
    const std::string damaged = "Lesson=12\nnot a settings file\n";
    WriteWhole(dir / "tavrelon" / "registry.reg", damaged);
    const CommandResult r = RunCommand(env + Quote(kTavrelon) + " --print", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Tavrelon("--print 66").out) << "today's lesson, from the defaults";
    EXPECT_NE(r.err.find("left the file as it is"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWhole(dir / "tavrelon" / "registry.reg"), damaged);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "tavrelon"),
                            std::filesystem::directory_iterator{}),
              1)
        << "nothing set aside or written beside it";
}

// The clock itself, moved by faketime: only for builds without sanitizers,
// whose allocator can deadlock with a library preloaded into the process.
#ifndef TAVRELON_SANITIZED
TEST_F(PrintTest, WithoutNTodayComesFromTheClock) {
    const std::string env = "XDG_CONFIG_HOME=" + Quote(dir.path().string()) +
                            " TAVRELON_TODAY= faketime '2000-01-01 12:00:00' ";
    const CommandResult r = RunCommand(env + Quote(kTavrelon) + " --print", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Tavrelon("--print 66").out);
}
#endif

TEST_F(PrintTest, TodayMustBeADate) {
    for (const char* value : {"2000-13-01", "yesterday", "2000-02-30", "0000-01-01"}) {
        SCOPED_TRACE(value);
        const CommandResult r = RunCommand(
            "TAVRELON_TODAY=" + Quote(value) + " " + Quote(kTavrelon) + " --print", dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("TAVRELON_TODAY"), std::string::npos) << r.err;
    }
    // The same day from either source prints the same lesson.
    const CommandResult fixed =
        RunCommand("XDG_CONFIG_HOME=" + Quote(dir.path().string()) + " TAVRELON_TODAY=2009-09-19 " +
                       Quote(kTavrelon) + " --print",
                   dir.path());
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out, Tavrelon("--print 12").out) << "1 Tishri 5770 is lesson 12";
}

// Reads a Rich Text body as a word processor does: "\\uN" is the unit N
// (a space right after the number is its delimiter), a backslash before
// "\\", "{" or "}" makes it text, a paragraph break is a line end.
size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

std::u16string ReadRtfBody(const std::string& body) {
    const std::string kBreak = "\\par\\par\r\n";
    std::u16string text;
    for (size_t i = 0; i < body.size();) {
        if (body.compare(i, kBreak.size(), kBreak) == 0) {
            text += u'\n';
            i += kBreak.size();
        } else if (body.compare(i, 5, "\\pard") == 0) {
            // A paragraph's opening: control words up to the space that ends them.
            i = body.find(' ', i) + 1;
        } else if (body.compare(i, 2, "\\u") == 0) {
            unsigned value = 0;
            for (i += 2; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i)
                value = value * 10 + static_cast<unsigned>(body[i] - '0');
            text += static_cast<char16_t>(value);
            if (i < body.size() && body[i] == ' ')
                ++i;
        } else if (body[i] == '\\') {
            text += static_cast<char16_t>(body[i + 1]);
            i += 2;
        } else {
            text += static_cast<char16_t>(body[i++]);
        }
    }
    return text;
}

// --verses prints a passage with its reference, for scripts.
TEST_F(PrintTest, VersesPrintAPassageWithItsReference) {
    struct Case {
        std::string args;
        int status;
        std::string out;  // "" when it should print nothing
        std::string err;  // a piece of the message
    };
    // Psalm 23 in Hebrew: verse 1 is alef, 2 bet, 3 gimel.
    const std::string v1 = "\xd7\x90 \xd7\x9e\xd7\x96\xd7\x9e\xd7\x95\xd7\xa8 ";
    const Case cases[] = {
        {"--print 23 --verses 2", 0, "\xd7\x91 ", ""},
        {"--print 23 --verses 1-3", 0, v1, ""},
        {"--print 23 --verses 3-1", 2, "", "--verses takes A or A-B"},
        {"--print 23 --verses 01", 2, "", "--verses takes A or A-B"},
        {"--print 23 --verses 1-", 2, "", "--verses takes A or A-B"},
        {"--print 23 --verses 40", 1, "", "lesson 23 has no verse 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = Tavrelon(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.compare(0, c.out.size(), c.out), 0) << r.out.substr(0, 80);
        if (c.out.empty()) {
            EXPECT_TRUE(r.out.empty());
        }
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Three verses, three lines, then the reference.
    const std::string three = Tavrelon("--print 23 --verses 1-3").out;
    EXPECT_EQ(Count(three, "\n"), 4u) << three;
    EXPECT_NE(three.find("\n\xd7\x91 "), std::string::npos) << "verse 2 on its line";
    const std::string reference =
        "\xe2\x80\x94 Psalm 23:1\xe2\x80\x93"
        "3\n";
    EXPECT_EQ(three.substr(three.size() - reference.size()), reference);
    const std::string rtf = Tavrelon("--rtf 23 --verses 1-3").out;
    EXPECT_EQ(rtf.compare(0, 6, "{\\rtf1"), 0);
    EXPECT_NE(rtf.find("\\u8212  Psalm 23:1\\u8211 3"), std::string::npos) << rtf;
}

// --rtf writes the document Copy makes with Unicode Hebrew: read back, its
// body is the --print text, each run of line ends one paragraph break.
TEST_F(PrintTest, RtfIsTheDocumentOfThePrintedText) {
    const std::string kHeader =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}";
    for (int lesson : {1, 23, 119, 163}) {
        SCOPED_TRACE(lesson);
        const CommandResult rtf = Tavrelon("--rtf " + std::to_string(lesson));
        ASSERT_EQ(rtf.status, 0) << rtf.err;
        EXPECT_TRUE(rtf.err.empty());
        ASSERT_EQ(rtf.out.compare(0, kHeader.size(), kHeader), 0) << rtf.out.substr(0, 200);
        ASSERT_GT(rtf.out.size(), 183u);
        EXPECT_EQ(rtf.out.substr(rtf.out.size() - 3), "}\r\n") << "the closing, no 0 byte";
        for (char c : rtf.out)
            ASSERT_TRUE(c >= 0x0A && c <= 0x7E) << "ASCII only: " << int(c);
        const std::string body = rtf.out.substr(180, rtf.out.size() - 183);

        std::string printed = Tavrelon("--print " + std::to_string(lesson)).out;
        for (size_t gap; (gap = printed.find("\n\n")) != std::string::npos;)
            printed.erase(gap, 1);
        EXPECT_EQ(ReadRtfBody(body), Utf8ToUtf16(printed + "\n"))
            << "the document ends with one more paragraph break";
        // Hebrew paragraphs right to left in Hebrew, English ones left to
        // right in English: every opening says one or the other.
        const size_t hebrew = Count(body, "\\pard\\rtlpar\\qr\\rtlch\\lang1037 ");
        const size_t english = Count(body, "\\pard\\ltrpar\\ql\\ltrch\\lang1033 ");
        EXPECT_GT(hebrew, 0u);
        EXPECT_GT(english, 0u);
        EXPECT_EQ(Count(body, "\\pard"), hebrew + english + Count(body, "\\qc"));
    }
    const CommandResult bad = Tavrelon("--rtf 164");
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_NE(bad.err.find("--rtf takes one lesson number from 1 to 163"), std::string::npos)
        << bad.err;

    // Without N, the lesson the reader would open now.
    const CommandResult now =
        RunCommand("XDG_CONFIG_HOME=" + Quote(dir.path().string()) + " TAVRELON_TODAY=2000-01-01 " +
                       Quote(kTavrelon) + " --rtf",
                   dir.path());
    ASSERT_EQ(now.status, 0) << now.err;
    EXPECT_EQ(now.out, Tavrelon("--rtf 66").out);
}

// The built-in pack with the uncompressed size U of one lesson's header
// set to `size`, written to `file`.
void WritePackWithDeclaredSize(const std::filesystem::path& file, int lesson, uint16_t size) {
    std::string pack = ReadWhole(kPack);
    const auto u16 = [&pack](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(pack[at]) |
                                     static_cast<uint8_t>(pack[at + 1]) << 8);
    };
    const uint32_t count = u16(6);
    size_t blob = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 8 + 10 * i;
        if (u16(entry) == static_cast<uint32_t>(1000 + lesson))
            blob = u16(entry + 2) | u16(entry + 4) << 16;
    }
    ASSERT_NE(blob, 0u) << "lesson " << lesson << " is in the pack";
    pack[blob + 8] = static_cast<char>(size >> 8);  // big-endian
    pack[blob + 9] = static_cast<char>(size & 0xFF);
    WriteWhole(file, pack);
}

// A lesson whose header understates its uncompressed size decodes to the
// first bytes of its document only: one byte leaves a record cut short, ten
// bytes a title alone with the rest of the data unused. Every mode refuses
// it, in the words of `almanac check`, and nothing is printed as if it were
// the lesson.
TEST_F(PrintTest, ADamagedLessonIsRefusedNotPrinted) {
    const struct {
        int lesson;
        uint16_t size;
        const char* words;  // what almanac check and the reader say
    } cases[] = {
        {100, 1, "the record at offset 0 runs past the end of the document"},
        {5, 10, "bytes of compressed data are left over after the 10 bytes the header declares"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lesson);
        const std::filesystem::path file = dir / "damaged.pack";
        WritePackWithDeclaredSize(file, c.lesson, c.size);
        const std::string damaged = "--almanac " + Quote(file.string());
        const std::string n = std::to_string(c.lesson);

        const CommandResult check =
            RunCommand(Quote(ALMANAC_EXE) + " check " + Quote(file.string()), dir.path());
        EXPECT_EQ(check.status, 1);
        const std::string where =
            "lesson " + n + " (resource " + std::to_string(1000 + c.lesson) + "): ";
        EXPECT_NE(check.out.find(where), std::string::npos) << check.out;
        EXPECT_NE(check.out.find(c.words), std::string::npos) << check.out;
        for (const std::string mode : {"--print ", "--rtf "}) {
            SCOPED_TRACE(mode);
            const CommandResult r = Tavrelon(damaged + " " + mode + n);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_NE(r.err.find("lesson " + n + " cannot be loaded: "), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        }
        // Its neighbours are whole.
        EXPECT_EQ(Tavrelon(damaged + " --print " + std::to_string(c.lesson + 1)).status, 0);
    }
}

TEST_F(PrintTest, AlmanacFileReplacesTheBuiltInOne) {
    CommandResult r = Tavrelon("--almanac " + Quote(kPack) + " --print 150");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Tavrelon("--print 150").out);

    std::string pack = ReadWhole(kPack);
    WriteWhole(dir / "short.pack", pack.substr(0, pack.size() - 100));
    pack[6] = pack[7] = '\xFF';  // more entries than the file holds
    WriteWhole(dir / "bad.pack", pack);
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"bad.pack", "the pack's index runs past the end of the file"},
        {"short.pack", "an index entry points outside the file (entry"},
        {"missing.pack", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        r = Tavrelon("--print 1 --almanac " + Quote((dir / c.file).string()));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("tavrelon: " + (dir / c.file).string() + ": " + c.error),
                  std::string::npos)
            << r.err;
    }
    r = Tavrelon("--print 1 --almanac");
    EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace tav::test
