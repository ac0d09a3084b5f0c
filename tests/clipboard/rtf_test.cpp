// The Rich Text made of a copied lesson: the pieces byte for byte, what each
// kind of character becomes in the body, the size count, the presentation
// forms and the merge of an Append.

#include <string>
#include <vector>

#include "clipboard/rtf.h"
#include "fakes/core_fixture.h"
#include "platform/alloc.h"

namespace tav::test {
namespace {

// The pieces as a word processor reads them, written out here on their own
// so that a change to the program's copies shows.
const std::string kHeader =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\fcharset177\cpg1255 David;}})"
    R"({\colortbl\red0\green0\blue0;\red255\green255\blue255;\red255\green0\blue0;})"
    R"(\rtldoc\pard\rtlpar\qr\lang1033\f0\fs20\uc0)"
    "\r\n";
const std::string kSeparator = R"(\qc\cf2\fs72\b*  *  *  *  *\b0\par\par\qr\fs20\cf0)"
                               "\r\n";
const std::string kBreak = "\\par\\par\r\n";
const std::string kClosing = "}\r\n";

using RtfTest = CoreTest;

std::string Body(const std::u16string& text) {
    size_t length = 0;
    Owned<char> body(MakeRtfBody(text.c_str(), &length));
    EXPECT_NE(body, nullptr);
    if (body == nullptr)
        return "";
    EXPECT_LE(length, CountRtfBody(text.c_str())) << "written beyond the count";
    return std::string(body.get(), length);
}

std::string Document(const std::string& old, const std::u16string& text) {
    size_t length = 0;
    Owned<char> document(MakeRtfDocument(old.data(), old.size(), text.c_str(), &length));
    EXPECT_NE(document, nullptr);
    return document == nullptr ? "" : std::string(document.get(), length);
}

TEST_F(RtfTest, ThePiecesByteForByte) {
    EXPECT_EQ(kHeader.size(), 180u);
    EXPECT_EQ(kSeparator.size(), 52u);
    EXPECT_EQ(kBreak.size(), 10u);
    EXPECT_EQ(kClosing.size(), 3u);
    EXPECT_EQ(std::string(kRtfHeader), kHeader);
    EXPECT_EQ(std::string(kRtfSeparator), kSeparator);
    EXPECT_EQ(std::string(kRtfLineBreak), kBreak);
    EXPECT_EQ(std::string(kRtfClosing), kClosing);
    // An empty text is one paragraph break in a document of its own.
    EXPECT_EQ(Document("", u""), kHeader + kBreak + kClosing);
}

TEST_F(RtfTest, WhatEachCharacterBecomes) {
    struct Case {
        const char* why;
        std::u16string text;
        std::string body;  // without the final paragraph break
    };
    const Case cases[] = {
        {"a Hebrew letter is an escape of six bytes", u"\u05D0", R"(\u1488)"},
        {"a presentation form is its decomposition", u"\uFB2C", R"(\u1513\u1468\u1473)"},
        {"a form of two parts", u"\uFB4B", R"(\u1493\u1465)"},
        {"forms outside the table stay whole", u"\uFB1D\uFB2E\uFB2F\uFB4C\uFB4F",
         R"(\u64285\u64302\u64303\u64332\u64335)"},
        {"a TAB", u"\t", R"(\u9)"},
        {"DEL and the top of the range, unsigned", u"\u007F\uFFFF", R"(\u127\u65535)"},
        {"printable ASCII stays itself", u"Psalm 23:1 (a) [b] ~", "Psalm 23:1 (a) [b] ~"},
        {"RTF's own characters are escaped", u"\\{x}", R"(\\\{x\})"},
        {"three spaces after an escape are four: the escape takes one", u"\u05D0   \u05D1",
         "\\u1488    \\u1489"},
        {"spaces after ASCII are as many as they were", u"a   b", "a   b"},
        {"a digit after an escape is kept apart from its number",
         u"\u05D0"
         u"5",
         R"(\u1488 5)"},
        {"a digit after ASCII needs nothing", u"a5", "a5"},
        {"a paragraph gap is one line break", u"a\r\n\r\nb", "a" + kBreak + "b"},
        {"line ends in any mix are one line break", u"a\n\r\r\nb\r", "a" + kBreak + "b" + kBreak},
        {"an escape before a line break needs no space", u"\u05D0\r\n", R"(\u1488)" + kBreak},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Body(c.text), c.body + kBreak);
    }
}

