// Copy and Append on the in-memory clipboard: which format each letter base
// gives, how Append joins, the Reverse flip, and the failures: a clipboard
// that cannot be opened and memory that runs out, which leave the clipboard
// as it was.

#include <map>
#include <string>
#include <vector>

#include "clipboard/copy_lesson.h"
#include "clipboard/rtf.h"
#include "fakes/core_fixture.h"
#include "fakes/fake_clipboard.h"
#include "platform/alloc.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

using namespace std::string_literals;

const std::string kHeader = kRtfHeader;
const std::string kSeparator = kRtfSeparator;
const std::string kBreak = kRtfLineBreak;
const std::string kClosing = kRtfClosing;
// Paragraph openings: a left-aligned Hebrew run, a left-aligned English line.
const std::string kRtlLeft = R"(\pard\rtlpar\ql\rtlch\lang1037 )";
const std::string kLtr = R"(\pard\ltrpar\ql\ltrch\lang1033 )";

class CopyLessonTest : public CoreTest {
  protected:
    FakeClipboard clipboard;
    uint32_t rtf = 0;  // the Rich Text format's number
    TextView view{};
    std::vector<uint8_t> document;

    void SetUp() override {
        CoreTest::SetUp();
        gPlatform.clipboard = &clipboard;
        rtf = clipboard.FormatOf(kRichTextFormatName);
        gApp.appFlags = kDefaultAppFlags;  // Reverse off
    }

    // Shows the document of `records` (its end marker and padding added).
    void Show(const std::string& records) {
        document.assign(records.begin(), records.end());
        document.resize(records.size() + 3, 0);
        view.document = document.data();
    }

    int Copy() {
        return CopyLesson(&view, gApp.font.asciiBase, ReverseOption(), gApp.mainWindow,
                          ClipboardAction::kCopy);
    }
    int Append() {
        return CopyLesson(&view, gApp.font.asciiBase, ReverseOption(), gApp.mainWindow,
                          ClipboardAction::kAppend);
    }
};

// A Hebrew run "ab" with the gap, then an English line: the Hebrew letters
// in reading order are b, a.
const std::string kLessonA = "\x90\x00"s + "ab\0"s + "\x01\x00"s + "Hi\0"s;
const std::string kBodyA = kRtlLeft + "\\u1489\\u1488" + kBreak + kLtr + "Hi" + kBreak + kBreak;
const std::u16string kTextA = u"\u05D1\u05D0\n\nHi\n";
const std::string kLessonB = "\x10\x00"s + "c\0"s;
const std::string kBodyB = kRtlLeft + "\\u1490" + kBreak + kBreak;
const std::u16string kTextB = u"\u05D2\n";

// Every program can paste: plain text with LF line ends beside the Rich
// Text, the same lesson in both.
TEST_F(CopyLessonTest, UnicodeHebrewGoesAsRichTextAndAsText) {
    clipboard.PutText(u"from another program");
    clipboard.Put(clipboard.FormatOf(u"HTML Format"), "<b>x</b>");
    Show(kLessonA);
    EXPECT_EQ(Copy(), kOk);
    EXPECT_EQ(clipboard.blocks.size(), 2u) << "Rich Text and text, nothing else";
    EXPECT_EQ(clipboard.Bytes(rtf), kHeader + kBodyA + kClosing + '\0');
    EXPECT_EQ(clipboard.Text(), kTextA);
    EXPECT_EQ(clipboard.Bytes(kCfUnicodeText).size(), (kTextA.size() + 1) * 2) << "one terminator";
    EXPECT_FALSE(clipboard.isOpen());
}

TEST_F(CopyLessonTest, TheRichTextNamesTheFaceGiven) {
    Show(kLessonB);
    ASSERT_EQ(CopyLesson(&view, gApp.font.asciiBase, ReverseOption(), gApp.mainWindow,
                         ClipboardAction::kCopy, u"Noto Serif Hebrew"),
              kOk);
    const std::string table =
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\fcharset177\cpg1255 Noto Serif Hebrew;}})";
    EXPECT_EQ(clipboard.Bytes(rtf).substr(0, table.size()), table);
}

TEST_F(CopyLessonTest, AppendKeepsBothFormatsInStep) {
    Show(kLessonA);
    ASSERT_EQ(Copy(), kOk);
    Show(kLessonB);
    EXPECT_EQ(Append(), kOk);
    EXPECT_EQ(clipboard.Bytes(rtf), kHeader + kBodyA + kSeparator + kBodyB + kClosing + '\0');
    EXPECT_EQ(clipboard.Text(), kTextA + u"*  *  *  *  *\n\n" + kTextB);
    EXPECT_EQ(clipboard.blocks.size(), 2u);
}

