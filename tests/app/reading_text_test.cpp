// Where positions of a lesson lie in the plain text a screen reader reads:
// inside Hebrew runs (stored in display order, read from their end), inside
// indented English paragraphs, at records' starts, and past the last record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reading_text.h"
#include "fakes/core_fixture.h"
#include "fakes/every_allocation.h"
#include "platform/utf.h"

namespace tav::test {
namespace {

using namespace std::string_literals;

// Record 0: the subtitle "Psalm 23", with the paragraph gap.
// Record 1: a Hebrew verse read "a bc" (alef, space, bet gimel), stored "cb a".
// Record 2: a centred rule.
// Record 3: an English verse with an indent of 2, "1 The Lord".
const std::string kLesson = "\xC1\x00"s + "Psalm 23\0"s +  //
                            "\x30\x40"s + "cb a\0"s +      //
                            "\x47\x04"s + "\0"s +          //
                            "\x01\x42"s + "1 The Lord\0"s;

class ReadingTextTest : public CoreTest {
  protected:
    std::vector<uint8_t> doc;
    std::u16string text;

    void SetUp() override {
        CoreTest::SetUp();
        doc.assign(kLesson.begin(), kLesson.end());
        doc.resize(kLesson.size() + 3, 0);
        std::string utf8;
        ASSERT_EQ(LessonPlainText(doc.data(), &utf8), kOk);
        text = Utf8ToUtf16(utf8);
    }

    int32_t Offset(uint16_t record, uint16_t offset) {
        int32_t at = -1;
        EXPECT_EQ(PlainTextOffset(doc.data(), DocumentPosition{record, offset}, &at), kOk);
        return at;
    }
};

TEST_F(ReadingTextTest, PositionsLieWhereTheirTextIsRead) {
    const size_t hebrew = text.find(u"\u05D0 \u05D1\u05D2");
    const size_t english = text.find(u"1 The Lord");
    ASSERT_NE(hebrew, std::u16string::npos) << Utf16ToUtf8(text.c_str());
    ASSERT_NE(english, std::u16string::npos);
    const struct {
        uint16_t record, offset;
        size_t expected;
        const char* why;
    } cases[] = {
        {0, 0, 0, "the text's start"},
        {0, 5, 5, "inside the subtitle"},
        {1, 4, hebrew, "a Hebrew run is read from its stored end"},
        {1, 2, hebrew + 2, "after alef and the space"},
        {1, 0, hebrew + 4, "its stored start is where its reading ends"},
        {1, 9, hebrew, "an offset past the text is its stored end"},
        {3, 0, english - 2, "an English line starts before its indent"},
        {3, 2, english + 2, "its text follows the indent"},
        {9, 0, text.size(), "past the last record: the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Offset(c.record, c.offset), static_cast<int32_t>(c.expected));
    }
    EXPECT_EQ(text.substr(static_cast<size_t>(Offset(1, 2)), 2), u"\u05D1\u05D2");
    EXPECT_EQ(text.substr(static_cast<size_t>(Offset(3, 2)), 8), u"The Lord");
}

TEST_F(ReadingTextTest, RunningOutOfMemoryIsReported) {
    // The records before the position are converted on the way: it allocates.
    const int32_t allocations = ForEveryAllocationFailing([&](AllocationFailure& failure) {
        int32_t at = -1;
        failure.Arm();
        const int32_t result = PlainTextOffset(doc.data(), DocumentPosition{3, 2}, &at);
        failure.Disarm();
        if (failure.reached()) {
            EXPECT_EQ(result, kNoMemory);
            EXPECT_EQ(at, 0);
        } else {
            EXPECT_EQ(result, kOk);
            EXPECT_EQ(at, Offset(3, 2));
        }
    });
    EXPECT_GT(allocations, 0);
}

}  // namespace
}  // namespace tav::test
