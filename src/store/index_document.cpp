/*
 * Walks an outline document in place. ReadIndexRecord checks one record against the given bytes
 * and reports the record, the end record, or a record that leaves the bytes. IndexRecordsLength
 * chains those calls through each record's next offset until it reaches the end record.
 */
#include "store/index_document.h"

namespace tav {

int32_t ReadIndexRecord(const uint8_t* document, uint32_t size, uint32_t offset, IndexRecord* out) {
    // The three bytes up to the attribute must lie inside before at[2] is read; once offset <
    // size, size - offset cannot underflow.
    if (document == nullptr || offset >= size || size - offset < 3)
        return kIndexRecordOutside;
    const uint8_t* at = document + offset;
    if (at[2] == 0)
        return kIndexRecordEnd;
    if (size - offset < kIndexRecordHeader + 1)
        return kIndexRecordOutside;
    uint32_t end = offset + kIndexRecordHeader;
    // Scans for the text's 0 from the first text byte; e.g. offset 0, text "ab": end stops at 6,
    // textLength 2, next 7.
    while (end < size && document[end] != 0)
        ++end;
    if (end >= size)
        return kIndexRecordOutside;
    *out = IndexRecord{ReadLittleEndian16(at),
                       at[2],
                       at[3],
                       offset + kIndexRecordHeader,
                       end - offset - kIndexRecordHeader,
                       end + 1};
    return kIndexRecordRead;
}

int32_t IndexRecordsLength(const uint8_t* document, uint32_t size) {
    uint32_t offset = 0;
    IndexRecord record{};
    for (;;) {
        const int32_t read = ReadIndexRecord(document, size, offset, &record);
        if (read == kIndexRecordEnd)
            return offset <= INT32_MAX ? static_cast<int32_t>(offset) : -1;
        if (read != kIndexRecordRead)
            return -1;
        offset = record.next;
    }
}

}  // namespace tav