// What the clipboard held leads what Append makes, in both formats.
TEST_F(CopyLessonTest, AppendKeepsWhatTheClipboardHeld) {
    struct Case {
        const char* why;
        std::u16string text;   // held as Unicode text ("" none)
        std::string richText;  // held as Rich Text ("" none)
        std::string madeRtf;
        std::u16string madeText;
    };
    const Case cases[] = {
        {"notes copied from an editor", u"My notes: ", "",
         kHeader + kLtr + "My notes: " + kBreak + kBodyB + kClosing, u"My notes: \n" + kTextB},
        {"notes that end their line keep it", u"\u05D0 notes\r\n", "",
         // the escape takes a space of its own; the text's last line end and
         // the end of its body are two breaks
         kHeader + R"(\pard\rtlpar\qr\rtlch\lang1037 )" + "\\u1488  notes" + kBreak + kBreak +
             kBodyB + kClosing,
         u"\u05D0 notes\r\n" + kTextB},
        {"a word processor's copy: Rich Text and its text", u"theirs", "{\\rtf1 theirs\\par}",
         "{\\rtf1 theirs\\par" + kSeparator + kBodyB + kClosing,
         u"theirs\n*  *  *  *  *\n\n" + kTextB},
        {"Rich Text alone", u"", "{\\rtf1 theirs\\par}",
         "{\\rtf1 theirs\\par" + kSeparator + kBodyB + kClosing, kTextB},
        {"nothing held: as Copy", u"", "", kHeader + kBodyB + kClosing, kTextB},
    };
    Show(kLessonB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        clipboard.blocks.clear();
        if (!c.text.empty())
            clipboard.PutText(c.text);
        if (!c.richText.empty())
            clipboard.Put(rtf, c.richText);
        EXPECT_EQ(Append(), kOk);
        EXPECT_EQ(clipboard.Bytes(rtf), c.madeRtf + '\0');
        EXPECT_EQ(clipboard.Text(), c.madeText);
    }
}

// A selection is copied with its reference; Copy and Append take it in both
// formats as they take a lesson.
TEST_F(CopyLessonTest, ASelectionGoesWithItsReference) {
    Show("\xC1\x00"s + "Psalm 23\0"s + "\x01\x40"s + "1 The Lord\0"s + "\x01\x40"s +
         "2 He maketh\0"s);
    const DocumentRange range{{1, 2}, {2, 4}};
    CopySource source{view.document, &range, kBaseUnicode, false, nullptr, gApp.mainWindow};
    ASSERT_EQ(CopyToClipboard(source, ClipboardAction::kCopy), kOk);
    const std::u16string text = u"The Lord\n2 He\n\u2014 Psalm 23:1\u20132\n";
    EXPECT_EQ(clipboard.Text(), text);
    EXPECT_EQ(clipboard.Bytes(rtf), kHeader + kLtr + "The Lord" + kBreak + kLtr + "2 He" + kBreak +
                                        kLtr + "\\u8212  Psalm 23:1\\u8211 2" + kBreak + kBreak +
                                        kClosing + '\0');
    ASSERT_EQ(CopyToClipboard(source, ClipboardAction::kAppend), kOk);
    EXPECT_EQ(clipboard.Text(), text + u"*  *  *  *  *\n\n" + text);
    // At a single-byte base the selection goes as text with CR LF.
    source.letterBase = kBaseCodePage;
    ASSERT_EQ(CopyToClipboard(source, ClipboardAction::kCopy), kOk);
    EXPECT_EQ(clipboard.Text(), u"The Lord\r\n2 He\r\n\u2014 Psalm 23:1\u20132\r\n");
    EXPECT_EQ(clipboard.blocks.size(), 1u);
}

TEST_F(CopyLessonTest, CodePageHebrewGoesOnlyAsTextAndAppendJoinsDirectly) {
    gApp.font.asciiBase = 224;
    clipboard.Put(rtf, "{\\rtf1 old}");
    Show(kLessonA);
    EXPECT_EQ(Copy(), kOk);
    EXPECT_EQ(clipboard.blocks.size(), 1u) << "only Unicode text";
    const std::u16string a = u"\u00E0\u00E1\r\n\r\nHi\r\n";  // as stored: Reverse is off
    EXPECT_EQ(clipboard.Text(), a);
    EXPECT_EQ(clipboard.Bytes(kCfUnicodeText).size(), (a.size() + 1) * 2) << "one terminator";

    Show(kLessonB);
    EXPECT_EQ(Append(), kOk);
    EXPECT_EQ(clipboard.Text(), a + u"\u00E2\r\n");
    EXPECT_EQ(clipboard.Bytes(kCfUnicodeText).size(), (a.size() + 4) * 2);

    // Another program's text need not be terminated; an odd byte is no unit.
    clipboard.blocks.clear();
    clipboard.Put(kCfUnicodeText, "x\0y\0z"s);
    EXPECT_EQ(Append(), kOk);
    EXPECT_EQ(clipboard.Text(), u"xy\u00E2\r\n");
}

