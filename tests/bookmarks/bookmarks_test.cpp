// The bookmark list: the stored value as it is read and written, adding and
// removing, the question before a removal, and the bookmarks page in front
// of the outline.
#include <gtest/gtest.h>

#include <vector>

#include "bookmarks/bookmark_list.h"
#include "bookmarks/bookmarks_page.h"
#include "fakes/core_fixture.h"
#include "fakes/fake_registry.h"
#include "outline/outline_fixture.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

class BookmarksTest : public CoreTest {
  protected:
    FakeRegistry registry;

    void SetUp() override {
        CoreTest::SetUp();
        // Set after the base fixture's SetUp, so that the bookmark functions read and write this
        // fake store for the rest of the test.
        gPlatform.registry = &registry;
    }

    // Writes `bytes` as the binary value "Bookmarks" under the settings key, which is the value
    // LoadBookmarks reads and SaveBookmarks writes.
    void Store(std::vector<uint8_t> bytes) {
        registry.Put(kSettingsKey, u"Bookmarks", kRegBinary, std::move(bytes));
    }
    std::vector<uint8_t> Stored() const {
        const FakeRegistry::Value* v = registry.Get(kSettingsKey, u"Bookmarks");
        // When nothing is stored, this returns the single byte 0xEE. Every expected saved value
        // here has an even length, so an absent value can never compare equal to one.
        return v != nullptr ? v->bytes : std::vector<uint8_t>{0xEE};
    }
    // The list before its 0 element.
    static std::vector<uint16_t> List() {
        const BookmarkList& b = gApp.bookmarks;
        // The list is null before any load or add and after FreeBookmarks, and then `count` is not
        // read.
        if (b.list == nullptr)
            return {};
        // `count` excludes the terminating 0 element: after two bookmarks remain, the 0 sits at
        // index 2.
        return std::vector<uint16_t>(b.list, b.list + b.count);
    }
    void Bookmark(uint16_t lesson) {
        // Sets gApp.lesson first, so that later IsBookmarked calls on gApp.lesson ask about the
        // lesson just added.
        gApp.lesson = lesson;
        AddBookmark(&gApp.bookmarks, gApp.lesson);
    }
};

TEST_F(BookmarksTest, StoredValuesAreReadWithinTheirBytes) {
    struct Case {
        const char* why;
        bool present;
        std::vector<uint8_t> stored;
        std::vector<uint16_t> list;
        std::vector<uint8_t> saved;
    } cases[] = {
        {"absent: no list, saved as two 0 bytes", false, {}, {}, {0, 0}},
        {"only the 0: an empty list", true, {0, 0}, {}, {0, 0}},
        {"no bytes at all", true, {}, {}, {0, 0}},
        {"lessons 12 and 140", true, {0x0C, 0, 0x8C, 0, 0, 0}, {12, 140}, {0x0C, 0, 0x8C, 0, 0, 0}},
        {"an odd byte after the 0",
         true,
         {0x0C, 0, 0x8C, 0, 0, 0, 7},
         {12, 140},
         {0x0C, 0, 0x8C, 0, 0, 0}},
        {"no 0 element", true, {0x0C, 0, 0x8C, 0}, {12, 140}, {0x0C, 0, 0x8C, 0, 0, 0}},
        {"no 0 and an odd size", true, {0x0C, 0, 0x8C}, {12}, {0x0C, 0, 0, 0}},
        {"a 0 before the end: nothing after it is read",
         true,
         {5, 0, 0, 0, 7, 0, 0, 0},
         {5},
         {5, 0, 0, 0}},
        {"a lesson twice, as only an edited file has it",
         true,
         {5, 0, 9, 0, 5, 0, 0, 0},
         {5, 9, 5},
         {5, 0, 9, 0, 5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Clearing the store matters: the absent case must not see the value left by the previous
        // case.
        registry.values.clear();
        if (c.present)
            Store(c.stored);
        // Loading returns 0 even for short, odd or unterminated bytes. Only an absent value leaves
        // the list null.
        ASSERT_EQ(LoadBookmarks(&gApp.bookmarks), 0);
        EXPECT_EQ(gApp.bookmarks.list == nullptr, !c.present);
        EXPECT_EQ(List(), c.list);
        // Saving always ends with a 0 element, so an absent or empty list is saved as {0, 0}.
        // Values are little-endian 16-bit: {0x0C, 0} is 12 and {0x8C, 0} is 140. In an odd-sized
        // value the lone last byte is dropped.
        SaveBookmarks(gApp.bookmarks);
        EXPECT_EQ(Stored(), c.saved);
        // Freeing resets both fields, so the next case starts from no list.
        FreeBookmarks(&gApp.bookmarks);
        EXPECT_EQ(gApp.bookmarks.list, nullptr);
        EXPECT_EQ(gApp.bookmarks.count, 0);
    }
}

TEST_F(BookmarksTest, BookmarksAreAddedInOrderAndOnce) {
    ASSERT_EQ(LoadBookmarks(&gApp.bookmarks), 0);
    gApp.lesson = 12;
    // There is no list yet, because nothing was stored.
    EXPECT_FALSE(IsBookmarked(gApp.bookmarks, gApp.lesson)) << "no list";
    Bookmark(12);
    EXPECT_TRUE(IsBookmarked(gApp.bookmarks, gApp.lesson));
    SaveBookmarks(gApp.bookmarks);
    // The first add creates the list: lesson 12 plus the 0 terminator makes 4 bytes.
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0x0C, 0, 0, 0})) << "the first one: 4 bytes";
    Bookmark(140);
    // Adding 12 a second time leaves the list unchanged.
    Bookmark(12);
    EXPECT_EQ(List(), (std::vector<uint16_t>{12, 140})) << "in the order added, not sorted";
    SaveBookmarks(gApp.bookmarks);
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0x0C, 0, 0x8C, 0, 0, 0}));
    gApp.lesson = 13;
    EXPECT_FALSE(IsBookmarked(gApp.bookmarks, gApp.lesson));
    // A 0 is refused, since it would read back as the terminator.
    Bookmark(0);
    EXPECT_EQ(List(), (std::vector<uint16_t>{12, 140})) << "no lesson yet: a 0 would end the list";
}

