// The places kept in the lessons read lately and the lessons visited: what
// is kept when they fill up, and what a damaged stored value gives.
#include "state/reading_places.h"

#include <gtest/gtest.h>

#include <vector>

namespace tav::test {
namespace {

// Lists the lessons in stored order, most recent first, from the first count entries.
std::vector<uint16_t> Lessons(const ReadingPlaces& places) {
    std::vector<uint16_t> lessons;
    for (int32_t i = 0; i < places.count; ++i)
        lessons.push_back(places.places[i].lesson);
    return lessons;
}

TEST(ReadingPlacesTest, TheMostRecentComeFirstAndTheOldestGo) {
    ReadingPlaces places{};
    RememberPlace(&places, 60, 100);
    RememberPlace(&places, 61, 200);
    RememberPlace(&places, 60, 300);  // again: moves to the front, one entry
    EXPECT_EQ(Lessons(places), (std::vector<uint16_t>{60, 61}));
    EXPECT_EQ(PlaceOf(places, 60), 300);
    EXPECT_EQ(PlaceOf(places, 61), 200);
    EXPECT_EQ(PlaceOf(places, 62), -1);
    for (uint16_t lesson : {0, 164, 31767})
        RememberPlace(&places, lesson, 5);
    EXPECT_EQ(places.count, 2) << "only lessons 1..163 have places";

    // Adds kPlacesKept + 5 new lessons on top of 60 and 61. Those two and lessons 1 to 5 fall out,
    // leaving lesson 6, with place 60, as the oldest.
    for (uint16_t lesson = 1; lesson <= kPlacesKept + 5; ++lesson)
        RememberPlace(&places, lesson, static_cast<uint16_t>(lesson * 10));
    EXPECT_EQ(places.count, kPlacesKept);
    EXPECT_EQ(places.places[0].lesson, kPlacesKept + 5);
    EXPECT_EQ(PlaceOf(places, 5), -1) << "the oldest went";
    EXPECT_EQ(PlaceOf(places, 6), 60);
    EXPECT_EQ(PlaceOf(places, 60), -1) << "pushed out by 32 later lessons";
}

// Each place is stored as four bytes, the lesson and then the place, both low byte first, most
// recent first: 163 with 0xFFFF, then 12 with 0x0102 written as 02, 01.
TEST(ReadingPlacesTest, TheStoredFormRoundTripsAndDamageIsSkipped) {
    ReadingPlaces places{};
    RememberPlace(&places, 12, 0x0102);
    RememberPlace(&places, 163, 0xFFFF);
    uint8_t bytes[kPlacesStoredSize];
    const size_t size = EncodePlaces(places, bytes, sizeof bytes);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size),
              (std::vector<uint8_t>{163, 0, 0xFF, 0xFF, 12, 0, 0x02, 0x01}));
    ReadingPlaces back{};
    DecodePlaces(bytes, size, &back);
    EXPECT_EQ(Lessons(back), (std::vector<uint16_t>{163, 12}));
    EXPECT_EQ(PlaceOf(back, 12), 0x0102);

    // Decoding drops a trailing partial place, skips lessons outside 1..163 and keeps the first
    // entry of a repeated lesson.
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
        std::vector<uint16_t> lessons;
    } const cases[] = {
        {"empty", {}, {}},
        {"a part of a place at the end", {5, 0, 1, 0, 6, 0, 1}, {5}},
        {"no such lesson", {0, 0, 1, 0, 164, 0, 1, 0, 7, 0, 1, 0}, {7}},
        {"a lesson named twice: the first counts", {7, 0, 1, 0, 7, 0, 9, 0}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadingPlaces read{};
        RememberPlace(&read, 99, 1);  // replaced, not added to
        DecodePlaces(c.stored.data(), c.stored.size(), &read);
        EXPECT_EQ(Lessons(read), c.lessons);
    }
    // A value longer than the program writes gives no more than it keeps.
    std::vector<uint8_t> longer;
    // One hundred four-byte places for lessons 1 to 100, each with place 3. Only the first
    // kPlacesKept are taken, so the last one kept is lesson kPlacesKept.
    for (int lesson = 1; lesson <= 100; ++lesson)
        longer.insert(longer.end(), {static_cast<uint8_t>(lesson), 0, 3, 0});
    ReadingPlaces many{};
    DecodePlaces(longer.data(), longer.size(), &many);
    EXPECT_EQ(many.count, kPlacesKept);
    EXPECT_EQ(many.places[kPlacesKept - 1].lesson, kPlacesKept);
    uint8_t small[6];
    // Six bytes hold one four-byte place; the remaining two are left unused.
    EXPECT_EQ(EncodePlaces(many, small, sizeof small), 4u) << "whole places only";
}

// VisitAt looks one step back or ahead and returns 0 where there is nothing. StepVisit moves
// current and returns false at either end, and recording the lesson already shown adds nothing.
TEST(VisitHistoryTest, BackAndForwardAsABrowserGoes) {
    VisitHistory h{};
    EXPECT_EQ(VisitAt(h, -1), 0);
    EXPECT_FALSE(StepVisit(&h, -1));
    for (uint16_t lesson : {10, 20, 30})
        RecordVisit(&h, lesson);
    RecordVisit(&h, 30);  // the lesson shown: nothing new
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(VisitAt(h, -1), 20);
    EXPECT_EQ(VisitAt(h, +1), 0);
    ASSERT_TRUE(StepVisit(&h, -1));
    ASSERT_TRUE(StepVisit(&h, -1));
    EXPECT_EQ(h.lessons[h.current], 10);
    EXPECT_FALSE(StepVisit(&h, -1));
    EXPECT_EQ(VisitAt(h, +1), 20);
    ASSERT_TRUE(StepVisit(&h, +1));
    // A new visit from the middle drops what lay ahead.
    RecordVisit(&h, 40);
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(VisitAt(h, -1), 20);
    EXPECT_EQ(VisitAt(h, +1), 0);
    RecordVisit(&h, 0);
    RecordVisit(&h, 200);
    EXPECT_EQ(h.count, 3) << "only lessons 1..163";

    VisitHistory full{};
    // Alternating 1 and 2 never repeats the current lesson, so every call records. Once the
    // history is full, current stays at the last slot and holds the last lesson recorded, 1 +
    // (kVisitsKept + 9) % 2.
    for (int i = 0; i < kVisitsKept + 10; ++i)
        RecordVisit(&full, static_cast<uint16_t>(1 + i % 2));
    EXPECT_EQ(full.count, kVisitsKept);
    EXPECT_EQ(full.current, kVisitsKept - 1);
    EXPECT_EQ(full.lessons[full.current], 1 + (kVisitsKept + 9) % 2);
}

}  // namespace
}  // namespace tav::test
