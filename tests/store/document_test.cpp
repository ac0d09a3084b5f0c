/*
 * Checks the document helpers: the bit fields of the AttributeByte and ParameterByte, rule widths,
 * style font heights, and the mapping between letter bytes and display units. It also checks
 * ReadRecord's walk, the title and subtitle that ReadDocumentHeader finds, and CheckDocument's
 * diagnosis. A record, as these tests build it, is an AttributeByte, a ParameterByte and a text
 * ended by a 0, and an AttributeByte of 0 ends the document. Every test document carries the three
 * zero bytes of padding the loader adds, which let a walk over a cut-short record still stop
 * inside the buffer.
 */
#include <string>
#include <vector>

#include "fakes/core_fixture.h"
#include "store/document.h"

namespace tav::test {
namespace {

// A document as LoadLesson hands it over: the bytes, then zero padding.
struct Doc {
    std::vector<uint8_t> bytes;
    explicit Doc(const std::string& s) : bytes(s.begin(), s.end()) {
        // Three 0 bytes are enough for a record cut after its AttributeByte to find a
        // ParameterByte of 0, an empty text, and then a 0 AttributeByte that ends the walk.
        bytes.resize(s.size() + 3, 0);
    }
    const uint8_t* data() const { return bytes.data(); }
};

// The expected values fit StyleCode as the low five bits (0xDC gives 0x1C), alignment in the bits
// 0x60, and HangingLevel as the top two bits (0x45 gives 1, 0xFF gives 3).
TEST(DocumentBits, AccessorsFollowTheAttributeTable) {
    EXPECT_TRUE(IsRuleRecord(0x07));
    EXPECT_TRUE(IsRuleRecord(0xC7));
    EXPECT_FALSE(IsRuleRecord(0x06));
    EXPECT_EQ(StyleCode(0xDC), 0x1C);
    EXPECT_TRUE(IsBlue(0x0C));
    EXPECT_FALSE(IsBlue(0x08));
    EXPECT_FALSE(IsBlue(0x04));
    EXPECT_TRUE(IsHebrewRun(0x30));
    EXPECT_EQ(Alignment(0x20), kAlignRight);
    EXPECT_EQ(Alignment(0x40), kAlignCentre);
    EXPECT_EQ(Alignment(0x60), kAlignLeft) << "0x60 counts as left";
    EXPECT_TRUE(HasGap(0x80));
    EXPECT_EQ(Indent(0x45), 5);
    EXPECT_EQ(HangingLevel(0x45), 1);
    EXPECT_EQ(HangingLevel(0xFF), 3);
}

TEST(DocumentBits, RuleWidths) {
    // Up to 160, p is the pixel and hyphen count itself. Above 160 it is a percentage of (p − 160)
    // × 2, so 161 is 2, 210 is 100 and 255 is 190. Pixels take that share of the view, truncated
    // and capped at the view width, while hyphens are the percentage itself; for 185, 50 percent
    // of a 50-pixel view is 25.
    struct {
        uint8_t p;
        int32_t view;
        int32_t pixels;
        int32_t hyphens;
    } const cases[] = {
        {0, 240, 0, 0},       {1, 240, 1, 1},
        {160, 240, 160, 160}, {161, 240, 4, 2},  // 2 percent of 240 is 4.8: truncated
        {210, 240, 240, 100},                    // 100 percent: the whole view
        {255, 240, 240, 190},                    // 190 percent, capped at the view width
        {185, 50, 25, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.p));
        EXPECT_EQ(RuleWidthPixels(c.p, c.view), c.pixels);
        EXPECT_EQ(RuleWidthHyphens(c.p), c.hyphens);
    }
}

TEST(DocumentBits, StyleFontHeights) {
    // Large is the height times 5/4 and small the height times 3/4, truncated, so 10 gives 12 and
    // 7 and −16 gives −20 and −12. A height of 0 keeps plain at 0 but gives 20 and 14.
    struct {
        int32_t fontHeight;
        int32_t plain, large, small;
    } const cases[] = {
        {0, 0, 20, 14},
        {16, 16, 20, 12},
        {10, 10, 12, 7},
        {-16, -16, -20, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontHeight);
        EXPECT_EQ(StyleFontHeight(0x01, c.fontHeight), c.plain);
        EXPECT_EQ(StyleFontHeight(0x04, c.fontHeight), c.large);
        EXPECT_EQ(StyleFontHeight(0x02, c.fontHeight), c.small);
        EXPECT_EQ(StyleFontHeight(0x06, c.fontHeight), c.large) << "large wins over small";
    }
}

// The 27 letters at each letter base, both ways, and the units either
// side of them, which are no letters.
TEST(DocumentBits, LettersAndTheUnitsThatDrawThem) {
    // A letter byte maps to base + (byte − 0x61), so 0x7B, the 27th letter, gives 1488 + 26 =
    // 0x05EA. A unit one below or one above that range maps to no letter.
    struct {
        int32_t base;
        int32_t unit;
        uint8_t letter;  // 0: none
    } const cases[] = {
        {1488, 0x05D0, 0x61}, {1488, 0x05EA, 0x7B}, {1488, 0x05CF, 0}, {1488, 0x05EB, 0},
        {224, 224, 0x61},     {224, 250, 0x7B},     {224, 251, 0},     {224, 223, 0},
        {97, 'a', 0x61},      {97, '{', 0x7B},      {97, '|', 0},      {97, '`', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " at base " << c.base);
        EXPECT_EQ(UnitToLetter(c.unit, c.base), c.letter);
        if (c.letter != 0) {
            EXPECT_EQ(LetterToUnit(c.letter, c.base), c.unit);
        }
    }
}

TEST(DocumentWalk, RecordsFollowEachOther) {
    // Thirteen bytes, the last being the literal's own 0: three records follow, then an
    // AttributeByte of 0.
    const Doc doc(
        std::string("\x30\x41"
                    "abc\0"
                    "\x47\xD2\0"
                    "\x01\x00\0",
                    13));
    std::vector<std::string> texts;
    std::vector<uint8_t> attributes;
    DocumentRecord r{};
    // ReadRecord fills r and returns false at the end marker; r.next points at the following
    // record.
    for (const uint8_t* at = doc.data(); ReadRecord(at, &r); at = r.next) {
        texts.emplace_back(reinterpret_cast<const char*>(r.text), r.textLength);
        attributes.push_back(r.attribute);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"abc", "", ""}));
    EXPECT_EQ(attributes, (std::vector<uint8_t>{0x30, 0x47, 0x01}));
}