// The count is what the buffer is allocated from and the writer never
// checks it: texts made of the most expensive unit of every kind.
TEST_F(RtfTest, TheCountIsNeverBelowWhatIsWritten) {
    auto repeat = [](const std::u16string& unit, int n) {
        std::u16string s;
        for (int i = 0; i < n; ++i)
            s += unit;
        return s;
    };
    const std::u16string texts[] = {
        u"",
        repeat(u"\uFFFF", 50),
        repeat(u"\u03E7", 50),  // 999: the longest escape below 1000
        repeat(u"\u05D0"
               u"7",
               50),
        repeat(u"\u05D0 ", 50),
        repeat(u"\uFB2C", 50),
        repeat(u"\r", 1) + repeat(u"a\n", 50),
        repeat(u"\\{}", 50),
        repeat(u" ", 200),
    };
    for (const std::u16string& text : texts) {
        size_t length = 0;
        Owned<char> body(MakeRtfBody(text.c_str(), &length));
        ASSERT_NE(body, nullptr);
        EXPECT_LE(length, CountRtfBody(text.c_str())) << text.size();
        EXPECT_EQ(body.get()[length], '\0');
    }
}

TEST_F(RtfTest, PresentationFormsAreTheListedOnes) {
    // U+FB2A..U+FB4B without U+FB2E, U+FB2F, U+FB37, U+FB3D, U+FB3F, U+FB42
    // and U+FB45.
    std::vector<char16_t> listed;
    for (char16_t c = 0xFB2A; c <= 0xFB4B; ++c) {
        if (c != 0xFB2E && c != 0xFB2F && c != 0xFB37 && c != 0xFB3D && c != 0xFB3F &&
            c != 0xFB42 && c != 0xFB45)
            listed.push_back(c);
    }
    ASSERT_EQ(listed.size(), 27u);
    std::vector<char16_t> found;
    for (uint32_t c = 1; c <= 0xFFFF; ++c) {
        if (const PresentationForm* form = FindPresentationForm(static_cast<char16_t>(c))) {
            found.push_back(form->key);
            // A Hebrew letter, then one or two points.
            EXPECT_GE(form->replacement[0], 0x05D0);
            EXPECT_LE(form->replacement[0], 0x05EA);
            EXPECT_GE(form->replacement[1], 0x05B0);
            EXPECT_LE(form->replacement[1], 0x05C2);
        }
    }
    EXPECT_EQ(found, listed);
    EXPECT_EQ(kPresentationForms[27].key, 0) << "the table ends with key 0";
}

TEST_F(RtfTest, AppendMergesIntoOneDocument) {
    const std::string first = Document("", u"\u05D0");
    ASSERT_EQ(first, kHeader + "\\u1488" + kBreak + kClosing);
    const std::string second = "\\u1489" + kBreak;
    struct Case {
        const char* why;
        std::string old;
        std::string merged;
    };
    const Case cases[] = {
        {"onto an earlier copy: its closing goes, the separator comes", first,
         kHeader + "\\u1488" + kBreak + kSeparator + second + kClosing},
        {"trailing white space of every kind goes with one brace", "{\\rtf1 x}} \t\r\n\n",
         "{\\rtf1 x}" + kSeparator + second + kClosing},
        {"what follows the last brace stays", "{\\rtf1 x}y",
         "{\\rtf1 x}y" + kSeparator + second + kClosing},
        {"old bytes of only white space are no document", " \r\n", kHeader + second + kClosing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Document(c.old, u"\u05D1"), c.merged);
    }
}

TEST_F(RtfTest, NoMemoryGivesNothing) {
    size_t length = 99;
    AllocFailAfter(0);
    EXPECT_EQ(MakeRtfBody(u"abc", &length), nullptr);
    AllocFailAfter(0);
    EXPECT_EQ(MakeRtfDocument("{}", 2, u"abc", &length), nullptr);
    EXPECT_EQ(length, 99u) << "no length for nothing";
}

}  // namespace
}  // namespace tav::test
