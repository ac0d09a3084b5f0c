/*
 * Renders a whole document as CR LF plain text in two passes. AllocPlainText walks the records to
 * size a buffer, and RenderPlainText runs the shared copy walk into an Output sink that writes
 * only up to the buffer's capacity. Once the sink is full it sets its overflow flag, which also
 * stops the walk. The caller then gets a terminated prefix and, unless a conversion ran out of
 * memory, the overflow message.
 */
#include "clipboard/plain_text.h"

#include "clipboard/copy_walk.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "store/display_text.h"
#include "store/document.h"

namespace tav {

const char16_t kPlainTextOverflowText[] = u"(obuf > (start + size))";

char16_t* AllocPlainText(const uint8_t* document, uint32_t* sizeBytes) {
    uint32_t lines = 0;
    uint32_t dashes = 0;
    uint32_t indents = 0;
    DocumentRecord record{};
    const uint8_t* at = document;
    for (; ReadRecord(at, &record); at = record.next) {
        lines += HasGap(record.attribute) ? 2 : 1;
        if (IsRuleRecord(record.attribute))
            dashes += static_cast<uint32_t>(RuleWidthHyphens(record.parameter));
        else
            indents += Indent(record.parameter);
    }
    const auto length = static_cast<uint32_t>(at - document);
    // The stored byte span, half of it again, two units (CR LF) per line, the hyphens, the indent
    // spaces and one terminator; for example, 100 bytes over 4 lines with no rules or indents
    // gives 100 + 50 + 8 + 1 = 159 units.
    const uint32_t units = length + length / 2 + 2 * lines + dashes + indents + 1;
    auto* buffer = AllocArray<char16_t>(units);
    if (buffer != nullptr)
        *sizeBytes = units * 2;
    return buffer;
}

namespace {

// Writes into the buffer up to its capacity; afterwards only notes that
// the text did not fit.
struct Output {
    char16_t* buffer;
    uint32_t capacity;  // units
    uint32_t used;
    bool overflow;

    void Put(char16_t c) {
        if (used < capacity)
            buffer[used++] = c;
        else
            overflow = true;
    }
    void Repeat(char16_t c, uint32_t n) {
        for (uint32_t i = 0; i < n && !overflow; ++i)
            Put(c);
    }
    bool Stopped() const { return overflow; }
    // With no range every slice keeps its reading end, so lineEnd is true for every record here.
    void EndLine(uint8_t attribute, bool lineEnd) {
        if (!lineEnd)
            return;
        Repeat(u'\r', 1);
        Repeat(u'\n', 1);
        if (HasGap(attribute)) {
            Repeat(u'\r', 1);
            Repeat(u'\n', 1);
        }
    }
    // Terminates what was written, dropping the last unit if there is no
    // room for the 0.
    void Terminate() {
        if (capacity == 0)
            return;
        if (used == capacity)
            --used;
        buffer[used] = 0;
    }
};

}  // namespace

int RenderPlainText(const uint8_t* document, char16_t* buffer, uint32_t sizeBytes,
                    ConversionMode hebrew, WindowHandle owner) {
    Output out{buffer, sizeBytes / 2, 0, false};
    const int result = copy_walk::Walk(document, nullptr, hebrew, out);
    // Success needs a free unit left for the 0; filling the buffer exactly counts as not fitting.
    if (result == kOk && !out.overflow && out.used < out.capacity) {
        buffer[out.used] = 0;
        return kOk;
    }
    out.Terminate();
    // A conversion failure returns without showing a message.
    if (result == kNoMemory)
        return result;
    ShowMessageBox(owner, kPlainTextOverflowText, nullptr, kMbOk);
    return kPlainTextOverflow;
}

}  // namespace tav
