// The lesson as a right-to-left Rich Text document, made from the UTF-16
// plain text of a copy (plain_text.h).
//
// A document is the header, a body per lesson, separators between lessons
// and the closing. The body is ASCII: letters outside U+0021..U+007E become
// "\uN" escapes (no fallback characters follow, the header says \uc0),
// Hebrew presentation forms their canonical decomposition, a run of line
// ends one paragraph break, and "\", "{" and "}" are escaped so that lesson
// text never reads as RTF syntax.
//
// Cost: two walks over the text (one to size the output, one to write it)
// and one allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tav {

// The pieces, byte for byte. CR LF ends each of them.
inline constexpr char kRtfHeader[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl\\red0\\green0"
    "\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}\\rtldoc\\pard\\rtlpar\\qr"
    "\\lang1033\\f0\\fs20\\uc0\r\n";
// A centred, bold, red line of five asterisks between two lessons, after
// which alignment, size and colour are set back.
inline constexpr char kRtfSeparator[] =
    "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";
inline constexpr char kRtfLineBreak[] = "\\par\\par\r\n";
inline constexpr char kRtfClosing[] = "}\r\n";
constexpr size_t kRtfHeaderSize = sizeof kRtfHeader - 1;
constexpr size_t kRtfSeparatorSize = sizeof kRtfSeparator - 1;
constexpr size_t kRtfLineBreakSize = sizeof kRtfLineBreak - 1;
constexpr size_t kRtfClosingSize = sizeof kRtfClosing - 1;
static_assert(kRtfHeaderSize == 180 && kRtfSeparatorSize == 52 && kRtfLineBreakSize == 10 &&
              kRtfClosingSize == 3);

// A Hebrew presentation form and the code points of its canonical
// decomposition (unused places 0).
struct PresentationForm {
    char16_t key;
    char16_t replacement[3];
};

// The 27 forms U+FB2A..U+FB4B that the body writes decomposed, ascending,
// then an entry with key 0.
extern const PresentationForm kPresentationForms[28];

// The entry of `c` in kPresentationForms, or nullptr when it has none.
const PresentationForm* FindPresentationForm(char16_t c);

// The bytes the body of `text` (0-terminated) may take, its terminator
// excluded: never fewer than MakeRtfBody writes.
size_t CountRtfBody(const char16_t* text);

// The body of `text` (0-terminated): a new 0-terminated block that the
// caller releases with tav::Free, its length without the 0 in *length
// (optional out). It ends with a paragraph break. nullptr when memory runs
// out.
char* MakeRtfBody(const char16_t* text, size_t* length);

// The document of `text` merged onto `old` (`oldSize` bytes of RTF, may be
// nullptr when oldSize is 0): without old bytes the header, the body and
// the closing; with them the old document without its trailing white space
// (CR, LF, space, TAB) and its last closing brace, the separator, the body
// and the closing. Only one brace is removed: anything after the old
// document's last brace stays. Returns a new 0-terminated block that the
// caller releases with tav::Free, its length without the 0 in *length
// (optional out); nullptr when memory runs out.
char* MakeRtfDocument(const char* old, size_t oldSize, const char16_t* text, size_t* length);

}  // namespace tav
