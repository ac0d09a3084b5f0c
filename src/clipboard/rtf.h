// The lesson as a Rich Text document, made from the UTF-16 text of a copy
// (plain_text.h, copy_text.h).
//
// A document is the header, a body per lesson, separators between lessons
// and the closing. Every paragraph of a body opens with its direction, its
// alignment and its language: Hebrew runs right to left in Hebrew (1037),
// everything else left to right in English (1033), aligned as the lesson
// aligns the record; text that comes with no record (another program's)
// is a Hebrew run when it holds Hebrew letters. The header names the face
// the reader draws with. The body is ASCII: letters outside U+0021..U+007E become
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

// The pieces, byte for byte. CR LF ends each of them. The header is
// kRtfHeaderStart, the face, kRtfHeaderEnd; kRtfHeader is the one with the
// face the handheld named, which documents without a face of their own use.
#define TAV_RTF_HEADER_START "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 "
#define TAV_RTF_HEADER_END                                                                      \
    ";}}{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}" \
    "\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20\\uc0\r\n"
inline constexpr char kRtfHeaderStart[] = TAV_RTF_HEADER_START;
inline constexpr char kRtfHeaderEnd[] = TAV_RTF_HEADER_END;
inline constexpr char kRtfHeader[] = TAV_RTF_HEADER_START "David" TAV_RTF_HEADER_END;
#undef TAV_RTF_HEADER_START
#undef TAV_RTF_HEADER_END
// The face of kRtfHeader, for a reader without a face of its own.
inline constexpr char16_t kRtfDefaultFace[] = u"David";
// A centred, bold, red line of five asterisks between two lessons, after
// which alignment, size and colour are set back.
inline constexpr char kRtfSeparator[] =
    "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";
inline constexpr char kRtfLineBreak[] = "\\par\\par\r\n";
inline constexpr char kRtfClosing[] = "}\r\n";
constexpr size_t kRtfHeaderSize = sizeof kRtfHeader - 1;  // with the default face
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

// The opening of a paragraph with `attribute` (an AttributeByte): direction,
// alignment, language.
const char* RtfParagraphStart(uint8_t attribute);

// The AttributeByte a line of text without a record of its own is set
// with: a right-aligned Hebrew run when it holds Hebrew letters, else a
// left-aligned paragraph. `line` runs to its first CR, LF or 0.
uint8_t AttributeOfLine(const char16_t* line);

// The header naming `face` (0-terminated; nullptr or empty: kRtfDefaultFace)
// written at `out` when it is given; returns its length either way. The face
// is written as RTF text (";", "\", "{", "}" and controls left out, letters
// outside ASCII escaped), at most 64 of its units.
size_t WriteRtfHeader(const char16_t* face, char* out);

// The text of a body with the AttributeByte of each of its lines (a line
// ends at a CR LF pair, a lone CR or a lone LF); lines past `lineCount`, or
// all of them without `lineAttributes`, are set by AttributeOfLine.
struct RtfText {
    const char16_t* text;  // 0-terminated
    const uint8_t* lineAttributes;
    size_t lineCount;
};

// The bytes the body of `text` (0-terminated) may take, its terminator
// excluded: never fewer than MakeRtfBody writes.
size_t CountRtfBody(const char16_t* text);

// The body of `text` (0-terminated): a new 0-terminated block that the
// caller releases with tav::Free, its length without the 0 in *length
// (optional out). It ends with a paragraph break. nullptr when memory runs
// out. Its lines are set by AttributeOfLine; MakeRtfBodyOf sets them as
// `text` says.
char* MakeRtfBody(const char16_t* text, size_t* length);
char* MakeRtfBodyOf(const RtfText& text, size_t* length);

// The document of `text` merged onto `old` (`oldSize` bytes of RTF, may be
// nullptr when oldSize is 0): without old bytes the header, the body and
// the closing; with them the old document without its trailing white space
// (CR, LF, space, TAB) and its last closing brace, the separator, the body
// and the closing. Only one brace is removed: anything after the old
// document's last brace stays. Returns a new 0-terminated block that the
// caller releases with tav::Free, its length without the 0 in *length
// (optional out); nullptr when memory runs out.
char* MakeRtfDocument(const char* old, size_t oldSize, const char16_t* text, size_t* length);

// Whether a document is merged onto `old` (`oldSize` bytes, may be nullptr
// when 0): it holds more than white space.
bool RtfMergesOnto(const char* old, size_t oldSize);

// What an Append or a Copy makes into one document.
struct RtfRequest {
    const char* old;  // the clipboard's Rich Text; may be nullptr when oldSize is 0
    size_t oldSize;
    const char16_t* earlier;  // the clipboard's plain text (or nullptr), the first
                              // paragraphs of a new document when there is no old one
    RtfText text;             // what is copied
    const char16_t* face;     // the face the header names (nullptr: kRtfDefaultFace)
};

// As MakeRtfDocument: merged onto the old document when there is one; else a
// new document of the header naming the face, the earlier text's paragraphs
// (when there is any), the body of the text and the closing.
char* MakeRtfCopy(const RtfRequest& request, size_t* length);

}  // namespace tav
