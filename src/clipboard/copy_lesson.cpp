#include "clipboard/copy_lesson.h"

#include <cstring>

#include "clipboard/plain_text.h"
#include "clipboard/rtf.h"
#include "platform/alloc.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav {

const char16_t kRichTextFormatName[] = u"Rich Text Format";

namespace {

// Hebrew letters at code points above this are the Unicode ones, which go
// on the clipboard as Rich Text.
constexpr int32_t kHighestSingleByteBase = 256;

size_t UnitsOf(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Opens the clipboard, empties it, sets `block` as its one block of
// `format` and closes it.
int Replace(uint32_t format, const void* block, size_t sizeBytes) {
    Clipboard* clipboard = gPlatform.clipboard;
    if (clipboard == nullptr || !clipboard->Open())
        return kMissing;
    clipboard->Empty();
    const bool set = clipboard->SetData(format, block, sizeBytes);
    clipboard->Close();
    return set ? kOk : kMissing;
}

}  // namespace

char16_t* MakeCopyText(const uint8_t* document, int32_t letterBase, bool reverseOption,
                       WindowHandle owner, int* result) {
    uint32_t size = 0;
    Owned<char16_t> buffer(AllocPlainText(document, &size));
    if (buffer == nullptr) {
        *result = kNoMemory;
        return nullptr;
    }
    // Programs that take Unicode Hebrew lay it out right to left by
    // themselves, so the copy holds it in reading order: the other way
    // round from what the screen shows.
    const bool reverse = letterBase > kHighestSingleByteBase ? !reverseOption : reverseOption;
    const int rendered =
        RenderPlainText(document, buffer.get(), size, ConversionMode{letterBase, reverse}, owner);
    if (rendered != kOk) {
        *result = rendered == kPlainTextOverflow ? kCopyOverflow : kNoMemory;
        return nullptr;
    }
    *result = kOk;
    return buffer.release();
}

int CopyLesson(const TextView* view, int32_t letterBase, bool reverseOption, WindowHandle owner,
               bool append) {
    if (view == nullptr || view->document == nullptr)
        return kOk;
    int result = kOk;
    Owned<char16_t> text(MakeCopyText(view->document, letterBase, reverseOption, owner, &result));
    if (text == nullptr)
        return result;
    return PutClipboardText(text.get(), letterBase, append);
}

uint8_t* ReadClipboardData(uint32_t format, size_t* sizeBytes, int* status) {
    *sizeBytes = 0;
    const auto answer = [status](int value) {
        if (status != nullptr)
            *status = value;
        return nullptr;
    };
    Clipboard* clipboard = gPlatform.clipboard;
    if (clipboard == nullptr || !clipboard->Open())
        return answer(kMissing);
    size_t blockSize = 0;
    const void* block = clipboard->GetData(format, &blockSize);
    size_t size = 0;
    if (block != nullptr && format == kCfUnicodeText) {
        // A block from another program need not be terminated: the text
        // ends at its 0 unit or at the block's end, whichever comes first.
        const size_t units = blockSize / 2;
        char16_t unit = 0;
        const auto* bytes = static_cast<const uint8_t*>(block);
        while (size / 2 < units) {
            std::memcpy(&unit, bytes + size, 2);
            if (unit == 0)
                break;
            size += 2;
        }
    } else if (block != nullptr) {
        const void* zero = std::memchr(block, 0, blockSize);
        size = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) -
                                                     static_cast<const uint8_t*>(block))
                               : blockSize;
    }
    if (size == 0) {
        clipboard->Close();
        return answer(kOk);
    }
    auto* copy = static_cast<uint8_t*>(Alloc(size));
    if (copy != nullptr)
        std::memcpy(copy, block, size);
    clipboard->Close();
    if (copy == nullptr)
        return answer(kNoMemory);
    *sizeBytes = size;
    if (status != nullptr)
        *status = kOk;
    return copy;
}

int PutClipboardText(const char16_t* text, int32_t letterBase, bool append) {
    if (letterBase > kHighestSingleByteBase)
        return PutClipboardRtf(text, append);
    size_t oldSize = 0;
    int status = kOk;
    Owned<uint8_t> old(append ? ReadClipboardData(kCfUnicodeText, &oldSize, &status) : nullptr);
    if (status == kNoMemory)
        return kNoMemory;
    // The old text and the new one with its terminator, nothing between:
    // the old text's own line ends separate them.
    const size_t textBytes = (UnitsOf(text) + 1) * 2;
    if (oldSize > SIZE_MAX - textBytes)
        return kNoMemory;
    Owned<uint8_t> block(static_cast<uint8_t*>(Alloc(oldSize + textBytes)));
    if (block == nullptr)
        return kNoMemory;
    if (oldSize > 0)
        std::memcpy(block.get(), old.get(), oldSize);
    std::memcpy(block.get() + oldSize, text, textBytes);
    old.reset();
    return Replace(kCfUnicodeText, block.get(), oldSize + textBytes);
}

int PutClipboardRtf(const char16_t* text, bool append) {
    Clipboard* clipboard = gPlatform.clipboard;
    const uint32_t format =
        clipboard != nullptr ? clipboard->RegisterFormat(kRichTextFormatName) : 0;
    if (format == 0)
        return kMissing;
    size_t oldSize = 0;
    int status = kOk;
    Owned<uint8_t> old(append ? ReadClipboardData(format, &oldSize, &status) : nullptr);
    if (status == kNoMemory)
        return kNoMemory;
    size_t length = 0;
    Owned<char> document(
        MakeRtfDocument(reinterpret_cast<const char*>(old.get()), oldSize, text, &length));
    if (document == nullptr)
        return kNoMemory;
    old.reset();
    return Replace(format, document.get(), length + 1);
}

}  // namespace tav
