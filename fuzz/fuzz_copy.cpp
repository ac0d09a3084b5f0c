// An arbitrary document copied and appended as the Copy commands do, at
// each letter base and with Reverse on and off, onto whatever the clipboard
// held: the text handed to the clipboard must be terminated and of the size
// given, a Rich Text document must open with the header and end with the
// closing, and a command that fails must leave the clipboard as it was.
//
// Input: 1 byte of flags (bits 0-1: letter base 97, 224, 1488; bit 2:
// Reverse; bit 3: Append), 1 byte N, N bytes held on the clipboard before
// (as Unicode text for the lower bases, as Rich Text otherwise), then the
// document, which gets the three zero bytes LoadLesson appends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const size_t held = std::min<size_t>(data[1], size - 2);
    const uint8_t* document = data + 2 + held;
    const size_t length = size - 2 - held;
    if (length > 65535 - 3)
        return 0;
    const int64_t live = tav::AllocLiveBlocks();

    static const int32_t kBases[] = {97, 224, 1488, 1488};
    tav::ResetAppState();
    tav::gApp.font.asciiBase = kBases[flags & 3];
    tav::gApp.appFlags = (flags & 4) != 0 ? tav::FlagReverse : 0;
    const bool append = (flags & 8) != 0;

    StrictClipboard clipboard;
    tav::gPlatform = tav::Platform{};
    tav::gPlatform.clipboard = &clipboard;
    const uint32_t rtf = clipboard.RegisterFormat(tav::kRichTextFormatName);
    const bool richText = tav::gApp.font.asciiBase > 256;
    // What another program left, unterminated as often as not.
    const std::string before(reinterpret_cast<const char*>(data + 2), held);
    clipboard.blocks[richText ? rtf : tav::kCfUnicodeText] = before;
    const Blocks old = clipboard.blocks;

    auto* bytes = static_cast<uint8_t*>(tav::Alloc(length + 3));
    Check(bytes != nullptr);
    if (length > 0)
        std::memcpy(bytes, document, length);
    bytes[length] = bytes[length + 1] = bytes[length + 2] = 0;
    tav::TextView view{};
    view.document = bytes;

    const int result =
        tav::CopyLesson(&view, tav::gApp.font.asciiBase, tav::ReverseOption(), tav::gApp.mainWindow,
                        append ? tav::ClipboardAction::kAppend : tav::ClipboardAction::kCopy);
    Check(!clipboard.isOpen());
    if (result != tav::kOk) {
        Check(clipboard.blocks == old);
    } else if (richText) {
        const std::string made = clipboard.blocks[rtf];
        // Merged onto what was there, or a document of its own.
        const size_t end = made.find('\0');
        Check(end != std::string::npos && end >= tav::kRtfClosingSize);
        Check(append || end >= tav::kRtfHeaderSize + tav::kRtfClosingSize);
        Check(made.compare(end - tav::kRtfClosingSize, tav::kRtfClosingSize, tav::kRtfClosing) ==
              0);
        Check(made.compare(0, tav::kRtfHeaderSize, tav::kRtfHeader) == 0 || append);
    } else {
        const std::string made = clipboard.blocks[tav::kCfUnicodeText];
        bool terminated = false;
        for (size_t i = 0; i + 1 < made.size() && !terminated; i += 2)
            terminated = made[i] == 0 && made[i + 1] == 0;
        Check(terminated);
    }

    tav::Free(bytes);
    tav::ReleaseConversionBuffer(&tav::gConversion);
    tav::gPlatform = tav::Platform{};
    Check(tav::AllocLiveBlocks() == live);
    return 0;
}
