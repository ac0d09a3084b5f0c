// The text of a registry file in the Windows ".reg" syntax, read into a
// record and written back; no files are touched here.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Kestrovan\Tavrelon]
//   "Flags"=dword:d1140040
//   "FontName"="David \"CLM\""
//   "Bookmarks"=hex:0c,00,00,00
//
// It reads the REGEDIT4 and version 5.00 headers, LF or CR LF line ends,
// UTF-8 (with or without a byte-order mark) and UTF-16 with a byte-order mark,
// ';' comments, `dword:`, quoted strings (with the escapes \" and \\), `hex:`
// and `hex(N):` bytes, continued over lines with a trailing '\' and an
// indented next line. Lines it does not understand inside an otherwise good
// file (deletions, other syntax) are kept and written back unchanged, as are
// keys and values it is never asked about, and values set to what they
// already hold. It always writes UTF-8 with LF line ends.
//
// Cost: reading and writing are linear in the text's size; finding and
// setting a value search the values linearly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tav {

// A line of the file, or a value with its continuation lines.
struct RegItem {
    bool isValue = false;
    // The item's lines as read (continuation lines joined with '\n');
    // empty for a value set since, which is written from its fields.
    std::string raw;
    std::string foldedName;  // value name, ASCII letters in upper case
    std::string name;        // value name as written, UTF-8
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// A key's "[...]" line and the items that follow it.
struct RegSection {
    std::string header;     // the "[...]" line; empty for the lines before any key
    std::string foldedKey;  // the key path in upper case; empty when not understood
    bool added = false;     // created by SetRegValue, not read from the file
    std::vector<RegItem> items;
};

struct RegText {
    bool hasHeader = false;  // false: a version 5.00 header is written first
    // As read, sections[0] holds the header and whatever precedes the first key.
    std::vector<RegSection> sections;
};

// Reads the bytes of a whole file. Bytes in none of the encodings above, or
// text without a header before its first other line, are refused with a short
// reason, leaving *out empty. No bytes at all are an empty, good file.
bool ParseRegText(const std::string& bytes, RegText* out, std::string* reason);

// The text as a file holds it.
std::string FormatRegText(const RegText& text);

// The value `name` of key `keyPath` (relative to HKEY_CURRENT_USER), both
// UTF-8 and compared without regard to the case of ASCII letters; nullptr
// when there is none. When a file names a value twice, the later one counts.
const RegItem* FindRegValue(const RegText& text, const std::string& keyPath,
                            const std::string& name);

// Gives value `name` of key `keyPath` the type and bytes, adding the value
// after its key's last one, or the key at the end. Returns false, changing
// nothing, when the value already holds exactly that.
bool SetRegValue(RegText* text, const std::string& keyPath, const std::string& name, uint32_t type,
                 const uint8_t* data, size_t size);

}  // namespace tav
