// The almanac's source text as the build tool compiles it, on arbitrary
// text: every error carries its place and a message, and whatever compiles
// is a document the reader walks cleanly to its end (a lesson) or an outline
// whose records all read up to its end record.
//
// Input: 1 byte (even: a lesson source, odd: the outline source), then the
// text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/almanac_source.h"
#include "fuzz_check.h"
#include "store/document.h"
#include "store/index_document.h"

using tav::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 100000)
        return 0;
    const bool outline = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<uint8_t> document;
    std::vector<tav::tools::SourceError> errors;
    const bool compiled =
        outline ? tav::tools::CompileOutlineSource("fuzz.txt", text, &document, &errors)
                : tav::tools::CompileLessonSource("fuzz.txt", text, &document, &errors);
    Check(compiled == errors.empty());
    for (const tav::tools::SourceError& error : errors) {
        Check(!error.message.empty());
        Check(!tav::tools::FormatSourceError(error).empty());
    }
    if (!compiled)
        return 0;
    if (outline) {
        tav::IndexRecord record{};
        uint32_t offset = 0;
        int32_t read = tav::kIndexRecordRead;
        while ((read = tav::ReadIndexRecord(document.data(), static_cast<uint32_t>(document.size()),
                                            offset, &record)) == tav::kIndexRecordRead) {
            Check(record.next > offset);
            offset = record.next;
        }
        Check(read == tav::kIndexRecordEnd);
    } else {
        // The loader appends the end marker and its padding.
        document.insert(document.end(), 3, 0);
        const tav::DocumentCheck check =
            tav::CheckDocument(document.data(), static_cast<uint32_t>(document.size() - 3));
        Check(!tav::DocumentUnreadable(check));
    }
    return 0;
}
