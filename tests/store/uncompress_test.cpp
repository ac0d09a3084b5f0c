#include <random>
#include <string>
#include <vector>

#include "app/almanac_setup.h"
#include "fakes/core_fixture.h"
#include "platform/resources.h"
#include "store/lesson_store.h"
#include "store/palmdoc_model.h"

namespace tav::test {
namespace {

using Bytes = std::vector<uint8_t>;

class UnCompressTest : public CoreTest {
  protected:
    // Decodes `stream` expecting `u` bytes; returns the bytes, or sets *code.
    bool Decode(const Bytes& stream, uint32_t u, Bytes* out, int32_t* code) {
        *code = 0;
        Owned<uint8_t> doc(
            UnCompress(stream.data(), static_cast<uint32_t>(stream.size()), u, code));
        if (doc == nullptr)
            return false;
        out->assign(doc.get(), doc.get() + u);
        EXPECT_EQ(doc.get()[u], 0) << "the document must end with its 0 marker";
        return true;
    }
};

struct DecodeCase {
    const char* why;
    Bytes stream;
    uint32_t u;
    std::string expected;  // the decoded bytes, when the case succeeds
    int32_t code;          // 0 for success
};

TEST_F(UnCompressTest, TokensDecodeAsTheFormatSays) {
    const DecodeCase cases[] = {
        {"plain bytes, 0x00 and 0x09..0x7F, stand for themselves",
         {'A', 0x00, 0x09, 0x7F},
         4,
         std::string("A\0\x09\x7F", 4),
         0},
        {"a literal run copies the next n bytes",
         {0x03, 0x80, 0xFF, 0x01, 'z'},
         4,
         "\x80\xFF\x01z",
         0},
        {"a literal run of 8",
         {0x08, 1, 2, 3, 4, 5, 6, 7, 8},
         8,
         "\x01\x02\x03\x04\x05\x06\x07\x08",
         0},
        {"0xC0..0xFF is a space and the byte XOR 0x80", {'a', 0xE2, 0xC0}, 5, "a b @", 0},
        {"distance 1, length 10 repeats the last byte ten times",
         {'x', 0x80, 0x0F},
         11,
         std::string(11, 'x'),
         0},
        {"distance 3, length 3 copies a whole earlier piece",
         {'a', 'b', 'c', 0x80, 0x18},
         6,
         "abcabc",
         0},
        {"an overlapping copy repeats the bytes it has just written",
         {'a', 'b', 0x80, 0x14},
         7,
         "abababa",
         0},
        {"a space pair filling the last byte ends well; its character is dropped",
         {'a', 0xE2},
         2,
         "a ",
         0},
        {"a copy is cut where the output is full", {'x', 0x80, 0x0F}, 4, "xxxx", 0},
        {"a literal run is cut where the output is full",
         {0x05, 'a', 'b', 'c', 'd', 'e'},
         2,
         "ab",
         0},
        {"input left over once U bytes are out is ignored", {'a', 'b', 'c', 0x08}, 2, "ab", 0},
        {"too few bytes for U", {'a', 'b'}, 3, "", kLoadBufferError},
        {"U of 0", {'a'}, 0, "", kLoadEmpty},
        {"a literal run that reaches past the input", {0x04, 'a', 'b'}, 3, "", kLoadBufferError},
        {"a back-reference whose second byte is past the input",
         {'a', 0x80},
         4,
         "",
         kLoadBufferError},
        {"a back-reference of distance 0", {'a', 0x80, 0x00}, 4, "", kLoadBufferError},
        {"a back-reference before the output's start", {'a', 0x80, 0x10}, 4, "", kLoadBufferError},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.why);
        shell.boxes.clear();
        Bytes out;
        int32_t code = 0;
        const bool ok = Decode(c.stream, c.u, &out, &code);
        if (c.code == 0) {
            ASSERT_TRUE(ok) << "code " << code;
            EXPECT_EQ(std::string(out.begin(), out.end()), c.expected);
            EXPECT_TRUE(shell.boxes.empty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(code, c.code);
            // Only damaged data is reported to the user, once, from the decoder.
            EXPECT_EQ(shell.boxes.size(), c.code == kLoadBufferError ? 1u : 0u);
        }
    }
}

TEST_F(UnCompressTest, BufferErrorBoxIsExact) {
    int32_t code = 0;
    const Bytes stream{'a'};
    EXPECT_EQ(UnCompress(stream.data(), 1, 2, &code), nullptr);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, u"UnCompress() buffer error!");
    EXPECT_FALSE(shell.boxes[0].hasCaption);
    EXPECT_EQ(shell.boxes[0].owner, 0u);
    EXPECT_EQ(shell.boxes[0].flags, kMbOk);
}

TEST_F(UnCompressTest, NoErrorSlotIsFine) {
    const Bytes stream{'a'};
    EXPECT_EQ(UnCompress(stream.data(), 1, 0, nullptr), nullptr);
    EXPECT_EQ(UnCompress(stream.data(), 1, 5, nullptr), nullptr);
}

TEST_F(UnCompressTest, OutOfMemoryIsCode2AndShowsNothing) {
    const Bytes stream{'a', 'b'};
    AllocFailAfter(0);
    int32_t code = 0;
    EXPECT_EQ(UnCompress(stream.data(), 2, 2, &code), nullptr);
    EXPECT_EQ(code, kLoadUnloadable);
    EXPECT_TRUE(shell.boxes.empty());
}

// UnCompress of `stream` to `u` bytes agrees with the model decoder: the
// same bytes (with the 0 after them) and success, or the error the model
// predicts. The stream is copied into an exact-size heap block so that
// AddressSanitizer sees any overread.
void ExpectAsTheModel(const Bytes& stream, uint32_t u, int round) {
    const ModelResult model = ModelDecode(stream, u);
    const bool modelOk = u != 0 && !model.broken && model.out.size() == u;
    Owned<uint8_t> heap(static_cast<uint8_t*>(Alloc(stream.size())));
    std::copy(stream.begin(), stream.end(), heap.get());
    int32_t code = 0;
    Owned<uint8_t> doc(UnCompress(heap.get(), static_cast<uint32_t>(stream.size()), u, &code));
    ASSERT_EQ(doc != nullptr, modelOk) << "round " << round;
    if (modelOk) {
        ASSERT_TRUE(std::equal(model.out.begin(), model.out.end(), doc.get())) << round;
        ASSERT_EQ(doc.get()[u], 0) << round;
    } else {
        ASSERT_EQ(code, u == 0 ? kLoadEmpty : kLoadBufferError) << round;
    }
}

// Random streams, damaged ones included, against the model decoder: the real
// decoder must agree on the bytes and on success, and never touch memory
// outside its input (the stream is copied into an exact-size heap block so
// that AddressSanitizer sees any overread).
TEST_F(UnCompressTest, AgreesWithTheModelOnRandomStreams) {
    std::mt19937 rng(20261211);
    for (int round = 0; round < 20000; ++round) {
        const size_t length = rng() % 64;
        Bytes stream(length);
        for (auto& b : stream) {
            // Bias toward tokens so that back-references and runs are common.
            const uint32_t pick = rng() % 4;
            b = pick == 0   ? static_cast<uint8_t>(0x80 + rng() % 0x40)
                : pick == 1 ? static_cast<uint8_t>(1 + rng() % 8)
                            : static_cast<uint8_t>(rng());
        }
        const uint32_t u = static_cast<uint32_t>(rng() % 80);
        ASSERT_NO_FATAL_FAILURE(ExpectAsTheModel(stream, u, round));
    }
}

// Longer random streams than above, so that most tokens take the decoder's
// unchecked middle path (far from either end) and its 8-byte copies meet
// every distance, overlapping ones included, and the output's end.
TEST_F(UnCompressTest, AgreesWithTheModelOnLongStreams) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 3000; ++round) {
        const size_t length = 16 + rng() % 400;
        Bytes stream;
        size_t made = 0;  // output so far, to keep most distances inside it
        while (stream.size() < length) {
            const uint32_t pick = rng() % 5;
            if (pick == 0 && made > 0) {
                const uint32_t distance =
                    1 + rng() % std::min<size_t>(made + (rng() % 8 == 0), 2047);
                const uint32_t word = 0x8000 | (distance << 3) | (rng() % 8);
                stream.push_back(static_cast<uint8_t>(word >> 8));
                stream.push_back(static_cast<uint8_t>(word));
                made += 3 + (word & 7);
            } else if (pick == 1) {
                const uint8_t n = static_cast<uint8_t>(1 + rng() % 8);
                stream.push_back(n);
                for (uint8_t k = 0; k < n; ++k)
                    stream.push_back(static_cast<uint8_t>(rng()));
                made += n;
            } else if (pick == 2) {
                stream.push_back(static_cast<uint8_t>(0xC0 + rng() % 0x40));
                made += 2;
            } else {
                stream.push_back(static_cast<uint8_t>(0x09 + rng() % 0x77));
                made += 1;
            }
        }
        // Cut anywhere (perhaps inside a token), and a size about what the
        // stream makes: short, exact or long.
        stream.resize(length);
        const ModelResult whole = ModelDecode(stream, SIZE_MAX);
        const auto u = static_cast<uint32_t>(
            std::max<int64_t>(0, static_cast<int64_t>(whole.out.size()) + rng() % 21 - 10));
        ASSERT_NO_FATAL_FAILURE(ExpectAsTheModel(stream, u, round));
    }
}

