// The lesson resource layout, as the lesson store reads it:
//   0  L  block length = resource size - 6 = C + 8   (big-endian 16 bits)
//   2  0  (not interpreted by the reader; written as 0)
//   4  0  (not interpreted by the reader; written as 0)
//   6  C  compressed size
//   8  U  uncompressed size
//  10     C bytes of PalmDOC data, then four zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tav::tools {

constexpr int kBlobOk = 0;
constexpr int kBlobEmpty = 1;     // a document must have at least one byte
constexpr int kBlobTooLong = 2;   // more than 65,535 bytes of document
constexpr int kBlobTooLarge = 3;  // the compressed block would not fit 16 bits

constexpr size_t kMaxDocumentBytes = 65535;
// L = C + 8 must fit 16 bits.
constexpr size_t kMaxCompressedBytes = 65535 - 8;

// Compresses `size` document bytes into one resource blob in *out.
// On failure returns a kBlob* code and leaves *out empty. `compressed`, when
// given, receives the compressed size on success or on kBlobTooLarge.
int MakeResourceBlob(const uint8_t* document, size_t size, std::vector<uint8_t>* out,
                     size_t* compressed = nullptr);

// A sentence for a kBlob* code, for error messages.
const char* BlobErrorText(int code);

}  // namespace tav::tools