TEST(DocumentWalk, CutShortRecordEndsInsideThePadding) {
    // The last record lost its ParameterByte and text: the walk still ends.
    const Doc doc(
        std::string("\x01\x00"
                    "a\0"
                    "\x05",
                    5));
    // Traced: 01 00 'a' 0 is one record. The 05 takes a ParameterByte of 0 and an empty text from
    // the padding, and the third padding byte is a 0 AttributeByte that ends the walk, so two
    // records are counted.
    DocumentRecord r{};
    int records = 0;
    for (const uint8_t* at = doc.data(); ReadRecord(at, &r); at = r.next) {
        ASSERT_LT(r.next, doc.data() + doc.bytes.size());
        ++records;
    }
    EXPECT_EQ(records, 2);
}

struct HeaderCase {
    const char* why;
    std::string doc;
    uint8_t titleAttribute;  // 0: no title
    std::string title;
    uint8_t subtitleAttribute;  // 0: no subtitle
    std::string subtitle;
};

TEST(DocumentHeader, TitleAndSubtitle) {
    using namespace std::string_literals;
    // A title (0xCC or 0xDC) is taken only from the first record. A subtitle (0xC1 or 0xD1) is
    // taken only as the first record or straight after a title.
    const HeaderCase cases[] = {
        {"title then Hebrew subtitle", "\xCC\x00Title\0\xD1\x00Sub\0\x01\x00x\0"s, 0xCC, "Title",
         0xD1, "Sub"},
        {"Hebrew title alone", "\xDC\x00Title\0\x01\x00x\0"s, 0xDC, "Title", 0, ""},
        {"subtitle as the first record", "\xC1\x00Sub\0\x01\x00x\0"s, 0, "", 0xC1, "Sub"},
        {"0xC1 after a first record that is no title is no subtitle", "\x01\x00x\0\xC1\x00Sub\0"s,
         0, "", 0, ""},
        {"no header at all", "\x01\x00x\0"s, 0, "", 0, ""},
        {"a title that is the whole document", "\xCC\x00T\0"s, 0xCC, "T", 0, ""},
        {"an empty document", ""s, 0, "", 0, ""},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.why);
        const Doc doc(c.doc);
        // Every field starts out filled, so the checks show ReadDocumentHeader setting each one,
        // down to 0 and null when nothing is found.
        HeaderField title{99, 7, 1, doc.data()};
        HeaderField subtitle{99, 7, 1, doc.data()};
        ReadDocumentHeader(doc.data(), &title, &subtitle);
        EXPECT_EQ(title.attribute, c.titleAttribute);
        EXPECT_EQ(subtitle.attribute, c.subtitleAttribute);
        EXPECT_EQ(title.measuredWidth, 0);
        EXPECT_EQ(subtitle.measuredWidth, 0);
        if (c.titleAttribute != 0) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(title.text), title.textLength),
                      c.title);
        } else {
            EXPECT_EQ(title.text, nullptr);
            EXPECT_EQ(title.textLength, 0u);
        }
        if (c.subtitleAttribute != 0) {
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(subtitle.text), subtitle.textLength),
                c.subtitle);
        } else {
            EXPECT_EQ(subtitle.text, nullptr);
        }
    }
}

