// Arbitrary UTF-16 text as a copied lesson: the size count of the Rich Text
// body must never fall below what is written (the writer trusts it and
// writes without checks), and the body must be ASCII without a 0 inside.
// The first byte also splits off old bytes for a merged document.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "clipboard/rtf.h"
#include "platform/alloc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 200000)
        return 0;
    const size_t oldSize = data[0] % 4 == 0 ? size / 3 : 0;
    const uint8_t* rest = data + 1 + oldSize;
    const size_t units = (size - 1 - oldSize) / 2;
    // Units that are 0 would end the text early; 0 becomes a line end,
    // which is worth more to the counting anyway.
    auto* text = tav::AllocArray<char16_t>(units + 1);
    if (text == nullptr)
        return 0;
    for (size_t i = 0; i < units; ++i) {
        char16_t unit = 0;
        std::memcpy(&unit, rest + 2 * i, 2);
        text[i] = unit == 0 ? u'\n' : unit;
    }
    text[units] = 0;

    size_t length = 0;
    char* body = tav::MakeRtfBody(text, &length);
    if (body != nullptr) {
        if (length > tav::CountRtfBody(text) || std::strlen(body) != length)
            __builtin_trap();
        for (size_t i = 0; i < length; ++i) {
            if (static_cast<unsigned char>(body[i]) > 0x7E)
                __builtin_trap();
        }
        if (length < tav::kRtfLineBreakSize ||
            std::memcmp(body + length - tav::kRtfLineBreakSize, tav::kRtfLineBreak,
                        tav::kRtfLineBreakSize) != 0)
            __builtin_trap();
    }

    // Merged onto old bytes (none of them 0, as the clipboard's copy ends at
    // its first 0): the document is as long as it says, and its end is the
    // body and the closing.
    auto* old = tav::AllocArray<char>(oldSize);
    if (old != nullptr) {
        for (size_t i = 0; i < oldSize; ++i)
            old[i] = data[1 + i] == 0 ? '}' : static_cast<char>(data[1 + i]);
        size_t documentLength = 0;
        char* document = tav::MakeRtfDocument(old, oldSize, text, &documentLength);
        if (document != nullptr) {
            if (std::strlen(document) != documentLength || documentLength > oldSize + length + 255)
                __builtin_trap();
            if (body != nullptr &&
                std::memcmp(document + documentLength - tav::kRtfClosingSize - length, body,
                            length) != 0)
                __builtin_trap();
            tav::Free(document);
        }
        tav::Free(old);
    }
    tav::Free(body);
    tav::Free(text);
    return 0;
}
