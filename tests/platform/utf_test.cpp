// UTF-8 and UTF-16 conversion against reference models written here from the
// encodings' bit layouts: every Unicode scalar value, hand-picked malformed
// input, and random bytes and code units.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/utf.h"

namespace tav::test {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}
bool IsHigh(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// --- Reference models -------------------------------------------------------

char Byte(uint32_t bits) {
    return static_cast<char>(static_cast<uint8_t>(bits));
}

// 0xxxxxxx | 110xxxxx 10xxxxxx | 1110xxxx 10xxxxxx 10xxxxxx |
// 11110xxx 10xxxxxx 10xxxxxx 10xxxxxx, in the fewest bytes that hold the value.
void AppendModelUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back(Byte(cp));
    } else if (cp < 0x800) {
        out->push_back(Byte(0b1100'0000 | (cp >> 6)));
        out->push_back(Byte(0b1000'0000 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(Byte(0b1110'0000 | (cp >> 12)));
        out->push_back(Byte(0b1000'0000 | ((cp >> 6) & 0x3F)));
        out->push_back(Byte(0b1000'0000 | (cp & 0x3F)));
    } else {
        out->push_back(Byte(0b1111'0000 | (cp >> 18)));
        out->push_back(Byte(0b1000'0000 | ((cp >> 12) & 0x3F)));
        out->push_back(Byte(0b1000'0000 | ((cp >> 6) & 0x3F)));
        out->push_back(Byte(0b1000'0000 | (cp & 0x3F)));
    }
}

// One unit below U+10000; above it, the 20 bits of cp - 0x10000 split ten and
// ten over a high and a low surrogate.
void AppendModelUtf16(std::u16string* out, char32_t cp) {
    if (cp < 0x10000) {
        out->push_back(static_cast<char16_t>(cp));
    } else {
        const char32_t v = cp - 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

std::string ModelUtf8(char32_t cp) {
    std::string s;
    AppendModelUtf8(&s, cp);
    return s;
}

struct Step {
    bool ok;
    char32_t cp;  // meaningful when ok
    size_t end;   // where the next step starts
};

// One step of the decoder's policy, byte by byte. The lead byte's leading
// 1 bits give the sequence's length (none: ASCII; one, or more than four: not
// a lead byte). The sequence is good when all its continuation bytes are
// there, its value is a scalar value, and encoding that value gives back the
// very same bytes (which is what rules out the overlong forms). A bad
// sequence covers its lead byte and the continuation bytes that follow it,
// up to its length; the first byte that cannot continue it starts the next.
Step ModelDecodeStep(const std::string& s, size_t at) {
    const auto lead = static_cast<uint8_t>(s[at]);
    const int ones = std::countl_one(lead);
    if (ones == 0)
        return {true, lead, at + 1};
    if (ones == 1 || ones > 4)
        return {false, 0, at + 1};
    const size_t end = at + static_cast<size_t>(ones);
    char32_t value = lead & (0xFFu >> (ones + 1));
    for (size_t i = at + 1; i < end; ++i) {
        if (i >= s.size() || static_cast<uint8_t>(s[i]) >> 6 != 0b10)
            return {false, 0, i};
        value = (value << 6) | (static_cast<uint8_t>(s[i]) & 0x3F);
    }
    if (value > kMaxCodePoint || IsSurrogate(value) || ModelUtf8(value) != s.substr(at, end - at))
        return {false, 0, end};
    return {true, value, end};
}

std::u16string ModelUtf8ToUtf16(const std::string& s) {
    std::u16string out;
    for (size_t at = 0; at < s.size();) {
        const Step step = ModelDecodeStep(s, at);
        AppendModelUtf16(&out, step.ok ? step.cp : kReplacement);
        at = step.end;
    }
    return out;
}

// A high surrogate followed by a low one is a pair; any other surrogate
// stands alone and becomes U+FFFD, and the unit after a lone high surrogate
// is read for itself.
std::string ModelUtf16ToUtf8(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (IsHigh(cp) && i + 1 < units.size() && IsLow(units[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (IsSurrogate(cp)) {
            cp = kReplacement;
        }
        AppendModelUtf8(&out, cp);
    }
    return out;
}

// --- Readable failures ------------------------------------------------------

std::string Hex(const std::string& s) {
    std::string out;
    char buf[8];
    for (char c : s) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<uint8_t>(c));
        out += out.empty() ? "" : " ";
        out += buf;
    }
    return "[" + out + "]";
}

std::string Hex(const std::u16string& s) {
    std::string out;
    char buf[8];
    for (char16_t u : s) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(u));
        out += out.empty() ? "" : " ";
        out += buf;
    }
    return "[" + out + "]";
}

std::string CodePointName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

std::string DecodeResult(bool ok, char32_t cp, size_t end) {
    return (ok ? "true, " + CodePointName(cp) : std::string("false")) + ", ending at " +
           std::to_string(end);
}

// A sweep over a million inputs shows its first few disagreements in full
// and only counts the rest, so that a broken converter stays readable.
class Disagreements {
  public:
    // Counts one more; true while they are few enough to show.
    bool Show() { return ++count_ <= 10; }
    size_t count() const { return count_; }

  private:
    size_t count_ = 0;
};

// --- Every scalar value -----------------------------------------------------

// Where two texts first differ, with a few units either side.
template <typename Text>
std::string FirstDifference(const Text& got, const Text& want) {
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    const size_t from = i < 3 ? 0 : i - 3;
    return "first difference at " + std::to_string(i) + ": got " + Hex(got.substr(from, 8)) +
           ", want " + Hex(want.substr(from, 8)) + " (from " + std::to_string(from) + ")";
}

TEST(Utf, EveryScalarValueConvertsAsTheModelSays) {
    // Texts of 64 code points each, aligned, so that from U+0080 on all the
    // code points of a text share the length of their encoding and every byte
    // of it but the last (and the surrogates fill whole blocks).
    constexpr char32_t kBlock = 64;
    Disagreements bad;
    // Reused from block to block: allocation would be most of the time this
    // takes under AddressSanitizer.
    std::string utf8;
    std::u16string utf16;
    std::string part;
    for (char32_t first = 0; first <= kMaxCodePoint; first += kBlock) {
        if (IsSurrogate(first))
            continue;
        const auto range = [first] {
            return CodePointName(first) + ".." + CodePointName(first + kBlock - 1);
        };
        utf8.clear();
        utf16.clear();
        for (char32_t cp = first; cp < first + kBlock; ++cp) {
            AppendModelUtf8(&utf8, cp);
            AppendModelUtf16(&utf16, cp);
        }
        const size_t length = utf8.size() / kBlock;

        // Step by step through the text; its last code point ends at the end
        // of the text.
        for (size_t k = 0; k < kBlock; ++k) {
            size_t at = k * length;
            char32_t got = 0;
            const bool ok = DecodeUtf8(utf8, &at, &got);
            if ((!ok || got != first + k || at != (k + 1) * length) && bad.Show()) {
                ADD_FAILURE() << CodePointName(first + k) << " at byte " << k * length << " of "
                              << range() << ": DecodeUtf8 gave " << DecodeResult(ok, got, at);
            }
        }

        // Cut short by the end of the text, a sequence is one failure that
        // ends at the end of the text. A cut drops the last byte, so the
        // block's first code point gives every cut sequence of the block.
        for (size_t cut = 1; cut < length; ++cut) {
            part.assign(utf8, 0, cut);
            size_t at = 0;
            char32_t got = 0;
            const bool ok = DecodeUtf8(part, &at, &got);
            if ((ok || at != cut) && bad.Show()) {
                ADD_FAILURE() << Hex(part) << ", " << CodePointName(first)
                              << " cut short: DecodeUtf8 gave " << DecodeResult(ok, got, at);
            }
            const std::u16string wide = Utf8ToUtf16(part);
            if (wide != u"\uFFFD" && bad.Show()) {
                ADD_FAILURE() << Hex(part) << ", " << CodePointName(first)
                              << " cut short: Utf8ToUtf16 gave " << Hex(wide);
            }
        }

        const std::u16string wide = Utf8ToUtf16(utf8);
        if (wide != utf16 && bad.Show())
            ADD_FAILURE() << range() << ": Utf8ToUtf16, " << FirstDifference(wide, utf16);
        const std::string narrow = Utf16ToUtf8(utf16.data(), utf16.size());
        if (narrow != utf8 && bad.Show()) {
            ADD_FAILURE() << range() << ": Utf16ToUtf8 with a length, "
                          << FirstDifference(narrow, utf8);
        }
        // Without a length, U+0000 would end the text.
        const size_t skip = first == 0 ? 1 : 0;
        const std::string toZero = Utf16ToUtf8(utf16.c_str() + skip);
        if (toZero != utf8.substr(skip) && bad.Show()) {
            ADD_FAILURE() << range() << ": Utf16ToUtf8 up to the 0 unit, "
                          << FirstDifference(toZero, utf8.substr(skip));
        }
    }
    EXPECT_EQ(bad.count(), 0u) << "checks that disagree with the model";
}

// --- Hand-picked malformed input --------------------------------------------

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
    size_t firstEnd;  // where DecodeUtf8's first step ends
};

TEST(Utf, MalformedUtf8BecomesOneReplacementPerBadSequence) {
    const Utf8Case cases[] = {
        {"a stray continuation byte", "\x80", u"\uFFFD", 1},
        {"stray continuation bytes each count", std::string("a\x80\xBF") + "b", u"a\uFFFD\uFFFDb",
         1},
        {"0xC0 0x80, an overlong U+0000", "\xC0\x80", u"\uFFFD", 2},
        {"0xC1 0xBF, an overlong U+007F", "\xC1\xBF", u"\uFFFD", 2},
        {"a 3-byte overlong U+0000", "\xE0\x80\x80", u"\uFFFD", 3},
        {"a 3-byte overlong U+07FF", "\xE0\x9F\xBF", u"\uFFFD", 3},
        {"a 4-byte overlong U+FFFF", "\xF0\x8F\xBF\xBF", u"\uFFFD", 4},
        {"U+D800 encoded", "\xED\xA0\x80", u"\uFFFD", 3},
        {"U+DFFF encoded", "\xED\xBF\xBF", u"\uFFFD", 3},
        {"a surrogate pair encoded half by half", "\xED\xA0\xBD\xED\xB2\xA9", u"\uFFFD\uFFFD", 3},
        {"U+110000", "\xF4\x90\x80\x80", u"\uFFFD", 4},
        {"the largest value a 4-byte form holds", "\xF7\xBF\xBF\xBF", u"\uFFFD", 4},
        {"a 5-byte form: its lead, then four stray continuation bytes", "\xF8\x88\x80\x80\x80",
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 1},
        {"0xFE and 0xFF", "\xFE\xFF", u"\uFFFD\uFFFD", 1},
        {"a 2-byte sequence cut off by the end", "a\xD7", u"a\uFFFD", 1},
        {"a 3-byte sequence cut off by the end", "\xE2\x82", u"\uFFFD", 2},
        {"a 4-byte sequence cut off by the end", "\xF0\x9F\x98", u"\uFFFD", 3},
        {"a cut sequence leaves the ASCII byte that cut it", std::string("\xF0\x9F") + "AB",
         u"\uFFFDAB", 2},
        {"a cut sequence leaves the lead byte that cut it", "\xE2\xD7\x90", u"\uFFFD\u05D0", 1},
        {"an overlong lead cut by ASCII loses only itself", std::string("\xC0") + "A", u"\uFFFDA",
         1},
        {"Hebrew around a bad byte survives", "\xD7\xA9\xFF\xD7\x9C", u"\u05E9\uFFFD\u05DC", 2},
        {"a 0 byte inside the text is U+0000", std::string("a\0b", 3), std::u16string(u"a\0b", 3),
         1},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + Hex(c.bytes));
        EXPECT_EQ(Hex(Utf8ToUtf16(c.bytes)), Hex(c.expected));
        size_t at = 0;
        char32_t cp = 0;
        DecodeUtf8(c.bytes, &at, &cp);
        EXPECT_EQ(at, c.firstEnd) << "the first step's end";
        // The random test below trusts the model; it reads these the same way.
        EXPECT_EQ(Hex(ModelUtf8ToUtf16(c.bytes)), Hex(c.expected)) << "the model";
    }
}

TEST(Utf, DecodeUtf8AtTheEndReadsNothing) {
    for (const std::string& text : {std::string(), std::string("ab"), std::string(20, 'x')}) {
        SCOPED_TRACE(Hex(text));
        size_t at = text.size();
        char32_t cp = 0;
        EXPECT_FALSE(DecodeUtf8(text, &at, &cp));
        EXPECT_EQ(at, text.size());
    }
}

struct Utf16Case {
    const char* name;
    std::u16string units;  // what is in memory
    size_t length;         // what the caller passes
    std::string expected;
};

TEST(Utf, LoneSurrogatesInUtf16BecomeReplacements) {
    const size_t kToZero = std::string::npos;
    const Utf16Case cases[] = {
        {"a high surrogate at the end", u"a\xD800", 2, "a\xEF\xBF\xBD"},
        {"a high surrogate before the 0 unit", u"a\xD800", kToZero, "a\xEF\xBF\xBD"},
        {"a high surrogate leaves the unit after it", std::u16string(u"\xD800") + u"A", 2,
         std::string("\xEF\xBF\xBD") + "A"},
        {"a low surrogate alone", u"\xDC00", 1, "\xEF\xBF\xBD"},
        {"a pair the wrong way round", u"\xDC00\xD800", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a high surrogate, then a pair", u"\xD800\xD800\xDC00", 3, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {"the last pair", u"\xDBFF\xDFFF", 2, "\xF4\x8F\xBF\xBF"},
        {"the length ends between the halves of a pair", u"\xD83D\xDE00", 1, "\xEF\xBF\xBD"},
        {"0 units within the length are text", std::u16string(u"a\0b", 3), 3,
         std::string("a\0b", 3)},
        {"without a length the 0 unit ends the text", std::u16string(u"a\0b", 3), kToZero, "a"},
    };
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + Hex(c.units));
        EXPECT_EQ(Hex(Utf16ToUtf8(c.units.c_str(), c.length)), Hex(c.expected));
    }
    EXPECT_EQ(Utf16ToUtf8(nullptr), "");
    EXPECT_EQ(Utf16ToUtf8(nullptr, 4), "");
}

// --- Random input -----------------------------------------------------------

char32_t RandomScalar(std::mt19937& rng) {
    // Each length of encoding equally often, so that long forms are common.
    static constexpr char32_t kFirst[] = {0, 0x80, 0x800, 0x10000};
    static constexpr char32_t kLast[] = {0x7F, 0x7FF, 0xFFFF, kMaxCodePoint};
    const size_t k = rng() % 4;
    char32_t cp = 0;
    do {
        cp = kFirst[k] + static_cast<char32_t>(rng() % (kLast[k] - kFirst[k] + 1));
    } while (IsSurrogate(cp));
    return cp;
}

// Text made of the pieces that matter to a decoder: any byte, continuation
// bytes, good sequences, good sequences cut short, and a lead byte with a
// full set of random continuation bytes (which lands on overlong forms,
// surrogates and values above U+10FFFF often enough).
std::string RandomUtf8(std::mt19937& rng, size_t pieces) {
    std::string s;
    for (size_t p = 0; p < pieces; ++p) {
        switch (rng() % 5) {
            case 0:
                s += Byte(rng());
                break;
            case 1:
                s += Byte(0x80 + rng() % 0x80);
                break;
            case 2:
                s += ModelUtf8(RandomScalar(rng));
                break;
            case 3: {
                const std::string whole = ModelUtf8(RandomScalar(rng));
                s += whole.substr(0, rng() % whole.size());
                break;
            }
            default: {
                const uint32_t lead = 0xC0 + rng() % 0x38;  // 0xC0..0xF7
                s += Byte(lead);
                for (int k = 1; k < std::countl_one(static_cast<uint8_t>(lead)); ++k)
                    s += Byte(0x80 + rng() % 0x40);
                break;
            }
        }
    }
    return s;
}

TEST(Utf, RandomUtf8AgreesWithTheModel) {
    std::mt19937 rng(5786);
    for (int round = 0; round < 20000; ++round) {
        // An exact-size copy, on the heap once it outgrows the small-string
        // buffer, so that AddressSanitizer sees a read past its end.
        const std::string built = RandomUtf8(rng, rng() % 24);
        const std::string text(built.data(), built.size());
        const auto where = [&] { return "round " + std::to_string(round) + ", " + Hex(text); };

        for (size_t at = 0; at < text.size();) {
            const Step want = ModelDecodeStep(text, at);
            size_t end = at;
            char32_t cp = 0;
            const bool ok = DecodeUtf8(text, &end, &cp);
            ASSERT_TRUE(ok == want.ok && end == want.end && (!ok || cp == want.cp))
                << where() << ", from byte " << at << ": DecodeUtf8 gave "
                << DecodeResult(ok, cp, end) << ", the model "
                << DecodeResult(want.ok, want.cp, want.end);
            at = end;
        }
        const std::u16string got = Utf8ToUtf16(text);
        const std::u16string want = ModelUtf8ToUtf16(text);
        ASSERT_TRUE(got == want) << where() << ": Utf8ToUtf16 gave " << Hex(got) << ", the model "
                                 << Hex(want);
    }
}

TEST(Utf, RandomUtf16AgreesWithTheModel) {
    std::mt19937 rng(9121);
    for (int round = 0; round < 20000; ++round) {
        std::u16string units(rng() % 16, u'\0');
        for (char16_t& u : units) {
            // Surrogates of both kinds are common, and so are 0 units.
            switch (rng() % 5) {
                case 0:
                    u = static_cast<char16_t>(0xD800 + rng() % 0x400);
                    break;
                case 1:
                    u = static_cast<char16_t>(0xDC00 + rng() % 0x400);
                    break;
                case 2:
                    u = static_cast<char16_t>(rng() % 4 == 0 ? 0 : rng() % 0x80);
                    break;
                default:
                    u = static_cast<char16_t>(rng());
                    break;
            }
        }
        const auto where = [&] { return "round " + std::to_string(round) + ", " + Hex(units); };

        // Exact-size copies, so that AddressSanitizer sees a read past the
        // length or past the 0 unit.
        auto counted = std::make_unique<char16_t[]>(units.size());
        std::copy(units.begin(), units.end(), counted.get());
        const std::string got = Utf16ToUtf8(counted.get(), units.size());
        const std::string want = ModelUtf16ToUtf8(units);
        ASSERT_TRUE(got == want) << where() << ": Utf16ToUtf8 with a length gave " << Hex(got)
                                 << ", the model " << Hex(want);

        const std::u16string toZero = units.substr(0, units.find(u'\0'));
        auto terminated = std::make_unique<char16_t[]>(toZero.size() + 1);
        std::copy(toZero.begin(), toZero.end(), terminated.get());
        const std::string gotToZero = Utf16ToUtf8(terminated.get());
        const std::string wantToZero = ModelUtf16ToUtf8(toZero);
        ASSERT_TRUE(gotToZero == wantToZero) << where() << ": Utf16ToUtf8 up to the 0 unit gave "
                                             << Hex(gotToZero) << ", the model " << Hex(wantToZero);
    }
}

}  // namespace
}  // namespace tav::test