// The stored Hebrew run "(ab]" in display order, copied with each base and
// Reverse choice. For Unicode Hebrew the copy is turned the other way from
// the screen, for the code page it follows the screen; base 97 is never
// turned.
TEST_F(CopyLessonTest, ReverseFlipsForUnicodeHebrewOnly) {
    struct Case {
        int32_t base;
        bool reverse;
        std::string rtfBody;  // for base 1488, without the breaks
        std::u16string text;  // for the others, without the line end
    };
    const Case cases[] = {
        {1488, false, "[\\u1489\\u1488)", u""},
        {1488, true, "(\\u1488\\u1489]", u""},
        {224, false, "", u"(\u00E0\u00E1]"},
        {224, true, "", u"[\u00E1\u00E0)"},
        {97, false, "", u"(ab]"},
        {97, true, "", u"(ab]"},
    };
    Show("\x10\x00(ab]\0"s);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << (c.reverse ? " Reverse on" : " Reverse off"));
        gApp.font.asciiBase = c.base;
        gApp.appFlags = c.reverse ? kDefaultAppFlags | FlagReverse : kDefaultAppFlags;
        const uint32_t flags = gApp.appFlags;
        clipboard.blocks.clear();
        EXPECT_EQ(Copy(), kOk);
        EXPECT_EQ(gApp.appFlags, flags) << "the option itself is never changed";
        if (c.base == 1488) {
            EXPECT_EQ(clipboard.Bytes(rtf),
                      kHeader + kRtlLeft + c.rtfBody + kBreak + kBreak + kClosing + '\0');
        } else {
            EXPECT_EQ(clipboard.Text(), c.text + u"\r\n");
        }
    }
}

TEST_F(CopyLessonTest, AClipboardThatCannotBeOpenedChangesNothing) {
    Show(kLessonA);
    for (int32_t base : {1488, 224}) {
        SCOPED_TRACE(base);
        gApp.font.asciiBase = base;
        clipboard.blocks.clear();
        clipboard.PutText(u"kept");
        clipboard.refuseOpen = true;
        EXPECT_EQ(Copy(), kMissing);
        EXPECT_EQ(Append(), kMissing);
        EXPECT_EQ(clipboard.blocks.size(), 1u);
        EXPECT_EQ(clipboard.Text(), u"kept");
        clipboard.refuseOpen = false;
    }
    gPlatform.clipboard = nullptr;  // a platform without one
    EXPECT_EQ(Copy(), kMissing);
    gApp.font.asciiBase = 1488;
    EXPECT_EQ(Copy(), kMissing);
}

TEST_F(CopyLessonTest, NothingShownNothingCopied) {
    clipboard.PutText(u"kept");
    EXPECT_EQ(CopyLesson(nullptr, gApp.font.asciiBase, ReverseOption(), gApp.mainWindow,
                         ClipboardAction::kCopy),
              kOk);
    EXPECT_EQ(Copy(), kOk) << "a view without a document";
    EXPECT_EQ(clipboard.opens, 0);
    EXPECT_EQ(clipboard.Text(), u"kept");
}

