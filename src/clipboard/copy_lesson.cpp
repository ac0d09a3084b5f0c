#include "clipboard/copy_lesson.h"

#include <cstring>

#include "clipboard/copy_text.h"
#include "clipboard/plain_text.h"
#include "clipboard/rtf.h"
#include "platform/alloc.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav {

const char16_t kRichTextFormatName[] = u"Rich Text Format";
const char16_t kTextSeparator[] = u"*  *  *  *  *\n\n";
const char16_t kAppendTooLargeText[] =
    u"The clipboard holds more than Append can add a lesson to (16 MB). The clipboard was left "
    u"as it was; Copy puts the lesson on it alone.";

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

// `result`, after telling the user (over `owner`) when Append found more on
// the clipboard than it adds to.
int Told(int result, WindowHandle owner) {
    if (result == kAppendTooLarge)
        ShowMessageBox(owner, kAppendTooLargeText, u"Tavrelon", kMbOk | kMbIconExclamation);
    return result;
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

int CopyToClipboard(const CopySource& source, ClipboardAction action) {
    if (source.document == nullptr)
        return kOk;
    const bool append = action == ClipboardAction::kAppend;
    const bool unicode = source.letterBase > kHighestSingleByteBase;
    if (!unicode && source.selection == nullptr) {
        int result = kOk;
        Owned<char16_t> text(MakeCopyText(source.document, source.letterBase, source.reverseOption,
                                          source.owner, &result));
        if (text == nullptr)
            return result;
        return Told(PutClipboardText(text.get(), source.letterBase, append), source.owner);
    }
    // As MakeCopyText turns Hebrew runs.
    const bool reverse = unicode ? !source.reverseOption : source.reverseOption;
    const ConversionMode hebrew{source.letterBase, reverse};
    const LineEnds lineEnds = unicode ? LineEnds::kLf : LineEnds::kCrLf;
    CopyText copy{};
    const int made =
        source.selection != nullptr
            ? MakeSelectionCopy(source.document, *source.selection, hebrew, lineEnds, &copy)
            : MakeCopyTextOf(source.document, nullptr, hebrew, lineEnds, &copy);
    if (made != kOk)
        return made;
    const int result = unicode ? PutClipboardCopy(copy, source.face, action)
                               : PutClipboardText(copy.text, source.letterBase, append);
    ReleaseCopyText(&copy);
    return Told(result, source.owner);
}

int CopyLesson(const TextView* view, int32_t letterBase, bool reverseOption, WindowHandle owner,
               ClipboardAction action, const char16_t* face) {
    if (view == nullptr)
        return kOk;
    return CopyToClipboard(
        CopySource{view->document, nullptr, letterBase, reverseOption, face, owner}, action);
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
    // Another program's block is not looked into past this size: the reader
    // would hold several copies of it, and could run out of memory for
    // somebody else's data.
    if (block != nullptr && blockSize > kMaxAppendedBlock) {
        clipboard->Close();
        return answer(kAppendTooLarge);
    }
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
    if (letterBase > kHighestSingleByteBase) {
        return PutClipboardCopy(CopyText{const_cast<char16_t*>(text), nullptr, 0}, nullptr,
                                append ? ClipboardAction::kAppend : ClipboardAction::kCopy);
    }
    size_t oldSize = 0;
    int status = kOk;
    Owned<uint8_t> old(append ? ReadClipboardData(kCfUnicodeText, &oldSize, &status) : nullptr);
    if (status == kNoMemory || status == kAppendTooLarge)
        return status;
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

int PutClipboardCopy(const CopyText& copy, const char16_t* face, ClipboardAction action) {
    Clipboard* clipboard = gPlatform.clipboard;
    const uint32_t format =
        clipboard != nullptr ? clipboard->RegisterFormat(kRichTextFormatName) : 0;
    if (format == 0)
        return kMissing;
    size_t rtfSize = 0;
    size_t textSize = 0;
    int status = kOk;
    Owned<uint8_t> oldRtf;
    Owned<char16_t> oldText;
    if (action == ClipboardAction::kAppend) {
        oldRtf.reset(ReadClipboardData(format, &rtfSize, &status));
        if (status == kNoMemory || status == kAppendTooLarge)
            return status;
        Owned<uint8_t> bytes(ReadClipboardData(kCfUnicodeText, &textSize, &status));
        if (status == kNoMemory || status == kAppendTooLarge)
            return status;
        // Terminated, to lead a new document as its first paragraphs.
        oldText.reset(AllocArray<char16_t>(textSize / 2 + 1));
        if (oldText == nullptr)
            return kNoMemory;
        if (textSize > 0)
            std::memcpy(oldText.get(), bytes.get(), textSize);
        oldText.get()[textSize / 2] = 0;
    }
    size_t rtfLength = 0;
    Owned<char> rtf(
        MakeRtfCopy(RtfRequest{reinterpret_cast<const char*>(oldRtf.get()), rtfSize, oldText.get(),
                               RtfText{copy.text, copy.lineAttributes, copy.lineCount}, face},
                    &rtfLength));
    if (rtf == nullptr)
        return kNoMemory;
    // The text in step with the Rich Text: the old text, a line end if it
    // has none at its end, the separator line where the Rich Text has its
    // separator, the new text.
    const size_t oldUnits = textSize / 2;
    const bool merged = RtfMergesOnto(reinterpret_cast<const char*>(oldRtf.get()), rtfSize);
    const bool needsBreak = oldUnits > 0 && oldText.get()[oldUnits - 1] != u'\n' &&
                            oldText.get()[oldUnits - 1] != u'\r';
    const size_t separatorUnits = merged && oldUnits > 0 ? UnitsOf(kTextSeparator) : 0;
    const size_t newUnits = UnitsOf(copy.text);
    const size_t units = oldUnits + (needsBreak ? 1 : 0) + separatorUnits + newUnits;
    Owned<char16_t> text(AllocArray<char16_t>(units + 1));
    if (text == nullptr)
        return kNoMemory;
    char16_t* out = text.get();
    for (size_t i = 0; i < oldUnits; ++i)
        *out++ = oldText.get()[i];
    if (needsBreak)
        *out++ = u'\n';
    for (size_t i = 0; i < separatorUnits; ++i)
        *out++ = kTextSeparator[i];
    for (size_t i = 0; i < newUnits; ++i)
        *out++ = copy.text[i];
    *out = 0;
    oldRtf.reset();
    oldText.reset();
    if (clipboard == nullptr || !clipboard->Open())
        return kMissing;
    clipboard->Empty();
    const bool set = clipboard->SetData(kCfUnicodeText, text.get(), (units + 1) * 2) &&
                     clipboard->SetData(format, rtf.get(), rtfLength + 1);
    clipboard->Close();
    return set ? kOk : kMissing;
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
    if (status == kNoMemory || status == kAppendTooLarge)
        return status;
    size_t length = 0;
    Owned<char> document(
        MakeRtfDocument(reinterpret_cast<const char*>(old.get()), oldSize, text, &length));
    if (document == nullptr)
        return kNoMemory;
    old.reset();
    return Replace(format, document.get(), length + 1);
}

}  // namespace tav
