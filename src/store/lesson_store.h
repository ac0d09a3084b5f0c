// The lesson store: finding a lesson's resource and decompressing it.
//
// A lesson resource is a 10-byte header (big-endian 16-bit fields: block
// length L, two uninterpreted words, compressed size C, uncompressed size U),
// C bytes of PalmDOC-compressed data and four zero bytes. Resource ID =
// lesson + 1000 (mod 65536); lesson 31767 is the outline, resource 32767.
//
// Cost: one allocation of U + kDocumentPadding bytes and one pass over the
// data per call.
// Nothing is cached: each call fetches and decompresses again.
#pragma once

#include <cstdint>

namespace tav {

// Error codes stored in the optional error slot.
constexpr int32_t kLoadNoResource = 1;  // no resource with the computed ID
constexpr int32_t kLoadUnloadable = 2;  // size 0, unloadable, or no memory for the output
constexpr int32_t kLoadBadBlock = 3;    // L below 5, C of 0, or a resource too short for its header
constexpr int32_t kLoadEmpty = 4;       // U of 0
constexpr int32_t kLoadBufferError = 5;  // the data did not decode to exactly U bytes
constexpr int32_t kLoadMalformed = 6;    // a lesson whose records do not walk cleanly

constexpr int32_t kOutlineLesson = 31767;  // the outline's "lesson number"
constexpr uint32_t kResourceHeaderSize = 10;
constexpr uint32_t kResourceTrailerSize = 4;
// Zero bytes after a loaded document: its end marker and two more.
constexpr uint32_t kDocumentPadding = 3;

// The text of the message box shown when compressed data is damaged.
extern const char16_t kBufferErrorText[];

// The almanac's lessons are numbered 1 to 163.
constexpr int32_t kFirstLesson = 1;
constexpr int32_t kLastLesson = 163;
constexpr bool IsLessonNumber(int32_t n) {
    return n >= kFirstLesson && n <= kLastLesson;
}

// Loads lesson `lesson` (1..163, or kOutlineLesson) through gPlatform.resources.
// A lesson's document (not the outline's, which has records of its own) is
// walked before it is handed out: one that starts at its end marker or whose
// records run past its bytes, or whose compressed data holds more than its
// header's uncompressed size (the rest of the lesson cut off), fails with kLoadMalformed, so that
// no reader shows or copies part of a damaged lesson as if it were whole. Returns a new buffer
// holding the U document bytes followed by kDocumentPadding zero bytes (the end marker at index U
// first); the caller owns it and releases it with tav::Free. On failure returns nullptr and, when
// `error` is given, stores a kLoad* code in it. A lesson below 1 returns nullptr and leaves *error
// untouched. `bufferSize` (optional, out) receives the buffer's size, U + kDocumentPadding, on
// success only.
uint8_t* LoadLesson(int32_t lesson, int32_t* error, uint32_t* bufferSize = nullptr);

// LoadLesson that also stores what the walk found in *check (optional;
// written when the document was decoded, problem kDocumentSound otherwise).
struct DocumentCheck;
uint8_t* LoadLessonChecked(int32_t lesson, int32_t* error, DocumentCheck* check,
                           uint32_t* bufferSize = nullptr);

// A sentence for a kLoad* code, for messages of the tools and display-less modes.
const char* LoadErrorText(int32_t code);

// Decodes `c` bytes of PalmDOC data at `in` into a new buffer of
// u + kDocumentPadding bytes (the u bytes, then zeros from index u on). Owned by the caller,
// released with Free. Fails with kLoadEmpty (u == 0), kLoadUnloadable (no memory) or
// kLoadBufferError (the data did not make exactly u bytes, or a token reached
// outside the input or before the output's start); only the last shows the
// "UnCompress() buffer error!" box. Never reads past in + c.
// `used` (optional, out) receives how many of the `c` bytes made the u bytes,
// on success only (0 otherwise): fewer than `c` when data is left over.
uint8_t* UnCompress(const uint8_t* in, uint32_t c, uint32_t u, int32_t* error,
                    uint32_t* used = nullptr);

// Reads a big-endian 16-bit number.
inline uint16_t ReadBigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace tav
