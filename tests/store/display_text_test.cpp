/*
 * Checks ToDisplayText, which turns a stored byte piece into UTF-16 for display. In a HebrewRun,
 * the 27 letter bytes from 'a' to '{' move onto a letter base, and under Reverse the text is
 * reversed with its brackets mirrored through MirrorReverse. Given the program-wide gConversion
 * record, the result sits in that record's reused buffer, which grows only for longer pieces;
 * given none, the caller gets a string of its own. AllocFailAfter and AllocFailAlways make
 * allocations fail, so the tests can see that a failure returns null and hands out no
 * half-converted text.
 */
#include <string>
#include <vector>

#include "fakes/core_fixture.h"
#include "store/display_text.h"
#include "store/document.h"

namespace tav::test {
namespace {

const uint8_t* Bytes(const char* s) {
    return reinterpret_cast<const uint8_t*>(s);
}

class DisplayTextTest : public CoreTest {
  protected:
    // Converts `text` as the views do: a HebrewRun piece through the
    // program-wide buffer with FontAsciiBase and the Reverse option, other
    // text with base 97.
    std::u16string Convert(const char* text, int32_t base, bool reverse, bool hebrewRun) {
        const char16_t* out = ToDisplayText(
            Bytes(text), &gConversion, static_cast<uint32_t>(std::char_traits<char>::length(text)),
            ModeFor(hebrewRun ? kAttrHebrewRun : 0, base, reverse));
        return out != nullptr ? std::u16string(out) : u"<none>";
    }
};

struct ConversionCase {
    const char* why;
    const char* text;
    int32_t base;
    bool reverse;
    bool hebrewRun;
    std::u16string expected;
};

TEST_F(DisplayTextTest, LettersBracesAndReverse) {
    // Letters map as base + (byte − 'a'): '{' is 26 past 'a', so it gives 1488 + 26 = U+05EA at
    // base 1488 and 224 + 26 = 250, U+00FA, at base 224.
    const ConversionCase cases[] = {
        {"base 1488: the Unicode letters", "abc", 1488, false, true, u"\u05D0\u05D1\u05D2"},
        {"base 224: the code page positions", "abc", 224, false, true, u"\u00E0\u00E1\u00E2"},
        {"base 97: letters stay", "abc", 97, false, true, u"abc"},
        {"base 97: Reverse has no effect", "(ab]", 97, true, true, u"(ab]"},
        {"the last letter '{' at 1488", "{", 1488, false, true, u"\u05EA"},
        {"'~' in a HebrewRun shows as '{'", "~", 1488, false, true, u"{"},
        {"other bytes keep their value", "1, 2-3:", 1488, false, true, u"1, 2-3:"},
        {"Reverse mirrors brackets and reverses", "(ab]", 1488, true, true, u"[\u05D1\u05D0)"},
        // '{' is the last letter here and '~' the brace, so only '}' and '~' swap.
        {"Reverse swaps every bracket pair", "()[]{}~", 224, true, true, u"}{\u00FA[]()"},
        {"outside a HebrewRun '~' and '{' are themselves", "~{", 1488, false, false, u"~{"},
        {"outside a HebrewRun Reverse does nothing", "(ab]", 1488, true, false, u"(ab]"},
    };
    // Traced for the Reverse case at 224: reversing "()[]{}~" gives ~}{][)(. The '~' shows as '{'
    // and mirrors to '}', '}' mirrors to '{', '{' becomes the letter U+00FA, and each remaining
    // bracket swaps with its partner.
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Convert(c.text, c.base, c.reverse, c.hebrewRun), c.expected);
    }
}

constexpr ConversionMode kLatin{kBaseLatin, false};

TEST_F(DisplayTextTest, WithoutARecordTheStringIsTheCallers) {
    // 'b' is one past 'a', so at base 224 it becomes 225, U+00E1. The string belongs to the
    // caller, and Owned frees it.
    Owned<char16_t> own(ToDisplayText(Bytes("b"), nullptr, 1, ConversionMode{224, false}));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::u16string(own.get()), u"\u00E1");
    EXPECT_EQ(gConversion.buffer, nullptr) << "the program-wide buffer is not touched";
}

TEST_F(DisplayTextTest, ConvertedCountStopsAtTheTextsEnd) {
    // Starts at 99 so that each check sees a value the call wrote. It counts the bytes taken,
    // stopping at the count or at the first 0 byte, whichever comes first.
    uint32_t converted = 99;
    ASSERT_NE(ToDisplayText(Bytes("ab"), &gConversion, 2, kLatin, &converted), nullptr);
    EXPECT_EQ(converted, 2u);
    ASSERT_NE(ToDisplayText(Bytes("ab\0cd"), &gConversion, 2, kLatin, &converted), nullptr);
    EXPECT_EQ(converted, 2u);
    ASSERT_NE(ToDisplayText(Bytes("a\0cd"), &gConversion, 3, kLatin, &converted), nullptr);
    EXPECT_EQ(converted, 1u);
}