// Every allocation of every path made to fail in turn: the command reports
// it, frees what it had, and the clipboard keeps what it held.
TEST_F(CopyLessonTest, RunningOutOfMemoryLeavesTheClipboardAsItWas) {
    Show(kLessonA);
    for (int32_t base : {1488, 224}) {
        for (bool append : {false, true}) {
            SCOPED_TRACE(testing::Message() << base << (append ? " Append" : " Copy"));
            gApp.font.asciiBase = base;
            clipboard.blocks.clear();
            clipboard.PutText(u"old text\r\n");
            clipboard.Put(rtf, kHeader + "\\u1488" + kBreak + kClosing);
            const std::map<uint32_t, FakeClipboard::Block> before = clipboard.blocks;
            int failures = 0;
            for (int n = 0; n < 50; ++n) {
                clipboard.empties = 0;
                AllocFailAfter(n);
                const int result =
                    CopyLesson(&view, gApp.font.asciiBase, ReverseOption(), gApp.mainWindow,
                               append ? ClipboardAction::kAppend : ClipboardAction::kCopy);
                AllocFailAfter(-1);
                if (result == kOk)
                    break;
                ++failures;
                EXPECT_EQ(result, kNoMemory) << "allocation " << n;
                EXPECT_EQ(clipboard.blocks, before) << "allocation " << n;
                EXPECT_EQ(clipboard.empties, 0);
                ReleaseConversionBuffer(&gConversion);
            }
            EXPECT_GE(failures, append ? 4 : 3) << "every allocation was made to fail";
            EXPECT_NE(clipboard.blocks, before) << "and then it worked";
        }
    }
}

TEST_F(CopyLessonTest, ReadingCopiesUpToTheTerminatorWithinTheBlock) {
    struct Case {
        const char* why;
        bool text;  // Unicode text, else Rich Text
        std::string block;
        std::string copy;  // "" for nothing
    };
    const Case cases[] = {
        {"text ends at its 0 unit", true, "a\0b\0\0\0c\0"s, "a\0b\0"s},
        {"or at the block's end, whole units only", true, "a\0b"s, "a\0"s},
        {"a 0 byte inside a unit does not end it", true, "\0\x05\0\0"s, "\0\x05"s},
        {"empty text is nothing", true, "\0\0"s, ""},
        {"Rich Text ends at its first 0", false, "{x}\0junk"s, "{x}"},
        {"or at the block's end", false, "{x}", "{x}"},
        {"no block is nothing", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        clipboard.blocks.clear();
        if (!c.block.empty())
            clipboard.Put(c.text ? kCfUnicodeText : rtf, c.block);
        size_t size = 99;
        int status = 99;
        Owned<uint8_t> copy(ReadClipboardData(c.text ? kCfUnicodeText : rtf, &size, &status));
        EXPECT_EQ(status, kOk);
        EXPECT_EQ(size, c.copy.size());
        EXPECT_EQ(copy == nullptr, c.copy.empty());
        if (copy != nullptr) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.get()), size), c.copy);
        }
        EXPECT_FALSE(clipboard.isOpen());
    }
    clipboard.refuseOpen = true;
    size_t size = 99;
    int status = 0;
    EXPECT_EQ(ReadClipboardData(rtf, &size, &status), nullptr);
    EXPECT_EQ(status, kMissing);
    EXPECT_EQ(size, 0u);
}

// Another program's block larger than Append adds to is not read: Append
// says so and leaves the clipboard as it was, in both formats; a block of
// exactly the limit is still appended to.
TEST_F(CopyLessonTest, AppendRefusesAnotherProgramsHugeBlock) {
    Show(kLessonB);
    const struct {
        const char* why;
        int32_t letterBase;
        bool richText;
        size_t size;
        int result;
    } cases[] = {
        {"Rich Text past the limit", 1488, true, kMaxAppendedBlock + 1, kAppendTooLarge},
        {"Unicode text past the limit", 224, false, kMaxAppendedBlock + 2, kAppendTooLarge},
        {"Unicode text at the limit", 224, false, kMaxAppendedBlock, kOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        gApp.font.asciiBase = c.letterBase;
        shell.boxes.clear();
        clipboard.blocks.clear();
        const uint32_t format = c.richText ? rtf : kCfUnicodeText;
        std::string block = c.richText ? "{\\rtf1 " : "";
        block.resize(c.size - 2, 'x');
        block += c.richText ? "}\0"s : "\0\0"s;
        clipboard.Put(format, block);
        EXPECT_EQ(Append(), c.result);
        if (c.result == kAppendTooLarge) {
            EXPECT_TRUE(clipboard.Bytes(format) == block) << "left as it was";
            EXPECT_EQ(clipboard.blocks.size(), 1u);
            ASSERT_EQ(shell.boxes.size(), 1u);
            EXPECT_EQ(shell.boxes[0].text, kAppendTooLargeText);
            EXPECT_NE(shell.boxes[0].text.find(u"16 MB"), std::u16string::npos);
        } else {
            EXPECT_TRUE(shell.boxes.empty());
            EXPECT_EQ(clipboard.Bytes(format).size(), c.size - 2 + (3 + 1) * 2)
                << "the old text without its terminator, then the lesson";
        }
        EXPECT_FALSE(clipboard.isOpen());
    }
}

}  // namespace
}  // namespace tav::test
