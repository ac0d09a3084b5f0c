// Append onto whatever another program left on the clipboard: any bytes, of
// any length, in the Unicode text and the Rich Text blocks at once, with
// memory that may run out at any allocation. Append must take the other
// program's bytes only up to their terminator and the block's end, end its
// result with the lesson (text) or the closing (Rich Text), leave the
// clipboard as it was whenever it fails, and never keep a block allocated.
//
// Input: 1 byte of flags (bit 0: Unicode Hebrew, so Rich Text beside the text; bit 1:
// Reverse; bits 2-7: the allocation that fails, 0 for none), 2 bytes N
// (little-endian), N bytes of the Unicode text block, the rest the Rich
// Text block. The lesson appended is one fixed short document.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "clipboard/copy_lesson.h"
#include "clipboard/rtf.h"
#include "fuzz_check.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "strict_clipboard.h"
#include "view/text_view.h"

namespace {

using tav::fuzz::Check;

using tav::fuzz::Blocks;
using tav::fuzz::StrictClipboard;

constexpr uint32_t kRtfFormat = tav::fuzz::kRegisteredFormat;

// The other program's text up to its first 0 unit or the block's end.
std::string TextBefore(const std::string& block) {
    size_t size = 0;
    while (size + 1 < block.size() && !(block[size] == 0 && block[size + 1] == 0))
        size += 2;
    return block.substr(0, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const uint8_t flags = data[0];
    const size_t textSize = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string text(reinterpret_cast<const char*>(data + 3), textSize);
    const std::string rtf(reinterpret_cast<const char*>(data + 3 + textSize), size - 3 - textSize);
    const int64_t live = tav::AllocLiveBlocks();

    tav::ResetAppState();
    const bool richText = (flags & 1) != 0;
    tav::gApp.font.asciiBase = richText ? 1488 : 224;
    tav::gApp.appFlags = (flags & 2) != 0 ? tav::FlagReverse : 0;

    StrictClipboard clipboard;
    tav::gPlatform = tav::Platform{};
    tav::gPlatform.clipboard = &clipboard;
    clipboard.blocks[tav::kCfUnicodeText] = text;
    clipboard.blocks[kRtfFormat] = rtf;
    const Blocks old = clipboard.blocks;

    // "ab" as a Hebrew run, then an English line.
    static const uint8_t kLesson[] = {0x90, 0x00, 'a', 'b', 0, 0x01, 0x00, 'H', 'i', 0, 0, 0, 0};
    auto* document = static_cast<uint8_t*>(tav::Alloc(sizeof kLesson));
    Check(document != nullptr);
    std::memcpy(document, kLesson, sizeof kLesson);
    tav::TextView view{};
    view.document = document;

    if ((flags >> 2) != 0)
        tav::AllocFailAfter(static_cast<int32_t>(flags >> 2) - 1);
    const int result = tav::CopyLesson(&view, tav::gApp.font.asciiBase, tav::ReverseOption(),
                                       tav::gApp.mainWindow, tav::ClipboardAction::kAppend);
    tav::AllocFailAfter(-1);
    Check(!clipboard.isOpen());
    if (result != tav::kOk) {
        Check(result == tav::kNoMemory || result == tav::kAppendTooLarge);
        Check(clipboard.blocks == old);
    } else if (richText) {
        // Rich Text, with the text beside it.
        Check(clipboard.blocks.count(kRtfFormat) == 1);
        const std::string& made = clipboard.blocks[kRtfFormat];
        const size_t end = made.find('\0');
        Check(end != std::string::npos && end + 1 == made.size());
        Check(end >= tav::kRtfClosingSize);
        Check(made.compare(end - tav::kRtfClosingSize, tav::kRtfClosingSize, tav::kRtfClosing) ==
              0);
    } else {
        Check(clipboard.blocks.size() == 1);
        const std::string& made = clipboard.blocks[tav::kCfUnicodeText];
        const std::string kept = TextBefore(text);
        // The other program's text as it was, then the lesson, terminated once.
        Check(made.size() > kept.size() + 2 && made.compare(0, kept.size(), kept) == 0);
        Check(made.size() % 2 == 0);
        Check(made[made.size() - 1] == 0 && made[made.size() - 2] == 0);
        Check(TextBefore(made).size() == made.size() - 2);
    }

    tav::Free(document);
    tav::ReleaseConversionBuffer(&tav::gConversion);
    tav::gPlatform = tav::Platform{};
    Check(tav::AllocLiveBlocks() == live);
    return 0;
}