TEST_F(DisplayTextTest, BaseWrapsModulo65536) {
    // 65535 plus 1 for 'b' is 65536, which wraps to 0; 'c' gives 2 past, which wraps to 1.
    const char16_t* out = ToDisplayText(Bytes("bc"), &gConversion, 2, ConversionMode{65535, false});
    EXPECT_EQ(out[0], 0x0000);
    EXPECT_EQ(out[1], 0x0001);
}

TEST_F(DisplayTextTest, BufferGrowsOnlyForLongerPieces) {
    const char* ten = "0123456789";
    const char16_t* first = ToDisplayText(Bytes(ten), &gConversion, 10, kLatin);
    ASSERT_NE(first, nullptr);
    // The buffer grows to exactly the piece's length, with nothing to spare.
    EXPECT_EQ(gConversion.capacity, 10u);

    // Capacity 10 serves 10 and fewer without allocating.
    AllocFailAlways();
    EXPECT_EQ(ToDisplayText(Bytes(ten), &gConversion, 10, kLatin), first);
    EXPECT_EQ(ToDisplayText(Bytes(ten), &gConversion, 3, kLatin), first);
    // The 3-character conversion reuses the start of the same buffer and ends it with a 0, so the
    // earlier "0123456789" now reads "012".
    EXPECT_EQ(std::u16string(first), u"012");

    // 11 needs a new buffer: with no memory the record is left without one.
    EXPECT_EQ(ToDisplayText(Bytes("0123456789A"), &gConversion, 11, kLatin), nullptr);
    EXPECT_EQ(gConversion.buffer, nullptr);
    EXPECT_EQ(gConversion.capacity, 0u);
    // From here allocation succeeds again, as the conversion below shows.
    AllocFailAfter(-1);

    const char16_t* grown = ToDisplayText(Bytes("0123456789A"), &gConversion, 11, kLatin);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(gConversion.capacity, 11u);
    EXPECT_EQ(std::u16string(grown), u"0123456789A");
}

TEST_F(DisplayTextTest, ZeroCountAndEarlyZeroByte) {
    constexpr ConversionMode reversed{1488, true};
    // A count of 0 still yields a string, ended by a 0 in its first unit.
    const char16_t* empty = ToDisplayText(Bytes("abc"), &gConversion, 0, reversed);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    // A count past the text's 0 byte stops at it; only what was converted is reversed.
    const char16_t* cut = ToDisplayText(Bytes("ab"), &gConversion, 5, reversed);
    EXPECT_EQ(std::u16string(cut), u"\u05D1\u05D0");
}

TEST_F(DisplayTextTest, MirrorReverse) {
    std::u16string s = u"a(b)c[d]e{f}g<h>";
    // Returns 0 when done and 1 when its temporary buffer cannot be had. '<' and '>' change places
    // with the reversal but are not mirrored.
    EXPECT_EQ(MirrorReverse(s.data(), static_cast<uint32_t>(s.size())), 0);
    EXPECT_EQ(s, u">h<g{f}e[d]c(b)a") << "only ()[]{} are mirrored";

    std::u16string partial = u"(ab)xyz";
    // "(ab" reversed is "ba(", and mirroring turns the '(' into ')', giving "ba)" ahead of the
    // untouched ")xyz".
    MirrorReverse(partial.data(), 3);
    EXPECT_EQ(partial, u"ba))xyz") << "only the first n characters move";

    std::u16string kept = u"(ab";
    AllocFailAfter(0);
    EXPECT_EQ(MirrorReverse(kept.data(), 3), 1);
    EXPECT_EQ(kept, u"(ab") << "without its temporary buffer the string stays as it was";
}

// A reversed conversion that cannot get MirrorReverse's buffer is not done:
// handing out the unreversed text would show or copy it backwards.
TEST_F(DisplayTextTest, ReverseWithoutMemoryIsNoConversion) {
    constexpr ConversionMode reversed{1488, true};
    // Sizes the record's buffer for 3, so the 2-character call below needs no new buffer and the
    // failing allocation is MirrorReverse's own.
    ASSERT_NE(ToDisplayText(Bytes("abc"), &gConversion, 3, reversed), nullptr);  // room for 3
    AllocFailAfter(0);  // the temporary buffer of MirrorReverse
    EXPECT_EQ(ToDisplayText(Bytes("ab"), &gConversion, 2, reversed), nullptr);
    AllocFailAfter(0);
    EXPECT_EQ(ToDisplayText(Bytes("ab"), nullptr, 2, reversed), nullptr) << "and nothing leaks";
}

}  // namespace
}  // namespace tav::test
