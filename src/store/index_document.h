// The outline's record format, shared by the outline view and the
// bookmarks page that is put in front of it.
//
// An IndexDocument is a run of IndexRecords with nothing between them:
//   IndexId (2 bytes, low byte first), attribute, level, text up to and
//   including a 0 byte.
// A record whose attribute byte is 0 ends the document; the records the
// program writes itself end with five 0 bytes. Offsets into a document are
// 16 bits, so a document holds at most 65,535 bytes.
//
// IndexId:    0x8000 group | 0x4000 lesson entry | 0x3FFF number
// attribute:  0x80 shown | 0x40 expanded | 0x1F StyleCode
//
// Every reader here walks only the bytes it is given: a document whose end
// record does not lie inside them is reported, never read past.
#pragma once

#include <cstdint>

namespace tav {

constexpr uint16_t kIndexGroup = 0x8000;
constexpr uint16_t kIndexLesson = 0x4000;
constexpr uint16_t kIndexNumber = 0x3FFF;
constexpr uint8_t kIndexShown = 0x80;
constexpr uint8_t kIndexExpanded = 0x40;

// IndexId, attribute and level before the text.
constexpr uint32_t kIndexRecordHeader = 4;
// The end record the program writes: IndexId 0, attribute 0, level 0, no text.
constexpr uint32_t kIndexEndRecordSize = 5;
// The most bytes a document may hold, its end record included.
constexpr uint32_t kMaxIndexDocument = 0xFFFF;

// A document and the number of its bytes that may be read (for one from
// LoadLesson: the decompressed bytes and the zeros after them). Whoever holds
// the record owns `bytes` and releases it with Free; nullptr is no document.
struct IndexDocument {
    uint8_t* bytes;
    uint32_t size;
};

// One record read in place.
struct IndexRecord {
    uint16_t id;
    uint8_t attribute;
    uint8_t level;
    uint32_t textOffset;  // document offset of the text
    uint32_t textLength;  // bytes before the text's 0
    uint32_t next;        // offset of the following record
};

// Results of ReadIndexRecord.
constexpr int32_t kIndexRecordRead = 1;
constexpr int32_t kIndexRecordEnd = 0;       // the end record: attribute 0
constexpr int32_t kIndexRecordOutside = -1;  // the record leaves the bytes

// Reads the record at `offset` of the `size` bytes at `document`. A record
// counts as inside when its header and its text's 0 byte are; the end record
// when its attribute byte is. *out (required) is written only for a record.
int32_t ReadIndexRecord(const uint8_t* document, uint32_t size, uint32_t offset, IndexRecord* out);

// The offset of the document's end record, which is the length of its
// records; -1 when the walk leaves the bytes before it meets one.
int32_t IndexRecordsLength(const uint8_t* document, uint32_t size);

// The little-endian 16-bit number at `p`.
inline uint16_t ReadLittleEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace tav
