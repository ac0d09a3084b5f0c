/*
 * Checks how LoadLesson and LoadLessonChecked turn a lesson number into a decoded document, using
 * the fake resource table and message shell from CoreTest. Each test puts blobs under resource
 * ids, calls the loader and then checks the returned buffer, the error code written through the
 * optional slot, which ids were looked up and whether any message box appeared. Lesson n is looked
 * up as resource 1000 + n, wrapping at 16 bits. Blobs are built either with the real packer (Blob)
 * or by hand (RawBlob), so that each header field can be set wrong on its own.
 */
#include <string>
#include <vector>

#include "common/resource_blob.h"
#include "fakes/core_fixture.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace tav::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs `document` with the same blob maker the almanac tools use, so the header matches what
// LoadLesson expects; if packing fails, the test fails but the blob is still returned as it
// stands.
Bytes Blob(const std::string& document) {
    Bytes blob;
    EXPECT_EQ(tools::MakeResourceBlob(reinterpret_cast<const uint8_t*>(document.data()),
                                      document.size(), &blob),
              tools::kBlobOk);
    return blob;
}

// A resource with hand-set header fields around `data`.
Bytes RawBlob(uint16_t l, uint16_t c, uint16_t u, const Bytes& data) {
    // The layout is a 10-byte header, then the data, then 4 zero bytes. The fields are big-endian:
    // L at 0, C at 6 and U at 8. Bytes 2..5 and the trailer stay 0, so for 3 data bytes the blob
    // is 17 bytes and a consistent L is 11.
    Bytes blob(10 + data.size() + 4, 0);
    blob[0] = static_cast<uint8_t>(l >> 8);
    blob[1] = static_cast<uint8_t>(l);
    blob[6] = static_cast<uint8_t>(c >> 8);
    blob[7] = static_cast<uint8_t>(c);
    blob[8] = static_cast<uint8_t>(u >> 8);
    blob[9] = static_cast<uint8_t>(u);
    std::copy(data.begin(), data.end(), blob.begin() + 10);
    return blob;
}

class LoadLessonTest : public CoreTest {};

TEST_F(LoadLessonTest, FindsLessonPlus1000) {
    // Lesson 23 is resource 1023. The std::string length of 10 keeps the 0 after the first byte,
    // which a C string would cut off.
    resources.blobs[1023] = Blob(std::string("\xC1\x00Psalm 23", 10));
    int32_t code = 0;
    Owned<uint8_t> doc(LoadLesson(23, &code));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.get()) + 2), "Psalm 23");
    // The slot starts at 0, so this only shows that success writes no error code into it.
    EXPECT_EQ(code, 0) << "a success leaves the slot alone";
    // Exactly one lookup, under 1023, with no retry or fallback id.
    EXPECT_EQ(resources.asked, std::vector<uint16_t>{1023});
}

