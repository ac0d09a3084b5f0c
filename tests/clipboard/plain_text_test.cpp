// The plain-text rendering of documents: what each record becomes, the size
// estimate, and the overflow and memory failures.

#include <random>
#include <string>
#include <vector>

#include "clipboard/plain_text.h"
#include "fakes/core_fixture.h"
#include "platform/alloc.h"
#include "state/app_state.h"
#include "store/display_text.h"

namespace tav::test {
namespace {

using namespace std::string_literals;

// A document as LoadLesson hands it over: the bytes, then zero padding.
std::vector<uint8_t> Doc(const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    // The vector is three bytes longer than the string, and resize fills those bytes with 0, after
    // the last record's own terminating 0.
    bytes.resize(s.size() + 3, 0);
    return bytes;
}

// Unicode Hebrew with Reverse off, for the tests that call RenderPlainText on a buffer they size
// themselves.
constexpr ConversionMode kUnicode{kBaseUnicode, false};

// Render asks AllocPlainText for the buffer's size in bytes and passes that same size to
// RenderPlainText, so a result of kOk means the estimate left room for the whole text.
class PlainTextTest : public CoreTest {
  protected:
    // Renders through a buffer from AllocPlainText; returns the text.
    // Hebrew runs are converted in `hebrew`.
    std::u16string Render(const std::string& document,
                          ConversionMode hebrew = ConversionMode{kBaseUnicode, false}) {
        const std::vector<uint8_t> doc = Doc(document);
        uint32_t size = 0;
        Owned<char16_t> buffer(AllocPlainText(doc.data(), &size));
        EXPECT_NE(buffer, nullptr);
        EXPECT_EQ(RenderPlainText(doc.data(), buffer.get(), size, hebrew, gApp.mainWindow), kOk);
        // The u16string is built up to the first 0 unit, so the terminator the rendering writes
        // ends the result; the Owned buffer is freed after that copy.
        return buffer.get();
    }
};

TEST_F(PlainTextTest, EachRecordBecomesALine) {
    struct Case {
        const char* why;
        std::string document;
        std::u16string text;
    };
    // The second byte of a rule record is its length, as each case's text gives it: the hyphen
    // counts show 200 and 161 are not drawn at their length, while 160 is.
    const Case cases[] = {
        {"a rule of 200 is 80 hyphens", "\x07\xC8\0"s, std::u16string(80, u'-') + u"\r\n"},
        {"a rule of 160 is 160 hyphens", "\x07\xA0\0"s, std::u16string(160, u'-') + u"\r\n"},
        {"a rule of 161 is 2 hyphens", "\x07\xA1\0"s, u"--\r\n"},
        {"a rule of 0 is an empty line", "\x07\x00\0"s, u"\r\n"},
        {"a rule's text is not rendered", "\x47\x02xyz\0"s, u"--\r\n"},
        {"indent goes before Latin text",
         "\x01\x45"
         "abc\0"s,
         u"     abc\r\n"},
        {"indent goes after a Hebrew run",
         "\x11\x45"
         "abc\0"s,
         u"\u05D0\u05D1\u05D2     \r\n"},
        {"the gap bit adds an empty line",
         "\x81\x00"
         "a\0\x01\x00"
         "b\0"s,
         u"a\r\n\r\nb\r\n"},
        {"an empty record keeps its line and gap", "\x81\x00\0\x01\x00\0"s, u"\r\n\r\n\r\n"},
        {"a letter byte outside a Hebrew run stays Latin", "\x01\x00\x61\0\x10\x00\x61\0"s,
         u"a\r\n\u05D0\r\n"},
        {"~ in a Hebrew run is {", "\x10\x00~\0"s, u"{\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Render(c.document), c.text);
    }
}

// Record 0x10 is a Hebrew run and record 0x01 is Latin; the same stored bytes flip in the first
// record only.
TEST_F(PlainTextTest, ReverseFlipsHebrewRunsOnly) {
    // Stored display order "(ab]" reads as "[ba)" with the brackets mirrored.
    EXPECT_EQ(Render("\x10\x00(ab]\0\x01\x00(ab]\0"s, ConversionMode{kBaseUnicode, true}),
              u"[\u05D1\u05D0)\r\n(ab]\r\n");
    // At the Latin base, the run's letters stay a and b, and their order stays as stored.
    EXPECT_EQ(Render("\x10\x00(ab]\0"s, ConversionMode{kBaseLatin, true}), u"(ab]\r\n")
        << "base 97 is never reversed";
}

TEST_F(PlainTextTest, LatinTextIsNeverConverted) {
    // Whatever the Hebrew runs' mode, a document whose first record is
    // Latin renders its letters unchanged.
    EXPECT_EQ(Render("\x01\x00"
                     "abc\0"s,
                     ConversionMode{kBaseCodePage, true}),
              u"abc\r\n");
}

TEST_F(PlainTextTest, EstimateOfTheOneRecordDocument) {
    // L = 6, units = 6 + 3 + 2 + 0 + 2 + 1 = 14: 28 bytes; the text is 8 units.
    const std::vector<uint8_t> doc =
        Doc("\x01\x02"
            "abc\0"s);
    uint32_t size = 0;
    Owned<char16_t> buffer(AllocPlainText(doc.data(), &size));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 28u);
    EXPECT_EQ(RenderPlainText(doc.data(), buffer.get(), size, kUnicode, gApp.mainWindow), kOk);
    // The indent of 2 comes before the Latin letters, and no overflow box is shown.
    EXPECT_EQ(std::u16string(buffer.get()), u"  abc\r\n");
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(PlainTextTest, EstimateIsAlwaysEnough) {
    // Random documents of every record kind: the estimate never falls short.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string document;
        const int records = 1 + static_cast<int>(rng() % 12);
        for (int r = 0; r < records; ++r) {
            uint8_t attribute = static_cast<uint8_t>(rng());
            // A first byte of 0 is replaced by 0x07, the rule attribute used above, so no record
            // starts with a 0 byte.
            if (attribute == 0)
                attribute = 0x07;
            document += static_cast<char>(attribute);
            document += static_cast<char>(rng());
            const int length = static_cast<int>(rng() % 40);
            for (int i = 0; i < length; ++i)
                document += static_cast<char>(1 + rng() % 255);
            document += '\0';
        }
        SCOPED_TRACE(round);
        Render(document);  // asserts that the text fitted
        // Render's checks report the first shortfall; stopping there keeps the failure from
        // repeating for every later round.
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(PlainTextTest, OverflowStopsAtTheBufferAndSaysSo) {
    const std::vector<uint8_t> doc =
        Doc("\x01\x02"
            "abc\0"s);  // 7 units + terminator
    // 14 bytes hold 7 units, one short of the 8 needed. 15 bytes also give 7 whole units, because
    // a half unit is not used. 4 bytes give 2 units, and 0 bytes give none.
    for (uint32_t bytes : {14u, 15u, 4u, 0u}) {
        SCOPED_TRACE(bytes);
        shell.boxes.clear();
        // At 4 bytes the main window is 0. The box's owner is still checked against it.
        gApp.mainWindow = bytes == 4 ? 0 : 0x4321;  // before and after the window exists
        std::vector<char16_t> memory(16, u'#');
        EXPECT_EQ(RenderPlainText(doc.data(), memory.data(), bytes, kUnicode, gApp.mainWindow),
                  kPlainTextOverflow);
        // Starting at bytes/2 means that, for 15 bytes, unit 7 must stay '#' too.
        for (size_t i = bytes / 2; i < memory.size(); ++i)
            EXPECT_EQ(memory[i], u'#') << "written past the buffer at unit " << i;
        // When at least one unit fits, the last unit given holds the terminator.
        if (bytes >= 2) {
            EXPECT_EQ(memory[bytes / 2 - 1], 0) << "what was written is terminated";
        }
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(shell.boxes[0].text, u"(obuf > (start + size))");
        EXPECT_FALSE(shell.boxes[0].hasCaption);
        EXPECT_EQ(shell.boxes[0].flags, kMbOk);
        EXPECT_EQ(shell.boxes[0].owner, gApp.mainWindow) << "owned by the main window";
    }
    // Exactly enough: 8 units.
    std::vector<char16_t> exact(8, u'#');
    EXPECT_EQ(RenderPlainText(doc.data(), exact.data(), 16, kUnicode, gApp.mainWindow), kOk);
    EXPECT_EQ(std::u16string(exact.data()), u"  abc\r\n");
}

TEST_F(PlainTextTest, NoMemoryForAConversionEndsTheRendering) {
    const std::vector<uint8_t> doc =
        Doc("\x01\x00"
            "ab\0\x10\x00"
            "abcdefgh\0"s);
    uint32_t size = 0;
    Owned<char16_t> buffer(AllocPlainText(doc.data(), &size));
    ASSERT_NE(buffer, nullptr);
    // The Latin record is rendered before the Hebrew run's conversion needs more memory.
    AllocFailAfter(1);  // the first conversion's buffer succeeds, the growth fails
    EXPECT_EQ(RenderPlainText(doc.data(), buffer.get(), size, kUnicode, gApp.mainWindow),
              kNoMemory);
    // What was rendered before the failure stays in the buffer, terminated.
    EXPECT_EQ(std::u16string(buffer.get()), u"ab\r\n");
    EXPECT_TRUE(shell.boxes.empty()) << "not an overflow";

    // With the very next allocation failing, AllocPlainText returns null and leaves the size it
    // was given unwritten.
    AllocFailAfter(0);
    uint32_t untouched = 99;
    EXPECT_EQ(AllocPlainText(doc.data(), &untouched), nullptr);
    EXPECT_EQ(untouched, 99u);
}

}  // namespace
}  // namespace tav::test