TEST_F(BookmarksTest, ALessonAddedAfterAStoredZeroIsFound) {
    // Loading stops at the first 0, so the 7 after it is never taken into the list, and the 9
    // added next goes in the slot after 5.
    Store({5, 0, 0, 0, 7, 0, 0, 0});
    ASSERT_EQ(LoadBookmarks(&gApp.bookmarks), 0);
    Bookmark(9);
    EXPECT_TRUE(IsBookmarked(gApp.bookmarks, gApp.lesson));
    EXPECT_EQ(List(), (std::vector<uint16_t>{5, 9}));
    gApp.lesson = 7;
    EXPECT_FALSE(IsBookmarked(gApp.bookmarks, gApp.lesson))
        << "what stood after the 0 was never a bookmark";
}

TEST_F(BookmarksTest, RemovingTakesEveryOccurrenceAndKeepsTheOrder) {
    // Lesson 5 appears twice here.
    Store({5, 0, 9, 0, 5, 0, 3, 0, 0, 0});
    ASSERT_EQ(LoadBookmarks(&gApp.bookmarks), 0);
    gApp.lesson = 5;
    // Both copies of 5 go: 9 and 3 move down, and the terminator moves from index 4 to index 2.
    RemoveBookmark(&gApp.bookmarks, gApp.lesson);
    EXPECT_EQ(List(), (std::vector<uint16_t>{9, 3}));
    EXPECT_EQ(gApp.bookmarks.list[2], 0);
    gApp.lesson = 4;
    RemoveBookmark(&gApp.bookmarks, gApp.lesson);
    EXPECT_EQ(List(), (std::vector<uint16_t>{9, 3})) << "a lesson not in the list";
    FreeBookmarks(&gApp.bookmarks);
    // With a null list, removing does nothing and allocates nothing.
    RemoveBookmark(&gApp.bookmarks, gApp.lesson);  // no list: nothing to do
    EXPECT_EQ(gApp.bookmarks.list, nullptr);
}