// A header that understates the uncompressed size: one byte decodes to a
// record cut short, ten bytes to a title with the rest of the data unused,
// the lesson's beginning only. Either way the lesson is refused whole,
// without a message of its own (and the outline, with records of its own,
// is not walked).
TEST_F(LoadLessonTest, ADocumentThatDoesNotWalkOrIsCutShortIsRefused) {
    const struct {
        const char* why;
        std::string document;
        uint8_t size;  // the U the header declares
        int32_t problem;
        uint32_t offset;
    } cases[] = {
        {"a record cut short",
         std::string("\x01\x00"
                     "abc\0",
                     6),
         1, kDocumentRecordRunsPast, 0},
        {"data left over", std::string("\x01\x00Psalm 23, the whole of it\0", 29), 10,
         kDocumentDataPastSize, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bytes blob = Blob(c.document);
        // Only the U field is rewritten (high byte 0, since both sizes fit a byte); C and the data
        // stay as packed, so decoding stops after U bytes. The cases expect a record cut short at
        // offset 0 for U = 1, and data past the size at offset 10 for U = 10.
        blob[8] = 0;
        blob[9] = c.size;
        resources.blobs[1100] = blob;
        int32_t code = 0;
        DocumentCheck check{};
        EXPECT_EQ(LoadLessonChecked(100, &code, &check), nullptr);
        EXPECT_EQ(code, kLoadMalformed);
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_EQ(check.offset, c.offset);
        EXPECT_TRUE(shell.boxes.empty()) << "no message of its own";
        // The same short blob under the outline's id 32767 still loads, because outline documents
        // are not checked against the lesson record rules.
        resources.blobs[32767] = blob;
        Owned<uint8_t> outline(LoadLesson(kOutlineLesson, &code));
        EXPECT_NE(outline, nullptr);
    }
}

TEST_F(LoadLessonTest, OutlineIsLesson31767) {
    resources.blobs[32767] = Blob("outline");
    Owned<uint8_t> doc(LoadLesson(kOutlineLesson, nullptr));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(resources.asked, std::vector<uint16_t>{32767});
}

TEST_F(LoadLessonTest, IdWrapsModulo65536) {
    resources.blobs[464] = Blob("wrapped");  // 65000 + 1000 - 65536
    Owned<uint8_t> doc(LoadLesson(65000, nullptr));
    EXPECT_NE(doc, nullptr);
}

TEST_F(LoadLessonTest, LessonBelowOneLeavesTheSlotUntouched) {
    // Every value below 1, down to INT32_MIN, returns null without writing the slot, so the
    // caller's 77 survives.
    for (int32_t lesson : {0, -1, -32768, INT32_MIN}) {
        int32_t code = 77;
        EXPECT_EQ(LoadLesson(lesson, &code), nullptr);
        EXPECT_EQ(code, 77);
    }
    EXPECT_TRUE(resources.asked.empty()) << "nothing is looked up for lesson 0";
}

struct FailureCase {
    const char* why;
    Bytes blob;
    int32_t code;
};

TEST_F(LoadLessonTest, EachFailureHasItsCode) {
    // Checks run in this order: resource size, block length, compressed size, header fit, U of 0,
    // then decoding. The 7-byte blob cannot hold the 10-byte header, and L = 208 claims more bytes
    // than the 17-byte blob has.
    const FailureCase cases[] = {
        {"size 0", {}, kLoadUnloadable},
        {"block length 4", RawBlob(4, 3, 3, {'a', 'b', 'c'}), kLoadBadBlock},
        {"block length 0", RawBlob(0, 3, 3, {'a', 'b', 'c'}), kLoadBadBlock},
        {"compressed size 0", RawBlob(11, 0, 3, {'a', 'b', 'c'}), kLoadBadBlock},
        {"shorter than its header", {0x00, 0x0B, 0, 0, 0, 0, 0x00}, kLoadBadBlock},
        {"uncompressed size 0", RawBlob(11, 3, 0, {'a', 'b', 'c'}), kLoadEmpty},
        {"data that makes too few bytes", RawBlob(11, 3, 4, {'a', 'b', 'c'}), kLoadBufferError},
        {"a header that claims more data than the resource holds",
         RawBlob(208, 200, 200, {'a', 'b', 'c'}), kLoadBufferError},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.why);
        shell.boxes.clear();
        resources.blobs[1001] = c.blob;
        int32_t code = 0;
        EXPECT_EQ(LoadLesson(1, &code), nullptr);
        EXPECT_EQ(code, c.code);
        // Only decoding failures show a box, and exactly one; header and size faults fail silently
        // with their own code.
        EXPECT_EQ(shell.boxes.size(), c.code == kLoadBufferError ? 1u : 0u);
    }
}

TEST_F(LoadLessonTest, MissingAndUnloadableResources) {
    int32_t code = 0;
    EXPECT_EQ(LoadLesson(164, &code), nullptr);
    EXPECT_EQ(code, kLoadNoResource);

    resources.unloadable.insert(1005);
    EXPECT_EQ(LoadLesson(5, &code), nullptr);
    EXPECT_EQ(code, kLoadUnloadable);

    // With no resource provider at all, the loader reports the same code as an id that is absent.
    gPlatform.resources = nullptr;  // no resources at all
    EXPECT_EQ(LoadLesson(5, &code), nullptr);
    EXPECT_EQ(code, kLoadNoResource);
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(LoadLessonTest, OutOfMemoryIsCode2) {
    resources.blobs[1001] = Blob("text");
    // The first allocation fails, so the loader fails before decoding anything and leaves no box.
    AllocFailAfter(0);
    int32_t code = 0;
    EXPECT_EQ(LoadLesson(1, &code), nullptr);
    EXPECT_EQ(code, kLoadUnloadable);
}

TEST_F(LoadLessonTest, EveryCallDecodesAgain) {
    resources.blobs[1001] = Blob("once");
    Owned<uint8_t> a(LoadLesson(1, nullptr));
    Owned<uint8_t> b(LoadLesson(1, nullptr));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each call decodes into a fresh buffer, so freeing one caller's document cannot affect
    // another's.
    EXPECT_NE(a.get(), b.get()) << "each caller owns its own buffer";
}

}  // namespace
}  // namespace tav::test
