/*
 * Turns an uncompressed lesson document into one lesson resource. It PalmDOC-compresses the
 * document, then writes a zeroed header with big-endian length fields filled in, the compressed
 * bytes, and a zeroed trailer.
 */
#include "common/resource_blob.h"

#include "common/palmdoc.h"
#include "store/lesson_store.h"

namespace tav::tools {
namespace {

// Writes into bytes already allocated and keeps only the low 16 bits of value; the size checks in
// MakeResourceBlob make sure no higher bits are set.
void PutBigEndian16(std::vector<uint8_t>* out, size_t at, size_t value) {
    (*out)[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
    (*out)[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

int MakeResourceBlob(const uint8_t* document, size_t size, std::vector<uint8_t>* out,
                     size_t* compressed) {
    out->clear();
    if (size == 0)
        return kBlobEmpty;
    // The uncompressed size is checked before compressing, because it must fit the 16-bit field at
    // offset 8.
    if (size > kMaxDocumentBytes)
        return kBlobTooLong;
    std::vector<uint8_t> data = PalmDocCompress(document, size);
    if (compressed != nullptr)
        *compressed = data.size();
    // *compressed is set before this check, so a caller can report how large the block came out.
    if (data.size() > kMaxCompressedBytes)
        return kBlobTooLarge;

    // For example, 1,000 bytes compressing to 600 give 0x0260 at 0, 0x0258 at 6 and 0x03E8 at 8;
    // every other header byte stays zero from this assign.
    out->assign(kResourceHeaderSize, 0);
    PutBigEndian16(out, 0, data.size() + 8);
    PutBigEndian16(out, 6, data.size());
    PutBigEndian16(out, 8, size);
    out->insert(out->end(), data.begin(), data.end());
    out->insert(out->end(), kResourceTrailerSize, 0);
    return kBlobOk;
}

const char* BlobErrorText(int code) {
    switch (code) {
        case kBlobOk:
            return "no error";
        case kBlobEmpty:
            return "the document is empty; a lesson needs at least one byte";
        case kBlobTooLong:
            return "the document is longer than 65,535 bytes, the most a resource can describe";
        case kBlobTooLarge:
            return "the compressed block would not fit the 16-bit size fields of a resource";
        default:
            return "unknown error";
    }
}

}  // namespace tav::tools
