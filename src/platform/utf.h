// UTF-8 <-> UTF-16 conversion at the program's edges (terminal output,
// files, the Qt layer). Invalid input never stops a conversion: a malformed
// sequence or a lone surrogate becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>

namespace tav {

// Converts `length` UTF-16 units, or up to the first 0 unit when length is npos.
std::string Utf16ToUtf8(const char16_t* text, size_t length = std::string::npos);

std::u16string Utf8ToUtf16(const std::string& text);

// Decodes the code point that starts at byte *at of `text` (in/out: *at
// moves past the bytes read). Returns false for a malformed or overlong
// sequence, a surrogate or a value above U+10FFFF, with *at past the lead
// byte and the continuation bytes that follow it (no more than the lead byte
// announces): a byte that cannot continue the sequence is left to start the
// next one. Utf8ToUtf16 turns each such failure into one U+FFFD. Returns
// false, with *at unchanged, when *at is at or past the end.
bool DecodeUtf8(const std::string& text, size_t* at, char32_t* codePoint);

}  // namespace tav
