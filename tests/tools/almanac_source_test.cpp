// The almanac source compiler: what each record line becomes, and the
// errors it reports (FILE:LINE:COLUMN, naming the character).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/almanac_source.h"

namespace tav::tools {
namespace {

using namespace std::string_literals;

// When the caller passes `errors`, errors are collected there and the test does not fail on them;
// otherwise any error becomes a test failure. In both cases, success must coincide with an empty
// error list. Returns whatever document bytes were produced, as a string.
std::string Lesson(const std::string& source, std::vector<SourceError>* errors = nullptr) {
    std::vector<SourceError> local;
    std::vector<uint8_t> document;
    const bool ok = CompileLessonSource("l.txt", source, &document, errors ? errors : &local);
    // Ties the return value to the errors: a compile that reports errors must return false, and
    // one that reports none must return true.
    EXPECT_EQ(ok, (errors ? errors : &local)->empty());
    for (const SourceError& e : local)
        ADD_FAILURE() << FormatSourceError(e);
    return std::string(document.begin(), document.end());
}

// Unlike Lesson, expects every outline to compile and fails the test on any error.
std::string Outline(const std::string& source) {
    std::vector<SourceError> errors;
    std::vector<uint8_t> document;
    EXPECT_TRUE(CompileOutlineSource("o.txt", source, &document, &errors));
    for (const SourceError& e : errors)
        ADD_FAILURE() << FormatSourceError(e);
    return std::string(document.begin(), document.end());
}

TEST(AlmanacSource, WordsSetTheAttributeAndParameterBits) {
    struct Case {
        const char* line;
        std::string bytes;
    };
    // Each line is compiled alone as a whole lesson. The expected output is a 2-byte record
    // header, the text, and a 0. A rule carries no text, only its header and the 0.
    const Case cases[] = {
        {"title hebrew | א",
         "\xDC\x00"
         "a\0"s},
        {"title | T",
         "\xCC\x00"
         "T\0"s},
        {"text mark indent=5 hang=1 | x", "\x01\x45x\0"s},
        {"text small large bold | x", "\x0E\x00x\0"s},
        {"text right centre gap hang=3 indent=63 | x", "\xE0\xFFx\0"s},
        {"text center | x", "\x40\x00x\0"s},
        {"text bold |  x", "\x08\x00 x\0"s},  // one space after "|" separates, the next is text
        {"text bold|x", "\x08\x00x\0"s},
        {"rule width=160", "\x07\xA0\0"s},
        {"rule centre width=60% gap", "\xC7\xBE\0"s},
        {"rule width=190%", "\x07\xFF\0"s},
        {"rule width=0 bold hebrew", "\x1F\x00\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Lesson(c.line), c.bytes);
    }
    // Only the first record may be a title, then a subtitle right after it.
    EXPECT_EQ(Lesson("title | T\nsubtitle hebrew | ב\n# comment\n\n  text mark | x\r\n"),
              "\xCC\x00T\0\xD1\x00"
              "b\0\x01\x00x\0"s);
}

TEST(AlmanacSource, HebrewRunsAreStoredInDisplayOrder) {
    // Reading order "א (בג) A1 {ת}" in a right-to-left paragraph: the Hebrew
    // reads right to left, brackets mirror, and "A1" stays left to right.
    // Stored left to right as displayed: "{ת} A1 (גב) א" with the brackets
    // mirrored and "{" as "~".
    EXPECT_EQ(Lesson("text hebrew | א (בג) A1 {ת}"), "\x10\x00~{} A1 (cb) a\0"s);
    // All 27 letters map to 0x61..0x7B (reversed, being one word).
    std::string letters;
    // Builds the UTF-8 for all 27 letters from U+05D0 to U+05EA: the lead byte is 0xD7 and the
    // second byte is 0x80 + (cp - 0x05C0). For example, U+05D0 gives D7 90 and U+05EA gives D7 AA.
    for (char32_t cp = 0x05D0; cp <= 0x05EA; ++cp) {
        letters += static_cast<char>(0xD7);
        letters += static_cast<char>(0x80 + (cp - 0x05C0));
    }
    std::string expected = "\x10\x00"s;
    // With no spaces, the letters form one right-to-left word, so display order reverses them: the
    // last letter, 0x7B, comes first and the first letter, 0x61, comes last.
    for (int b = 0x7B; b >= 0x61; --b)
        expected += static_cast<char>(b);
    expected += '\0';
    EXPECT_EQ(Lesson("text hebrew | " + letters), expected);
    // Latin-1 outside Hebrew runs is stored byte for byte.
    EXPECT_EQ(Lesson("text mark | caf\xC3\xA9 ~{"),
              "\x01\x00"
              "caf\xE9 ~{\0"s);
}

TEST(AlmanacSource, OutlineRecords) {
    // Each entry is a 4-byte header, then its text reversed into display order ("אב" becomes
    // "ba"), then a 0. The outline ends with five zero bytes.
    EXPECT_EQ(Outline("entry group=201 level=1 shown bold | אב\n"
                      "entry lesson=23 level=2 mark | ג\n"
                      "entry group lesson number=5 expanded | ד\n"),
              "\xC9\x80\x88\x01"
              "ba\0"
              "\x17\x40\x01\x02"
              "c\0"
              "\x05\xC0\x40\x00"
              "d\0"
              "\0\0\0\0\0"s);
}

TEST(AlmanacSource, ErrorsNameThePlaceAndTheCharacter) {
    struct Case {
        const char* why;
        std::string source;
        std::string error;  // the first error, whole
    };
    // Only the first error is compared, in full. Columns count characters, not bytes: in "text
    // hebrew | אָב" the point is column 16, right after א at 15, even though א takes two UTF-8
    // bytes.
    const Case cases[] = {
        {"a point", "text hebrew | אָב",
         "l.txt:1:16: Hebrew point or cantillation mark U+05B8 \"\xD6\xB8\" cannot be stored: "
         "the letter encoding holds consonants only"},
        {"a cantillation mark on line 2", "text hebrew | א\ntext hebrew | ב\xD6\x91",
         "l.txt:2:16: Hebrew point or cantillation mark U+0591 \"\xD6\x91\" cannot be stored: "
         "the letter encoding holds consonants only"},
        {"lowercase Latin in a Hebrew run", "text hebrew | אb",
         "l.txt:1:16: lowercase Latin letter U+0062 \"b\" cannot be stored in a Hebrew run: its "
         "byte stands for a Hebrew letter there"},
        {"~ in a Hebrew run", "text hebrew | א~",
         "l.txt:1:16: character U+007E \"~\" cannot be stored in a Hebrew run: its byte stands "
         "for \"{\" there"},
        {"above U+00FF outside a Hebrew run", "text mark | a\xE2\x80\x94",
         "l.txt:1:14: character U+2014 \"\xE2\x80\x94\" cannot be stored: only Hebrew letters "
         "in Hebrew runs and U+0020..U+00FF can"},
        {"a Hebrew letter outside a Hebrew run", "text mark | xא",
         "l.txt:1:14: Hebrew letter U+05D0 \"\xD7\x90\" outside a Hebrew run: add the word "
         "hebrew to the record"},
        {"a maqaf",
         "text hebrew | א\xD6\xBE"
         "ב",
         "l.txt:1:16: character U+05BE \"\xD6\xBE\" cannot be stored: only Hebrew letters and "
         "U+0020..U+00FF can"},
        {"a control character", "text mark | a\tb",
         "l.txt:1:14: control character U+0009 cannot be stored"},
        {"invalid UTF-8", "text mark | a\xFF", "l.txt:1:14: invalid UTF-8 (byte 0xFF)"},
        {"an unknown word", "text mark shiny | a", "l.txt:1:11: unknown word \"shiny\""},
        {"an unknown kind", "para | a",
         "l.txt:1:1: unknown record kind \"para\" (text, title, subtitle or rule)"},
        {"indent out of range", "text mark indent=64 | a",
         "l.txt:1:11: indent takes one number from 0 to 63"},
        {"an odd percentage", "rule width=61%",
         "l.txt:1:6: width takes pixels from 0 to 160 or an even percentage from 2% to 190%"},
        {"a record that would end the document", "text | a",
         "l.txt:1:1: an attribute byte of 0 ends the document: give the record at least one "
         "attribute word (mark changes nothing visible)"},
        {"a text record that would be a rule", "text mark small large | a",
         "l.txt:1:1: mark, small and large together would make this record a rule"},
        {"a title that is not first", "text mark | a\ntitle | T",
         "l.txt:2:1: a title can only be the lesson's first record"},
        {"an empty first paragraph", "text mark |",
         "l.txt:1:11: the first record needs text (or must be a rule): the reader refuses a "
         "lesson that starts with an empty paragraph"},
        {"no records", "# nothing\n", "l.txt: no records: a lesson needs at least one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<SourceError> errors;
        std::vector<uint8_t> document;
        EXPECT_FALSE(CompileLessonSource("l.txt", c.source, &document, &errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(FormatSourceError(errors.front()), c.error);
    }
}

TEST(AlmanacSource, EveryBadCharacterIsReported) {
    std::vector<SourceError> errors;
    std::vector<uint8_t> document;
    EXPECT_FALSE(CompileLessonSource("l.txt", "text hebrew | aאb\ntext mark | ok\ntext | x",
                                     &document, &errors));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].column, 15u);
    EXPECT_EQ(errors[1].column, 17u);
    EXPECT_EQ(errors[2].line, 3u);
}

TEST(AlmanacSource, OutlineTextIsAlwaysHebrew) {
    std::vector<SourceError> errors;
    std::vector<uint8_t> document;
    EXPECT_FALSE(CompileOutlineSource("o.txt", "entry shown | Psalm", &document, &errors));
    // "entry shown | " is 14 characters, so 'P' is column 15 and 's' column 16. Capital 'P' is
    // allowed, and each of "salm"'s four letters gets its own error.
    ASSERT_EQ(errors.size(), 4u) << "every lowercase letter";
    EXPECT_EQ(FormatSourceError(errors[0]),
              "o.txt:1:16: lowercase Latin letter U+0073 \"s\" cannot be stored in outline text: "
              "its byte stands for a Hebrew letter there");
    errors.clear();
    // Lesson numbers above 163, the last one the entry check accepts, are refused.
    EXPECT_FALSE(CompileOutlineSource("o.txt", "entry lesson=164 shown | א", &document, &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].message, "a lesson entry needs a lesson number from 1 to 163");
    errors.clear();
    // An entry with no attribute words is refused, and the message says it would end the outline.
    EXPECT_FALSE(CompileOutlineSource("o.txt", "entry level=2 | א", &document, &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].message.find("ends the outline"), std::string::npos);
}

TEST(AlmanacSource, TheSixteenBitLimitIsAnErrorNotATruncation) {
    // 800 records of 82 bytes each: 65,600 bytes, just past the limit.
    std::string source;
    for (int i = 0; i < 800; ++i)
        source += "text mark | " + std::string(79, 'x') + "\n";
    std::vector<SourceError> errors;
    std::vector<uint8_t> document;
    EXPECT_FALSE(CompileLessonSource("l.txt", source, &document, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(FormatSourceError(errors[0]),
              "l.txt:800:1: the lesson grows past 65,535 bytes here, more than a document can "
              "hold");

    std::string outline;
    // Each entry compiles to 4 header bytes, 79 'X' and a 0, which is 84 bytes. 780 entries make
    // 65,520 bytes, so the 781st entry is where the error is expected.
    for (int i = 0; i < 800; ++i)
        outline += "entry shown | " + std::string(79, 'X') + "\n";
    errors.clear();
    EXPECT_FALSE(CompileOutlineSource("o.txt", outline, &document, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 781u);
}

}  // namespace
}  // namespace tav::tools
