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
// Paragraph openings: English left to right, Hebrew right to left.
const std::string kLtr = R"(\pard\ltrpar\ql\ltrch\lang1033 )";
const std::string kRtl = R"(\pard\rtlpar\qr\rtlch\lang1037 )";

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
    EXPECT_EQ(Document("", u""), kHeader + kLtr + kBreak + kClosing);
}

TEST_F(RtfTest, WhatEachCharacterBecomes) {
    struct Case {
        const char* why;
        std::u16string text;
        bool hebrew;       // the first paragraph holds Hebrew
        std::string body;  // without the first opening and the final paragraph break
    };
    const Case cases[] = {
        {"a Hebrew letter is an escape of six bytes", u"\u05D0", true, R"(\u1488)"},
        {"a presentation form is its decomposition", u"\uFB2C", true, R"(\u1513\u1468\u1473)"},
        {"a form of two parts", u"\uFB4B", true, R"(\u1493\u1465)"},
        {"forms outside the table stay whole", u"\uFB1D\uFB2E\uFB2F\uFB4C\uFB4F", true,
         R"(\u64285\u64302\u64303\u64332\u64335)"},
        {"a TAB", u"\t", false, R"(\u9)"},
        {"DEL and the top of the range, unsigned", u"\u007F\uFFFF", false, R"(\u127\u65535)"},
        {"printable ASCII stays itself", u"Psalm 23:1 (a) [b] ~", false, "Psalm 23:1 (a) [b] ~"},
        {"RTF's own characters are escaped", u"\\{x}", false, R"(\\\{x\})"},
        {"three spaces after an escape are four: the escape takes one", u"\u05D0   \u05D1", true,
         "\\u1488    \\u1489"},
        {"spaces after ASCII are as many as they were", u"a   b", false, "a   b"},
        {"a digit after an escape is kept apart from its number",
         u"\u05D0"
         u"5",
         true, R"(\u1488 5)"},
        {"a digit after ASCII needs nothing", u"a5", false, "a5"},
        {"a paragraph gap is one line break", u"a\r\n\r\nb", false, "a" + kBreak + kLtr + "b"},
        {"line ends in any mix are one line break", u"a\n\r\r\nb\r", false,
         "a" + kBreak + kLtr + "b" + kBreak},
        {"an escape before a line break needs no space", u"\u05D0\r\n", true, R"(\u1488)" + kBreak},
        {"each paragraph by what it holds", u"a\n\u05D0\nb", false,
         "a" + kBreak + kRtl + R"(\u1488)" + kBreak + kLtr + "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Body(c.text), (c.hebrew ? kRtl : kLtr) + c.body + kBreak);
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
    ASSERT_EQ(first, kHeader + kRtl + "\\u1488" + kBreak + kClosing);
    const std::string second = kRtl + "\\u1489" + kBreak;
    struct Case {
        const char* why;
        std::string old;
        std::string merged;
    };
    const Case cases[] = {
        {"onto an earlier copy: its closing goes, the separator comes", first,
         kHeader + kRtl + "\\u1488" + kBreak + kSeparator + second + kClosing},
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

// Paragraphs of a lesson are set as its records are: Hebrew runs right to
// left in Hebrew, everything else left to right in English, each aligned as
// the record is; lines without an attribute of their own by what they hold.
TEST_F(RtfTest, ParagraphsFollowTheirRecords) {
    const uint8_t attributes[] = {0x30, 0x30, 0x10, 0x47, 0x01, 0x41, 0x21};
    const std::u16string text = u"\u05D0\n\n\u05D1\n--\nab\ncd\nef\n\u05D2\n";
    size_t length = 0;
    Owned<char> body(MakeRtfBodyOf(RtfText{text.c_str(), attributes, 7}, &length));
    ASSERT_NE(body, nullptr);
    EXPECT_LE(length, CountRtfBody(text.c_str()));
    EXPECT_EQ(std::string(body.get(), length),
              kRtl + "\\u1488" + kBreak +                                      // right
                  R"(\pard\rtlpar\ql\rtlch\lang1037 )" + "\\u1489" + kBreak +  // left
                  R"(\pard\ltrpar\qc\ltrch\lang1033 )" + "--" + kBreak +       // a centred rule
                  kLtr + "ab" + kBreak +                                       //
                  R"(\pard\ltrpar\qc\ltrch\lang1033 )" + "cd" + kBreak +       // centred
                  R"(\pard\ltrpar\qr\ltrch\lang1033 )" + "ef" + kBreak +       // right
                  kRtl + "\\u1490" + kBreak + kBreak);  // past the attributes: by its letters
}

TEST_F(RtfTest, TheHeaderNamesTheFaceTheReaderDrawsWith) {
    const std::string start = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fcharset177\cpg1255 )";
    const std::string end = kHeader.substr(start.size() + 5);  // after "David"
    struct Case {
        const char16_t* face;
        std::string written;
    };
    const Case cases[] = {
        {nullptr, "David"},
        {u"", "David"},
        {u"DejaVu Sans", "DejaVu Sans"},
        {u"A;B{C}\\D\tE", "ABCDE"},  // what would end the entry or read as syntax goes
        {u"\u05D3\u05D5\u05D3 CLM", R"(\u1491 \u1493 \u1491  CLM)"},
    };
    for (const Case& c : cases) {
        const size_t length = WriteRtfHeader(c.face, nullptr);
        std::string header(length, '?');
        EXPECT_EQ(WriteRtfHeader(c.face, header.data()), length);
        EXPECT_EQ(header, start + c.written + end);
    }
    RtfRequest request{nullptr, 0, nullptr, RtfText{u"a", nullptr, 0}, u"Noto Sans Hebrew"};
    size_t length = 0;
    Owned<char> document(MakeRtfCopy(request, &length));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(std::string(document.get(), length),
              start + "Noto Sans Hebrew" + end + kLtr + "a" + kBreak + kClosing);
}

// Another program's text leads a new document as its first paragraphs;
// where there is Rich Text to merge onto, the text is not used.
TEST_F(RtfTest, EarlierTextLeadsANewDocument) {
    struct Case {
        const char* why;
        std::string old;
        const char16_t* earlier;
        std::string made;
    };
    const Case cases[] = {
        {"notes without a line end", "", u"My notes: ",
         kHeader + kLtr + "My notes: " + kBreak + kRtl + "\\u1489" + kBreak + kClosing},
        {"Hebrew notes are right to left", "", u"\u05D0\r\nx",
         kHeader + kRtl + "\\u1488" + kBreak + kLtr + "x" + kBreak + kRtl + "\\u1489" + kBreak +
             kClosing},
        {"Rich Text wins over text", "{\\rtf1 x}", u"ignored",
         "{\\rtf1 x" + kSeparator + kRtl + "\\u1489" + kBreak + kClosing},
        {"empty text is none", "", u"", kHeader + kRtl + "\\u1489" + kBreak + kClosing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RtfRequest request{c.old.data(), c.old.size(), c.earlier, RtfText{u"\u05D1", nullptr, 0},
                           nullptr};
        size_t length = 0;
        Owned<char> document(MakeRtfCopy(request, &length));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(std::string(document.get(), length), c.made);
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