// Every lesson of the built-in almanac decodes to what the plain model
// decoder makes of the same bytes.
TEST_F(UnCompressTest, EveryLessonDecodesAsTheModelDoes) {
    std::string message;
    ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
    for (int32_t lesson = kFirstLesson; lesson <= kLastLesson; ++lesson) {
        ResourceData data{};
        ASSERT_EQ(gPlatform.resources->FindData(static_cast<uint16_t>(1000 + lesson), &data),
                  kResourceFound);
        const uint32_t u = ReadBigEndian16(data.bytes + 8);
        const uint32_t c =
            std::min<uint32_t>(ReadBigEndian16(data.bytes + 6), data.size - kResourceHeaderSize);
        const Bytes packed(data.bytes + kResourceHeaderSize, data.bytes + kResourceHeaderSize + c);
        const ModelResult model = ModelDecode(packed, u);
        ASSERT_FALSE(model.broken) << lesson;
        ASSERT_EQ(model.out.size(), u) << lesson;
        Bytes decoded;
        int32_t code = 0;
        ASSERT_TRUE(Decode(packed, u, &decoded, &code)) << lesson << " code " << code;
        EXPECT_EQ(decoded, model.out) << "lesson " << lesson;
    }
    ReleaseAlmanac();
}

}  // namespace
}  // namespace tav::test
