#include "store/lesson_store.h"

#include <bit>
#include <cstring>

#include "store/document.h"

#include "platform/alloc.h"
#include "platform/platform.h"

namespace tav {

const char16_t kBufferErrorText[] = u"UnCompress() buffer error!";

namespace {

void SetError(int32_t* error, int32_t code) {
    if (error != nullptr)
        *error = code;
}

// The bytes of `word` that start a token (1..8 or 0x80 and above) marked
// by their high bit; the others (0 and 9..0x7F) stand for themselves.
constexpr uint64_t TokenBytes(uint64_t word) {
    constexpr uint64_t kHigh = 0x8080808080808080u;
    constexpr uint64_t kOnes = 0x0101010101010101u;
    // With every high bit set no byte borrows from the next: a byte below
    // 0x80 keeps its high bit through "- 9" only when it is 9 or more, and
    // through "- 1" only when it is not 0.
    const uint64_t below9 = ~((word | kHigh) - 9 * kOnes) & kHigh;
    const uint64_t zero = ~((word | kHigh) - kOnes) & kHigh;
    return (word & kHigh) | (below9 & ~zero);
}

// Every byte value in every place of a word, beside plain bytes and beside
// token bytes, is marked as a byte-at-a-time test would mark it.
constexpr bool TokenBytesMarkEachByte() {
    for (uint64_t b = 0; b < 256; ++b) {
        const bool token = (b >= 1 && b <= 8) || b >= 0x80;
        for (int place = 0; place < 8; ++place) {
            const uint64_t shift = 8u * static_cast<uint64_t>(place);
            for (const uint64_t fill : {uint64_t{'a'}, uint64_t{0}, uint64_t{0x80}, uint64_t{9}}) {
                const uint64_t others = fill * 0x0101010101010101u & ~(uint64_t{0xFF} << shift);
                const uint64_t marks = TokenBytes(others | (b << shift));
                const bool fillToken = (fill >= 1 && fill <= 8) || fill >= 0x80;
                const uint64_t othersMarked =
                    fillToken ? 0x8080808080808080u & ~(uint64_t{0xFF} << shift) : 0;
                if (marks != ((token ? uint64_t{0x80} << shift : 0) | othersMarked))
                    return false;
            }
        }
    }
    return true;
}
static_assert(TokenBytesMarkEachByte());

}  // namespace

uint8_t* UnCompress(const uint8_t* in, uint32_t c, uint32_t u, int32_t* error, uint32_t* used) {
    if (used != nullptr)
        *used = 0;
    if (u == 0) {
        SetError(error, kLoadEmpty);
        return nullptr;
    }
    // The document's end marker at index u, and two more zeros so that
    // walking even a damaged document (one whose last record is cut short)
    // meets an end marker inside the buffer.
    auto* buffer = static_cast<uint8_t*>(Alloc(size_t{u} + kDocumentPadding));
    if (buffer == nullptr) {
        SetError(error, kLoadUnloadable);
        return nullptr;
    }
    const uint8_t* inPos = in;
    const uint8_t* const inLimit = in + c;
    uint8_t* out = buffer;
    uint8_t* const outLimit = buffer + u;
    bool broken = false;  // a token reached outside the input or the output

    // While the input holds 8 plain bytes and a whole token more (at most 9
    // bytes) before inLimit, and 24 bytes of output room remain (8 plain
    // bytes, then a token's at most 10, copied in chunks of up to 16), no
    // token needs a bounds check of its own: the loop's test is the only
    // one. Each turn copies the plain bytes up to the next token as one
    // 8-byte word, then decodes that token. The rest, near either end,
    // takes the careful path below, which clips at the output's end.
    constexpr ptrdiff_t kTurnIn = 17;
    constexpr ptrdiff_t kTurnOut = 24;
    while (inLimit - inPos >= kTurnIn && outLimit - out >= kTurnOut) {
        uint64_t word = 0;
        std::memcpy(&word, inPos, 8);
        std::memcpy(out, inPos, 8);
        const uint64_t tokens = TokenBytes(word);
        if (tokens == 0) {
            inPos += 8;
            out += 8;
            continue;
        }
        const int plain = (std::endian::native == std::endian::little ? std::countr_zero(tokens)
                                                                      : std::countl_zero(tokens)) /
                          8;
        inPos += plain;
        out += plain;
        const uint8_t b = *inPos++;
        if (b <= 0x08) {
            // A literal run: 8 bytes copied, b of them kept.
            std::memcpy(out, inPos, 8);
            out += b;
            inPos += b;
        } else if (b <= 0xBF) {
            const uint32_t pair = (uint32_t{b} << 8) | *inPos++;
            const uint32_t distance = (pair >> 3) & 0x7FF;
            const uint32_t length = (pair & 7) + 3;
            if (distance == 0 || distance > static_cast<uint32_t>(out - buffer)) {
                broken = true;
                break;
            }
            const uint8_t* from = out - distance;
            if (distance >= 8) {
                // Eight bytes at a time: each chunk reads only bytes written
                // before it (at least 8 back), so the copy stays the
                // repetition an overlapping reference means.
                std::memcpy(out, from, 8);
                std::memcpy(out + 8, from + 8, 8);
            } else {
                // Closer than 8 bytes, the source runs into what this very
                // copy writes: byte by byte.
                for (uint32_t k = 0; k < length; ++k)
                    out[k] = from[k];
            }
            out += length;
        } else {
            // A space followed by a character of 0x40..0x7F.
            out[0] = 0x20;
            out[1] = b ^ 0x80;
            out += 2;
        }
    }

    while (!broken && inPos < inLimit && out < outLimit) {
        const uint8_t b = *inPos++;
        if (b == 0x00 || (b >= 0x09 && b <= 0x7F)) {
            *out++ = b;
        } else if (b <= 0x08) {
            // A literal run: the next b bytes as they are.
            for (uint8_t k = 0; k < b && out < outLimit; ++k) {
                if (inPos >= inLimit) {
                    broken = true;
                    break;
                }
                *out++ = *inPos++;
            }
        } else if (b <= 0xBF) {
            // A back-reference: 11 bits of distance, 3 bits of length - 3.
            if (inPos >= inLimit) {
                broken = true;
                break;
            }
            const uint32_t word = (uint32_t{b} << 8) | *inPos++;
            const uint32_t distance = (word >> 3) & 0x7FF;
            const uint32_t length = (word & 7) + 3;
            if (distance == 0 || distance > static_cast<uint32_t>(out - buffer)) {
                broken = true;
                break;
            }
            // Byte by byte, so that an overlapping copy repeats what it just wrote.
            for (uint32_t k = 0; k < length && out < outLimit; ++k, ++out)
                *out = *(out - distance);
        } else {
            // A space followed by a character of 0x40..0x7F.
            *out++ = 0x20;
            if (out < outLimit)
                *out++ = b ^ 0x80;
        }
    }

    if (broken || out != outLimit) {
        Free(buffer);
        ShowMessageBox(0, kBufferErrorText, nullptr, kMbOk);
        SetError(error, kLoadBufferError);
        return nullptr;
    }
    buffer[u] = 0;
    buffer[u + 1] = 0;
    buffer[u + 2] = 0;
    if (used != nullptr)
        *used = static_cast<uint32_t>(inPos - in);
    return buffer;
}

uint8_t* LoadLesson(int32_t lesson, int32_t* error, uint32_t* bufferSize) {
    return LoadLessonChecked(lesson, error, nullptr, bufferSize);
}

uint8_t* LoadLessonChecked(int32_t lesson, int32_t* error, DocumentCheck* check,
                           uint32_t* bufferSize) {
    if (check != nullptr)
        *check = DocumentCheck{kDocumentSound, 0, 0};
    // Below 1 (and so every negative number, INT32_MIN included) is no lesson.
    if (lesson < 1)
        return nullptr;
    const auto id = static_cast<uint16_t>(static_cast<uint32_t>(lesson) + 1000u);
    ResourceData data{};
    const int found = gPlatform.resources == nullptr ? kResourceMissing
                                                     : gPlatform.resources->FindData(id, &data);
    if (found == kResourceMissing) {
        SetError(error, kLoadNoResource);
        return nullptr;
    }
    if (found != kResourceFound || data.size == 0 || data.bytes == nullptr) {
        SetError(error, kLoadUnloadable);
        return nullptr;
    }
    // The header is read only when the resource holds it all; a shorter one
    // is a block too short to describe itself.
    if (data.size < kResourceHeaderSize) {
        SetError(error, kLoadBadBlock);
        return nullptr;
    }
    const uint16_t blockLength = ReadBigEndian16(data.bytes);
    const uint16_t compressed = ReadBigEndian16(data.bytes + 6);
    if (blockLength < 5 || compressed == 0) {
        SetError(error, kLoadBadBlock);
        return nullptr;
    }
    const uint16_t uncompressed = ReadBigEndian16(data.bytes + 8);
    // A header that claims more data than the resource holds is decoded only
    // as far as the resource goes, so a cut-short resource ends as damaged
    // data instead of a read past its end.
    uint32_t available = data.size - kResourceHeaderSize;
    if (available > compressed)
        available = compressed;
    uint32_t used = 0;
    uint8_t* document =
        UnCompress(data.bytes + kResourceHeaderSize, available, uncompressed, error, &used);
    if (document == nullptr)
        return document;
    if (lesson != kOutlineLesson) {
        DocumentCheck walk = CheckDocument(document, uncompressed);
        // Data left over once the declared size is reached means the header
        // understates the lesson: what it declares is only its beginning.
        if (!DocumentUnreadable(walk) && used < available)
            walk = DocumentCheck{kDocumentDataPastSize, uncompressed, available - used};
        if (check != nullptr)
            *check = walk;
        if (DocumentUnreadable(walk)) {
            Free(document);
            SetError(error, kLoadMalformed);
            return nullptr;
        }
    }
    if (bufferSize != nullptr)
        *bufferSize = uint32_t{uncompressed} + kDocumentPadding;
    return document;
}

const char* LoadErrorText(int32_t code) {
    switch (code) {
        case kLoadNoResource:
            return "no such resource";
        case kLoadUnloadable:
            return "the resource is empty or cannot be loaded";
        case kLoadBadBlock:
            return "the resource header is damaged (block length below 5, compressed size 0, or "
                   "shorter than its 10-byte header)";
        case kLoadEmpty:
            return "the resource holds an empty document (uncompressed size 0)";
        case kLoadBufferError:
            return "the compressed data is damaged or cut short";
        case kLoadMalformed:
            return "the lesson's document is damaged";
        default:
            return "unknown error";
    }
}

}  // namespace tav