TEST(DocumentHeader, EitherDestinationMayBeMissing) {
    using namespace std::string_literals;
    const Doc doc("\xCC\x00T\0\xC1\x00S\0"s);
    HeaderField subtitle{};
    ReadDocumentHeader(doc.data(), nullptr, &subtitle);
    EXPECT_EQ(subtitle.attribute, 0xC1) << "the title is passed over even when not asked for";
    HeaderField title{};
    ReadDocumentHeader(doc.data(), &title, nullptr);
    EXPECT_EQ(title.attribute, 0xCC);
}

// What walking a whole document finds; only a document that starts at its
// end or has a record cut before its text is unreadable.
TEST(CheckDocumentTest, WhatTheWalkFinds) {
    // CheckDocument is given the content length without the padding. The offset is where the
    // trouble lies: 5 for the second record after "\x01\x00ab\0", and 4, the end marker, in the
    // last case.
    struct {
        const char* why;
        std::string bytes;
        int32_t problem;
        uint32_t offset;
        bool unreadable;
    } const cases[] = {
        {"sound",
         std::string("\x01\x00"
                     "ab\0",
                     5),
         kDocumentSound, 0, false},
        {"nothing at all", std::string(), kDocumentStartsAtItsEnd, 0, true},
        {"the end marker first", std::string("\x00\x01", 2), kDocumentStartsAtItsEnd, 0, true},
        {"one byte: no room for the ParameterByte", std::string("\x01", 1), kDocumentRecordRunsPast,
         0, true},
        {"a second record cut after its AttributeByte",
         std::string("\x01\x00"
                     "ab\0\x01",
                     6),
         kDocumentRecordRunsPast, 5, true},
        {"the last text ended by the loader's 0",
         std::string("\x01\x00"
                     "ab",
                     4),
         kDocumentLastTextUnended, 0, false},
        {"an empty first text record", std::string("\x01\x00\0", 3), kDocumentFirstRecordEmpty, 0,
         false},
        {"bytes after the end marker",
         std::string("\x01\x00"
                     "a\0\0zz",
                     7),
         kDocumentTrailingBytes, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> doc(c.bytes.begin(), c.bytes.end());
        doc.resize(doc.size() + 3, 0);  // as the loader hands it out
        const DocumentCheck check =
            CheckDocument(doc.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_EQ(check.offset, c.offset);
        // Only starting at the end and a record running past the content make a document
        // unreadable; the other problems are reported, but the document can still be read.
        EXPECT_EQ(DocumentUnreadable(check), c.unreadable);
        char text[96];
        // Each problem has a message of more than 10 characters, written into the 96-byte buffer.
        EXPECT_GT(DocumentCheckText(check, text, sizeof text), 10u);
    }
}

}  // namespace
}  // namespace tav::test
