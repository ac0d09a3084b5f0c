// Clipboard: the system clipboard as the copy commands use it.
//
// The clipboard holds at most one block per format. A format is either
// kCfUnicodeText (0-terminated UTF-16 text) or a number registered by name
// (blocks of 0-terminated 8-bit text, "Rich Text Format" for one). The
// program opens it, works on it and closes it within one command: one
// opening at a time, and what was emptied and set during an opening is what
// the clipboard holds once it is closed.
//
// Blocks are copied both ways: SetData keeps its own copy of the caller's
// block, and GetData lends the clipboard's block until the opening ends, so
// every buffer of the program keeps its one owner.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tav {

// The Unicode-text format.
constexpr uint32_t kCfUnicodeText = 13;

class Clipboard {
  public:
    virtual ~Clipboard() = default;

    // Opens the clipboard. False when it cannot be opened (it is open
    // already); nothing else may then be asked of it. Every opening that
    // succeeded is ended with Close.
    virtual bool Open() = 0;

    // Ends the opening. When the clipboard was emptied or given a block
    // during it, its content becomes what was set; otherwise it is unchanged.
    virtual void Close() = 0;

    // Removes every block. False when the clipboard is not open.
    virtual bool Empty() = 0;

    // The number of the format registered under `name` (0-terminated); the
    // same name gives the same number for the life of the process and never
    // kCfUnicodeText. 0 when it cannot be registered. Needs no opening.
    virtual uint32_t RegisterFormat(const char16_t* name) = 0;

    // While open: the clipboard's block of `format`, borrowed until Close,
    // Empty or SetData, with its size in bytes in *sizeBytes (out). Such a
    // block may come from another program and need not be terminated.
    // nullptr (and *sizeBytes untouched) when there is no block of that
    // format or the clipboard is not open.
    virtual const void* GetData(uint32_t format, size_t* sizeBytes) = 0;

    // While open: makes a copy of the `sizeBytes` bytes of `block` the
    // clipboard's block of `format`, replacing the one it had. The block's
    // content ends at its terminator (a 0 unit for kCfUnicodeText, a 0 byte
    // otherwise) or at its end. False when the clipboard is not open or
    // cannot take the format; nothing is then set.
    virtual bool SetData(uint32_t format, const void* block, size_t sizeBytes) = 0;

    // Offers `text` (0-terminated) as the desktop's selection that a middle
    // click pastes, apart from the clipboard and without an opening. False
    // where the desktop has no such selection.
    virtual bool SetSelectionText(const char16_t* text) {
        (void)text;
        return false;
    }
};

}  // namespace tav
