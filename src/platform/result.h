// The result codes of the core's operations. 0 is success, and a failure
// that means the same wherever it happens has one code under one name
// here, so a caller tests every operation's "no memory" the same way. An
// operation may add small positive codes of its own, declared beside it,
// for outcomes only it has (a search that found nothing, a text that did
// not fit). The platform interfaces keep their own codes (file_io.h,
// registry.h, resources.h): they describe the system, not the program.
#pragma once

#include <cstdint>

namespace tav {

constexpr int32_t kOk = 0;
// There was no document to work on (a null one): nothing changed.
constexpr int32_t kNoDocument = 2;
// The object to work on is missing: no view, no clipboard to be had.
constexpr int32_t kMissing = -1;
// An allocation failed; the operation kept nothing half-done.
constexpr int32_t kNoMemory = -2;
// The input is damaged and was refused as a whole.
constexpr int32_t kMalformed = -4;
// A size that cannot be used: below 1, or a result that would not fit.
constexpr int32_t kBadSize = -5;

}  // namespace tav
