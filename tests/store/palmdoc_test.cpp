/*
 * Round-trip tests for the compressor tools::PalmDocCompress. Each input is compressed, then
 * decoded both by ModelDecode, the plain model decoder, and by the real UnCompress, and both
 * results must equal the input byte for byte. Make builds inputs of four shapes: random, one
 * repeated byte, bytes that only literal runs can carry, and spaced words. The last test checks
 * the resource blob's layout and the size limits that MakeResourceBlob refuses.
 */
#include <random>
#include <string>
#include <vector>

#include "common/palmdoc.h"
#include "common/resource_blob.h"
#include "fakes/core_fixture.h"
#include "store/lesson_store.h"
#include "store/palmdoc_model.h"

namespace tav::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Inputs of the shapes that matter to the compressor.
Bytes Make(const std::string& kind, size_t size, uint32_t seed) {
    // Seeded, so every shape and size gives the same bytes on each run.
    std::mt19937 rng(seed);
    Bytes b(size);
    if (kind == "random") {
        for (auto& x : b)
            x = static_cast<uint8_t>(rng());
    } else if (kind == "same") {
        for (auto& x : b)
            x = 'q';
    } else if (kind == "escapes") {  // only bytes that need literal runs
        // Only bytes 1..8 and 0x80..0xFF, which as plain bytes would read as run counts or tokens,
        // so the compressor has to wrap every one of them in a literal run.
        for (auto& x : b)
            x = static_cast<uint8_t>(rng() % 2 ? 1 + rng() % 8 : 0x80 + rng() % 0x80);
    } else {  // "words": a small vocabulary with spaces, capitals and Hebrew letters
        static const char* const words[] = {"the",      "LORD",      "is",    "my",
                                            "shepherd", "abgd",      "{~",    "Selah.",
                                            "\x01",     "\xE9t\xE9", "\0zero"};
        size_t i = 0;
        while (i < size) {
            // One of the 11 words, followed by one space two times in three and by two spaces
            // otherwise. The loop below cuts the last word at `size`.
            const std::string w = std::string(words[rng() % 11]) + (rng() % 3 ? " " : "  ");
            for (char c : w) {
                if (i < size)
                    b[i++] = static_cast<uint8_t>(c);
            }
        }
    }
    return b;
}

// Compressed with the real compressor, decoded with the model and the real
// decoder: both must give the input back exactly.
void ExpectRoundTrip(const Bytes& input) {
    const Bytes packed = tools::PalmDocCompress(input.data(), input.size());
    // SIZE_MAX removes the output limit, so the model decodes until the packed stream ends.
    const ModelResult model = ModelDecode(packed, SIZE_MAX);
    ASSERT_FALSE(model.broken);
    ASSERT_EQ(model.out, input) << "a standard decoder must read the stream back";
    int32_t code = 0;
    Owned<uint8_t> doc(UnCompress(packed.data(), static_cast<uint32_t>(packed.size()),
                                  static_cast<uint32_t>(input.size()), &code));
    ASSERT_NE(doc, nullptr) << "code " << code;
    ASSERT_TRUE(std::equal(input.begin(), input.end(), doc.get()));
}

class PalmDocTest : public CoreTest {};

TEST_F(PalmDocTest, RoundTripsEveryShapeAndSize) {
    const char* const kinds[] = {"random", "same", "escapes", "words"};
    // The sizes sit at the ends of the format: 1 to 11 bytes, the 2047 limit of the 11-bit
    // distance and its neighbours, and 65535, the largest size the 16-bit fields hold.
    const size_t sizes[] = {1, 2, 3, 9, 10, 11, 100, 2047, 2048, 2049, 4096, 30000, 65535};
    uint32_t seed = 1;
    for (const char* kind : kinds) {
        for (size_t size : sizes) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(size));
            ExpectRoundTrip(Make(kind, size, seed++));
        }
    }
}

TEST_F(PalmDocTest, RoundTripsManySmallInputs) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 1 to 40. '@' is 0x40, so a space followed by '@' or '~' can become one
        // 0xC0..0xFF pair. 0x01 and 0x80 need literal runs, and the small alphabet makes repeats
        // that back-references can cover.
        Bytes input(1 + rng() % 40);
        // A tiny alphabet with spaces makes every kind of token likely.
        for (auto& x : input)
            x = static_cast<uint8_t>("ab @\x01\x80~"[rng() % 7]);
        ExpectRoundTrip(input);
    }
}

TEST_F(PalmDocTest, UsesEveryTokenKind) {
    // Spaces before capitals, repeats and escaped bytes in one input.
    const std::string text = "Praise ye the LORD. Praise ye the LORD. \x05\x81 aaaaaaaaaaaa";
    const Bytes packed =
        tools::PalmDocCompress(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    bool pair = false, reference = false, run = false;
    // The scan walks tokens, not bytes. A back-reference skips its second byte, and a run skips
    // the b bytes it carries, so literal bytes are never taken for tokens.
    for (size_t i = 0; i < packed.size(); ++i) {
        const uint8_t b = packed[i];
        if (b >= 0xC0) {
            pair = true;
        } else if (b >= 0x80) {
            reference = true;
            ++i;
        } else if (b >= 1 && b <= 8) {
            run = true;
            i += b;
        }
    }
    EXPECT_TRUE(pair);
    EXPECT_TRUE(reference);
    EXPECT_TRUE(run);
    EXPECT_LT(packed.size(), text.size());
}

TEST(ResourceBlob, LayoutAndLimits) {
    const Bytes doc = Make("words", 1000, 3);
    Bytes blob;
    size_t compressed = 0;
    ASSERT_EQ(tools::MakeResourceBlob(doc.data(), doc.size(), &blob, &compressed), tools::kBlobOk);
    // The blob is a 10-byte header, then the compressed bytes, then 4 zero bytes. L counts
    // everything after the first 6 bytes: for 100 compressed bytes, 114 - 6 = 108 = 100 + 8.
    ASSERT_EQ(blob.size(), 10 + compressed + 4);
    EXPECT_EQ(ReadBigEndian16(blob.data()), compressed + 8) << "L = resource size - 6";
    EXPECT_EQ(ReadBigEndian16(blob.data() + 6), compressed);
    EXPECT_EQ(ReadBigEndian16(blob.data() + 8), 1000);
    EXPECT_EQ(Bytes(blob.end() - 4, blob.end()), Bytes(4, 0));

    EXPECT_EQ(tools::MakeResourceBlob(doc.data(), 0, &blob), tools::kBlobEmpty);
    // 65536 bytes cannot be recorded in the 16-bit U field, so the input is refused before
    // compression and the output blob is left empty.
    const Bytes tooLong = Make("same", 65536, 1);
    EXPECT_EQ(tools::MakeResourceBlob(tooLong.data(), tooLong.size(), &blob), tools::kBlobTooLong);
    EXPECT_TRUE(blob.empty());
    // Incompressible bytes near 64 KiB grow past the 16-bit size fields.
    const Bytes noise = Make("random", 65000, 9);
    EXPECT_EQ(tools::MakeResourceBlob(noise.data(), noise.size(), &blob, &compressed),
              tools::kBlobTooLarge);
    // `compressed` is still reported when the blob is refused, so the test can show that the size
    // went past the limit.
    EXPECT_GT(compressed, tools::kMaxCompressedBytes);
}

}  // namespace
}  // namespace tav::test
