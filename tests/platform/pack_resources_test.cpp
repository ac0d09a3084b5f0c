// Opening almanac packs: sound packs answer by ID, damaged ones are refused
// with their code and answer nothing.

#include <string>
#include <vector>

#include "common/pack_writer.h"
#include "common/resource_blob.h"
#include "fakes/core_fixture.h"
#include "platform/pack_resources.h"
#include "store/lesson_store.h"

namespace tav::test {
namespace {

using namespace std::string_literals;
using tools::MakePack;
using tools::PackEntry;

// Copies each character of s as one byte with no terminating zero, so "two" gives three bytes.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A pack of three entries, given out of order to the writer.
std::vector<uint8_t> ThreePack() {
    // EXPECT_EQ rather than ASSERT_EQ, because gtest's fatal asserts can only be used in functions
    // returning void.
    std::vector<uint8_t> pack;
    EXPECT_EQ(
        MakePack({{1002, Bytes("two")}, {1001, Bytes("one")}, {32767, Bytes("outline")}}, &pack),
        tools::kPackWriteOk);
    return pack;
}

// Writes v into the four bytes starting at at, least significant byte first. For example, Put32(p,
// 10, 8) sets bytes 10 to 13 to 08 00 00 00. Those four bytes must already exist in the pack.
void Put32(std::vector<uint8_t>* pack, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*pack)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Turns a lookup into a string so that tests can compare it directly; any result other than
// kResourceFound becomes "(missing)".
std::string Found(PackResources* r, uint16_t id) {
    ResourceData data{};
    if (r->FindData(id, &data) != kResourceFound)
        return "(missing)";
    // Built from size bytes rather than up to a zero byte, so zero bytes inside an entry are kept.
    return std::string(data.bytes, data.bytes + data.size);
}

TEST(PackResources, ASoundPackAnswersByIdInAscendingOrder) {
    const std::vector<uint8_t> pack = ThreePack();
    PackResources r;
    ASSERT_EQ(r.Open(pack.data(), pack.size()), kPackOk);
    ASSERT_EQ(r.Count(), 3);
    // The writer was given 1002 before 1001, yet 1001 comes first, so the index is expected in
    // ascending ID order.
    EXPECT_EQ(r.IdAt(0), 1001);
    EXPECT_EQ(r.IdAt(2), 32767);
    EXPECT_EQ(Found(&r, 1001), "one");
    EXPECT_EQ(Found(&r, 1002), "two");
    EXPECT_EQ(Found(&r, 32767), "outline");
    // 1003 falls between stored IDs and 0 lies below all of them; neither is found.
    EXPECT_EQ(Found(&r, 1003), "(missing)");
    EXPECT_EQ(Found(&r, 0), "(missing)");

    std::vector<uint8_t> empty;
    ASSERT_EQ(MakePack({}, &empty), tools::kPackWriteOk);
    // Reopening the same object replaces what it held: 1001 answered before and is gone now.
    ASSERT_EQ(r.Open(empty.data(), empty.size()), kPackOk) << "an empty pack is sound";
    EXPECT_EQ(Found(&r, 1001), "(missing)");
}

TEST(PackResources, TheWriterRefusesDuplicateIds) {
    std::vector<uint8_t> pack;
    uint16_t duplicate = 0;
    EXPECT_EQ(MakePack({{5, Bytes("a")}, {7, Bytes("b")}, {5, Bytes("c")}}, &pack, &duplicate),
              tools::kPackWriteDuplicate);
    // The writer reports the repeated ID through its third argument and leaves the output empty.
    EXPECT_EQ(duplicate, 5);
    EXPECT_TRUE(pack.empty());
}

TEST(PackResources, DamagedPacksAreRefusedWithTheirCode) {
    const std::vector<uint8_t> good = ThreePack();
    // Index entries start at 8, 10 bytes each: ID at +0, offset at +2, size at +6.
    struct Case {
        const char* why;
        std::vector<uint8_t> pack;
        int code;
        // Index of the entry Open should blame; it is checked only for codes from
        // kPackEntryOutside on.
        uint32_t entry;
    };
    // Each case damages its own copy of the good pack, so changes never add up across cases.
    auto with = [&](auto change) {
        std::vector<uint8_t> p = good;
        change(&p);
        return p;
    };
    // The good pack's three index entries span bytes 8 to 37, with data after them, so a cut at 7
    // falls in the header and a cut at 20 falls in the index; entry 1 is ID 1002 after sorting.
    const Case cases[] = {
        {"empty file", {}, kPackTooShort, 0},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 7),
         kPackTooShort, 0},
        {"bad magic", with([](auto* p) { (*p)[0] = 'X'; }), kPackBadMagic, 0},
        {"unknown version", with([](auto* p) { (*p)[4] = 2; }), kPackBadVersion, 0},
        {"index past the end", with([](auto* p) { (*p)[6] = 0xFF; }), kPackIndexOutside, 0},
        {"cut inside the index", std::vector<uint8_t>(good.begin(), good.begin() + 20),
         kPackIndexOutside, 0},
        {"data past the end", with([](auto* p) { Put32(p, 8 + 10 + 6, 1000); }), kPackEntryOutside,
         1},
        {"offset inside the index", with([](auto* p) { Put32(p, 8 + 2, 8); }), kPackEntryOutside,
         0},
        {"offset + size wraps 32 bits", with([](auto* p) {
             // 0xFFFFFFF0 + 0x20 is 0x100000010, which kept to 32 bits is 0x10 and would look in
             // range; Open must still refuse the entry.
             Put32(p, 8 + 2, 0xFFFFFFF0u);
             Put32(p, 8 + 6, 0x20);
         }),
         kPackEntryOutside, 0},
        {"cut inside the data", std::vector<uint8_t>(good.begin(), good.end() - 1),
         kPackEntryOutside, 2},
        {"duplicate ID", with([](auto* p) { (*p)[18] = (*p)[8], (*p)[19] = (*p)[9]; }),
         kPackDuplicateId, 1},
        {"IDs out of order", with([](auto* p) { (*p)[18] = 0, (*p)[19] = 0; }), kPackUnsortedIds,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PackResources r;
        // Opening a good pack first shows that a refused Open also drops what was open before, not
        // merely that nothing got loaded.
        ASSERT_EQ(r.Open(good.data(), good.size()), kPackOk);
        // 99 matches no case, so an entry that Open never set is caught.
        uint32_t entry = 99;
        EXPECT_EQ(r.Open(c.pack.data(), c.pack.size(), &entry), c.code);
        if (c.code >= kPackEntryOutside) {
            EXPECT_EQ(entry, c.entry);
        }
        EXPECT_EQ(r.Count(), 0) << "a refused pack answers nothing";
        EXPECT_EQ(Found(&r, 1001), "(missing)");
        EXPECT_STRNE(PackErrorText(c.code), "unknown error");
    }
}

class PackLessonTest : public CoreTest {};

TEST_F(PackLessonTest, LoadLessonReadsThroughAPack) {
    // The s suffix keeps the zero bytes inside the literal, so text.size() counts all of it.
    const std::string text =
        "\xDC\x00"
        "title\0\x01\x40"
        "1 verse\0"s;
    std::vector<uint8_t> blob;
    ASSERT_EQ(
        tools::MakeResourceBlob(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &blob),
        tools::kBlobOk);
    std::vector<uint8_t> pack;
    ASSERT_EQ(MakePack({{1023, blob}}, &pack), tools::kPackWriteOk);
    PackResources r;
    ASSERT_EQ(r.Open(pack.data(), pack.size()), kPackOk);
    // LoadLesson finds its resources through gPlatform, so this makes r the source.
    gPlatform.resources = &r;
    int32_t code = 0;
    // Lesson 23 is read from the pack entry with ID 1023; lesson 24 has no entry 1024 and fails
    // with kLoadNoResource.
    Owned<uint8_t> document(LoadLesson(23, &code));
    ASSERT_NE(document, nullptr);
    // Only the first text.size() bytes are compared: the loaded document gives back the text that
    // went into the blob.
    EXPECT_EQ(std::string(document.get(), document.get() + text.size()), text);
    EXPECT_EQ(LoadLesson(24, &code), nullptr);
    EXPECT_EQ(code, kLoadNoResource);
}

}  // namespace
}  // namespace tav::test