TEST_F(BookmarksTest, WithoutMemoryNothingIsAddedOrRead) {
    Bookmark(12);
    // Every allocation now fails, so adding 13 leaves the list as {12}. AllocFailAfter(-1) ends
    // the failures, as the checks that follow rely on.
    AllocFailAlways();
    Bookmark(13);
    AllocFailAfter(-1);
    EXPECT_EQ(List(), std::vector<uint16_t>{12});

    Store({0x0C, 0, 0, 0});
    AllocFailAfter(1);  // the stored copy is read; the list cannot be made
    // If the list cannot be allocated, loading returns -2 and leaves the list null.
    EXPECT_EQ(LoadBookmarks(&gApp.bookmarks), -2);
    AllocFailAfter(-1);
    EXPECT_EQ(gApp.bookmarks.list, nullptr);
    AllocFailAlways();
    EXPECT_EQ(LoadBookmarks(&gApp.bookmarks), -2);
    AllocFailAfter(-1);
}

// Yes removes the bookmark and keeps the question. No keeps the bookmark. Cancel removes it and
// sets skipRemovePrompt, so the next removal is done without a box.
TEST_F(BookmarksTest, TheRemoveQuestionAndItsThreeAnswers) {
    struct Case {
        int32_t answer;
        bool removed;
        bool askedNextTime;
    } cases[] = {
        {kIdYes, true, true},
        {kIdNo, false, true},
        {kIdCancel, true, false},
    };
    constexpr WindowHandle kOwner = 0x99;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Resets the skip flag set by an earlier Cancel case, so each case starts with the
        // question on.
        ResetAppState();
        shell.boxes.clear();
        Bookmark(12);
        // Each queued answer is handed to one box, in order.
        shell.answers = {c.answer};
        ToggleBookmark(kOwner, IsBookmarked(gApp.bookmarks, gApp.lesson), &gApp.bookmarks,
                       gApp.lesson, &gApp.skipRemovePrompt);
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(shell.boxes[0].text, u"Remove Bookmark?\n\nCancel - Don't ask again");
        EXPECT_EQ(shell.boxes[0].caption, u"Bookmark");
        EXPECT_EQ(shell.boxes[0].flags, kMbYesNoCancel);
        EXPECT_EQ(shell.boxes[0].owner, kOwner);
        EXPECT_EQ(IsBookmarked(gApp.bookmarks, gApp.lesson), !c.removed);

        // This re-adds 12 where No kept it; adding is a no-op when the lesson is already there.
        // After Cancel the flag is set, so this removal shows no second box.
        Bookmark(12);
        shell.answers = {kIdYes};
        ToggleBookmark(kOwner, IsBookmarked(gApp.bookmarks, gApp.lesson), &gApp.bookmarks,
                       gApp.lesson, &gApp.skipRemovePrompt);
        EXPECT_EQ(shell.boxes.size(), c.askedNextTime ? 2u : 1u);
        EXPECT_FALSE(IsBookmarked(gApp.bookmarks, gApp.lesson));
    }
    // A new run asks again.
    ResetAppState();
    Bookmark(12);
    shell.boxes.clear();
    // The state passed in says the lesson is bookmarked, and the question comes back because the
    // reset cleared the flag.
    ToggleBookmark(kOwner, true, &gApp.bookmarks, gApp.lesson, &gApp.skipRemovePrompt);
    EXPECT_EQ(shell.boxes.size(), 1u);

    // Not bookmarked: the command adds, without a question.
    shell.boxes.clear();
    // Lesson 30 is not in the list, so the toggle adds it.
    gApp.lesson = 30;
    ToggleBookmark(kOwner, IsBookmarked(gApp.bookmarks, gApp.lesson), &gApp.bookmarks, gApp.lesson,
                   &gApp.skipRemovePrompt);
    EXPECT_TRUE(IsBookmarked(gApp.bookmarks, gApp.lesson));
    EXPECT_TRUE(shell.boxes.empty());
}

// The outline the page is built from: two lessons with their titles, a
// group whose number is 9, and lesson 9 itself.
IndexBuilder Outline() {
    // Group 9 and Lesson 9 share a number, and the hidden lessons 140 and 9 still carry titles for
    // the page to copy.
    IndexBuilder doc;
    doc.Add(Group(201), kShownOpen, 1, "ab");
    doc.Add(Lesson(12), kShown, 2, "twelve");
    doc.Add(Group(9), kShown, 1, "g9");
    doc.Add(Lesson(140), kHidden, 2, "onefourty");
    doc.Add(Lesson(9), kHidden, 2, "nine");
    return doc;
}

// The page's heading record, compared byte for byte. It is 9 bytes long.
const std::vector<uint8_t> kHeading = {0x77, 0x88, 0xC1, 0x01, 'j', 'i', 'y', 'u', 0};

// The lesson number is stored low byte first, with 0x4000 ORed into the high byte: 140 gives 0x8C,
// 0x40. Two fixed bytes, the title and a 0 follow, so "twelve" makes an 11-byte entry.
std::vector<uint8_t> Entry(uint16_t lesson, const std::string& title) {
    std::vector<uint8_t> e = {static_cast<uint8_t>(lesson & 0xFF),
                              static_cast<uint8_t>((lesson | 0x4000) >> 8), 0x81, 0x02};
    e.insert(e.end(), title.begin(), title.end());
    e.push_back(0);
    return e;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> BytesOf(const IndexDocument& doc) {
    return std::vector<uint8_t>(doc.bytes, doc.bytes + doc.size);
}

TEST_F(BookmarksTest, ThePageHeadsTheOutlineWithTheBookmarkedTitles) {
    const std::vector<uint8_t> outline = Outline().Bytes();
    // The outline's records are everything except its 5-byte end record. The expected result is
    // the page's records, then these records, then a single 5-byte zero end record.
    const std::vector<uint8_t> records(outline.begin(), outline.end() - 5);
    const std::vector<uint8_t> end(5, 0);
    struct Case {
        const char* why;
        std::vector<uint16_t> bookmarks;
        std::vector<uint8_t> page;  // records in front of the outline's
    } cases[] = {
        {"in the order they were added",
         {140, 12},
         Concat({kHeading, Entry(140, "onefourty"), Entry(12, "twelve")})},
        {"a lesson the outline lacks gets no entry",
         {77, 12},
         Concat({kHeading, Entry(12, "twelve")})},
        {"all missing: the heading alone", {77, 78}, kHeading},
        {"a group with the lesson's number is not its entry",
         {9},
         Concat({kHeading, Entry(9, "nine")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Clears the previous case's bookmarks, so each case's order is exactly the order of
        // `c.bookmarks`.
        FreeBookmarks(&gApp.bookmarks);
        for (uint16_t lesson : c.bookmarks)
            Bookmark(lesson);
        // Only the returned document is freed afterwards.
        const IndexDocument shown = BuildBookmarksPage(Outline().Take(), gApp.bookmarks);
        EXPECT_EQ(BytesOf(shown), Concat({c.page, records, end}));
        Free(shown.bytes);
    }
}

TEST_F(BookmarksTest, WithoutBookmarksTheOutlineIsShownAsItIs) {
    IndexDocument outline = Outline().Take();
    // The very same pointer comes back: with no list, no copy of the outline is made.
    EXPECT_EQ(BuildBookmarksPage(outline, gApp.bookmarks).bytes, outline.bytes) << "no list";
    Store({0, 0});
    ASSERT_EQ(LoadBookmarks(&gApp.bookmarks), 0);
    EXPECT_EQ(BuildBookmarksPage(outline, gApp.bookmarks).bytes, outline.bytes) << "an empty list";
    Free(outline.bytes);
}

TEST_F(BookmarksTest, AMissingOrDamagedOutlineLeavesThePageAlone) {
    Bookmark(12);
    const std::vector<uint8_t> pageAlone = Concat({kHeading, std::vector<uint8_t>(5, 0)});
    // An empty outline still yields the page, closed by its own 5-byte zero end record.
    IndexDocument shown = BuildBookmarksPage(IndexDocument{}, gApp.bookmarks);
    EXPECT_EQ(BytesOf(shown), pageAlone);
    Free(shown.bytes);

    std::vector<uint8_t> damaged = Outline().Bytes();
    // Cutting 6 bytes removes the end record and the last title's 0.
    damaged.resize(damaged.size() - 6);  // its last text runs to the end
    shown = BuildBookmarksPage(IndexBuilder::Copy(damaged), gApp.bookmarks);
    EXPECT_EQ(BytesOf(shown), pageAlone) << "the damaged outline is let go";
    Free(shown.bytes);
}

TEST_F(BookmarksTest, WithoutMemoryTheOutlineIsShownWithoutThePage) {
    Bookmark(12);
    for (int32_t n : {0, 1}) {
        SCOPED_TRACE(n);
        const IndexDocument outline = Outline().Take();
        const std::vector<uint8_t> before = BytesOf(outline);
        // With 0, the page's allocation fails. With 1, the page is built but joining it to the
        // outline fails. Either way the outline comes back unchanged.
        AllocFailAfter(n);  // the page, then the joined document
        const IndexDocument shown = BuildBookmarksPage(outline, gApp.bookmarks);
        AllocFailAfter(-1);
        EXPECT_EQ(BytesOf(shown), before);
        Free(shown.bytes);
    }
}

TEST_F(BookmarksTest, ThePageStopsWhereTheOutlineWouldPassItsLimit) {
    // An outline of 65,510 bytes leaves 25: the end record, the heading (9)
    // and the entry of lesson 12 (11), but not that of lesson 13 (13).
    IndexBuilder start;
    start.Add(Lesson(12), kShown, 1, "twelve");
    start.Add(Lesson(13), kShown, 1, "thirteen");
    std::vector<uint8_t> bytes = start.Bytes();
    // Takes off the end record, so that filler records can be appended up to 65,505 bytes before
    // it is put back.
    bytes.resize(bytes.size() - 5);
    constexpr uint32_t kOutline = 65510;
    while (bytes.size() < kOutline - 5) {
        const size_t left = kOutline - 5 - bytes.size();
        // Each filler record is a 4-byte header, its text and a 0, so text + 5 bytes. Once fewer
        // than 210 bytes remain, the last filler takes exactly what is left: 150 left gives 145
        // bytes of text.
        const size_t text = left >= 210 ? 200 : left - 5;
        for (uint8_t b : {0x01, 0x00, 0x81, 0x01})
            bytes.push_back(b);
        bytes.insert(bytes.end(), text, 'x');
        bytes.push_back(0);
    }
    bytes.insert(bytes.end(), 5, 0);
    ASSERT_EQ(bytes.size(), kOutline);
    Bookmark(12);
    Bookmark(13);
    const IndexDocument shown = BuildBookmarksPage(IndexBuilder::Copy(bytes), gApp.bookmarks);
    const std::vector<uint8_t> page = Concat({kHeading, Entry(12, "twelve")});
    // 65,510 plus 9 plus 11 makes 65,530. Lesson 13's entry is 4 + 8 + 1 = 13 bytes and would push
    // the total past the remaining room, so the page stops before it.
    ASSERT_EQ(shown.size, kOutline + page.size());
    EXPECT_EQ(std::vector<uint8_t>(shown.bytes, shown.bytes + page.size()), page);
    Free(shown.bytes);
}

TEST_F(BookmarksTest, JoiningTwoDocuments) {
    IndexBuilder a;
    a.Add(Group(1), kShownOpen, 1, "a");
    IndexBuilder b;
    b.Add(Lesson(2), kShown, 2, "b");
    const std::vector<uint8_t> aBytes = a.Bytes();
    const std::vector<uint8_t> bBytes = b.Bytes();
    // The join drops the first document's 5-byte end record and keeps the second document whole,
    // end record included.
    const std::vector<uint8_t> joined =
        Concat({std::vector<uint8_t>(aBytes.begin(), aBytes.end() - 5), bBytes});

    IndexDocument result = JoinIndexDocuments(a.Take(), b.Take());
    EXPECT_EQ(BytesOf(result), joined);
    Free(result.bytes);

    // An empty document on either side returns the other one as it is.
    result = JoinIndexDocuments(a.Take(), IndexDocument{});
    EXPECT_EQ(BytesOf(result), aBytes) << "no second: the first";
    Free(result.bytes);
    result = JoinIndexDocuments(IndexDocument{}, b.Take());
    EXPECT_EQ(BytesOf(result), bBytes) << "no first: the second";
    Free(result.bytes);
    // Two empty documents give a null result.
    EXPECT_EQ(JoinIndexDocuments(IndexDocument{}, IndexDocument{}).bytes, nullptr);

    std::vector<uint8_t> damaged = bBytes;
    // Three bytes short, the second document has no end record and is dropped.
    damaged.resize(damaged.size() - 3);
    result = JoinIndexDocuments(a.Take(), IndexBuilder::Copy(damaged));
    EXPECT_EQ(BytesOf(result), aBytes) << "a second without its end record is let go";
    Free(result.bytes);
}

}  // namespace
}  // namespace tav::test
