/*
 * Converts between the bytes of a .reg settings file and a RegText that keeps every line it read,
 * so rewriting reproduces untouched lines exactly. ParseRegText decodes the bytes with DecodeText,
 * accepting UTF-16 with a byte order mark or UTF-8. ParseLines then groups the lines into sections
 * of items, each holding its raw lines. An item also holds a parsed name, type and data when it
 * lies under an understood key and parses. FindRegValue and SetRegValue look values up under
 * HKEY_CURRENT_USER by upper-cased key and name, the last duplicate winning. FormatRegText writes
 * raw lines back verbatim and formats only values without raw text.
 */
#include "platform/reg_text.h"

#include <cstdio>
#include <cstring>

#include "platform/registry.h"
#include "platform/utf.h"

namespace tav {
namespace {

// Prefixed to every key path the callers give, so their paths are relative to HKEY_CURRENT_USER.
constexpr char kRoot[] = "HKEY_CURRENT_USER\\";
constexpr char kHeaderV5[] = "Windows Registry Editor Version 5.00";
constexpr char kHeaderV4[] = "REGEDIT4";
// A hex value is continued onto a new line after every 24 bytes.
constexpr size_t kHexBytesPerLine = 24;

// Only ASCII letters are upper-cased. Other UTF-8 bytes stay as they are, so non-ASCII names match
// only with the same case.
std::string Fold(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Only space and tab count; ParseLines has already removed carriage returns.
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A case-insensitive prefix test at position at: "DWORD:" matches "dword:".
bool StartsWithNoCase(const std::string& s, size_t at, const char* word) {
    const size_t n = std::strlen(word);
    return s.size() - at >= n && Fold(s.substr(at, n)) == Fold(word);
}

// A quoted string at s[*at] (the opening quote), with the escapes \" and \\;
// any other backslash stands for itself. Leaves *at after the closing quote.
bool ParseQuoted(const std::string& s, size_t* at, std::string* out) {
    if (*at >= s.size() || s[*at] != '"')
        return false;
    std::string text;
    // With no closing quote the loop reaches the end and fails, leaving *at and *out unchanged.
    for (size_t i = *at + 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            *at = i + 1;
            *out = text;
            return true;
        }
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\'))
            ++i;
        text.push_back(s[i]);
    }
    return false;
}

// The inverse of ParseQuoted's two escapes. A line break is written as is, which is why
// QuotedStringOf refuses one.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

bool RestIsBlank(const std::string& s, size_t at) {
    for (size_t i = at; i < s.size(); ++i)
        if (!IsSpace(s[i]))
            return false;
    return true;
}

// Little-endian UTF-16 with a two-byte terminator: "A" becomes 41 00 00 00.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t u : text) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// One value line (continuations already joined): "name"=data or @=data.
bool ParseValue(const std::string& line, std::string* name, uint32_t* type,
                std::vector<uint8_t>* data) {
    size_t at = 0;
    while (at < line.size() && IsSpace(line[at]))
        ++at;
    // '@' names the default value, stored with an empty name. FormatValue writes an empty name
    // back as '@'.
    if (at < line.size() && line[at] == '@') {
        name->clear();
        ++at;
    } else if (!ParseQuoted(line, &at, name)) {
        return false;
    }
    while (at < line.size() && IsSpace(line[at]))
        ++at;
    if (at >= line.size() || line[at] != '=')
        return false;
    ++at;
    while (at < line.size() && IsSpace(line[at]))
        ++at;
    if (at < line.size() && line[at] == '"') {
        std::string text;
        // Only blanks may follow the closing quote of a string value.
        if (!ParseQuoted(line, &at, &text) || !RestIsBlank(line, at))
            return false;
        *type = kRegSz;
        *data = Utf16Bytes(Utf8ToUtf16(text));
        return true;
    }
    // dword takes 1 to 8 hex digits stored little-endian: dword:0000012c gives the bytes 2c 01 00
    // 00. The limit of 8 keeps high digits from being shifted out.
    if (StartsWithNoCase(line, at, "dword:")) {
        at += 6;
        uint32_t value = 0;
        size_t digits = 0;
        for (; at < line.size() && HexDigit(line[at]) >= 0; ++at, ++digits)
            value = value << 4 | static_cast<uint32_t>(HexDigit(line[at]));
        if (digits == 0 || digits > 8 || !RestIsBlank(line, at))
            return false;
        *type = kRegDword;
        *data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                 static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return true;
    }
    // Either plain "hex:", read as kRegBinary, or "hex(T):" where T is the type number in hex.
    if (!StartsWithNoCase(line, at, "hex"))
        return false;
    at += 3;
    uint32_t t = kRegBinary;
    if (at < line.size() && line[at] == '(') {
        t = 0;
        size_t digits = 0;
        for (++at; at < line.size() && HexDigit(line[at]) >= 0; ++at, ++digits)
            t = t << 4 | static_cast<uint32_t>(HexDigit(line[at]));
        if (digits == 0 || digits > 8 || at >= line.size() || line[at] != ')')
            return false;
        ++at;
    }
    if (at >= line.size() || line[at] != ':')
        return false;
    ++at;
    std::vector<uint8_t> bytes;
    // Bytes and commas must alternate. A comma while expecting a byte (leading or doubled) fails,
    // and so does a byte right after a byte.
    bool expectByte = true;  // at the start and after each comma
    bool any = false;
    while (at < line.size()) {
        if (IsSpace(line[at])) {
            ++at;
        } else if (line[at] == ',') {
            if (expectByte)
                return false;
            expectByte = true;
            ++at;
        } else {
            const int hi = HexDigit(line[at]);
            if (hi < 0 || !expectByte)
                return false;
            int value = hi;
            ++at;
            // A byte has one or two hex digits: "5" reads 0x05, "ab" 0xab. A third digit meets the
            // !expectByte check and fails.
            if (at < line.size() && HexDigit(line[at]) >= 0)
                value = value * 16 + HexDigit(line[at++]);
            bytes.push_back(static_cast<uint8_t>(value));
            expectByte = false;
            any = true;
        }
    }
    // "hex:" with no bytes is empty data, but "01," fails.
    if (any && expectByte)
        return false;  // a dangling comma
    *type = t;
    *data = bytes;
    return true;
}

// The quoted form of a REG_SZ value, when its bytes are a string that reads
// back the same: whole UTF-16 units, one terminator at the end, no line break.
bool QuotedStringOf(const std::vector<uint8_t>& data, std::string* out) {
    // The data must have an even length and end in the 00 00 terminator.
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 ||
        data[data.size() - 2] != 0)
        return false;
    std::u16string text;
    // Stops before the final unit, so the terminator is not part of the text. An inner zero or
    // line break would not read back the same when quoted, so such data goes to hex.
    for (size_t i = 0; i + 2 < data.size(); i += 2) {
        const char16_t u = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (u == 0 || u == '\n' || u == '\r')
            return false;
        text.push_back(u);
    }
    const std::string utf8 = Utf16ToUtf8(text.data(), text.size());
    // The UTF-16 to UTF-8 to UTF-16 round trip catches what UTF-8 cannot carry.
    if (Utf8ToUtf16(utf8) != text)
        return false;  // a lone surrogate
    *out = Quote(utf8);
    return true;
}

std::string FormatValue(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
    std::string line = name.empty() ? "@=" : Quote(name) + "=";
    std::string quoted;
    // Printed as eight lowercase hex digits. A kRegDword of any other length falls through to the
    // hex form with its type number.
    if (type == kRegDword && data.size() == 4) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x",
                      static_cast<unsigned>(data[0] | data[1] << 8 | data[2] << 16 |
                                            static_cast<uint32_t>(data[3]) << 24));
        return line + digits;
    }
    // A string that cannot be quoted faithfully is written as hex bytes.
    if (type == kRegSz && QuotedStringOf(data, &quoted))
        return line + quoted;
    char prefix[24];
    if (type == kRegBinary)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    line += prefix;
    for (size_t i = 0; i < data.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        line += byte;
        // A comma separates the bytes. After every 24th byte a backslash, newline and two-space
        // indent follow, which ParseLines joins back: 25 bytes break once, after the 24th byte's
        // comma.
        if (i + 1 < data.size()) {
            line += ',';
            if ((i + 1) % kHexBytesPerLine == 0)
                line += "\\\n  ";
        }
    }
    return line;
}

// The file's bytes as UTF-8 text, or false when they are in none of the
// encodings the format allows.
bool DecodeText(const std::string& bytes, std::string* text, std::string* reason) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    // FF FE marks little-endian UTF-16 and FE FF big-endian; the mark itself is skipped by
    // starting at byte 2.
    if (bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        const bool little = b(0) == 0xFF;
        if (bytes.size() % 2 != 0) {
            *reason = "UTF-16 text with an odd number of bytes";
            return false;
        }
        std::u16string units;
        for (size_t i = 2; i < bytes.size(); i += 2)
            units.push_back(
                static_cast<char16_t>(little ? b(i) | b(i + 1) << 8 : b(i) << 8 | b(i + 1)));
        *text = Utf16ToUtf8(units.data(), units.size());
        // Text that does not survive the round trip back to the same units is refused.
        if (Utf8ToUtf16(*text) != units) {
            *reason = "invalid UTF-16 text";
            return false;
        }
    } else {
        // A UTF-8 byte order mark is skipped. Text that does not come back unchanged through
        // UTF-16 is refused.
        const size_t skip =
            bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF ? 3 : 0;
        *text = bytes.substr(skip);
        const std::u16string units = Utf8ToUtf16(*text);
        if (Utf16ToUtf8(units.data(), units.size()) != *text) {
            *reason = "not UTF-8 text";
            return false;
        }
    }
    // A zero byte is refused whatever the encoding, including a zero unit in UTF-16.
    if (text->find('\0') != std::string::npos) {
        *reason = "a zero byte in the text";
        return false;
    }
    return true;
}

// An item kept only as its lines: isValue stays false, so it is never matched and is written back
// verbatim.
RegItem RawItem(const std::string& lines) {
    RegItem item;
    item.raw = lines;
    return item;
}

// Reads decoded text into *out, which holds the leading section only.
bool ParseLines(const std::string& text, RegText* out, std::string* reason) {
    // Splits on '\n' and strips trailing '\r', so CRLF files read too. A final '\n' adds no empty
    // last line, which FormatRegText's newline after every item restores.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }

    bool seenHeader = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string trimmed = Trim(lines[i]);
        const bool blankOrComment = trimmed.empty() || trimmed[0] == ';';
        // Taken anew on each pass, because pushing a section may move the vector.
        RegSection& current = out->sections.back();
        if (!seenHeader) {
            if (!blankOrComment) {
                // The first line that is neither blank nor a comment must be one of the two
                // headers, compared after trimming and ignoring ASCII case. The header and any
                // lines before it stay in the leading section.
                if (Fold(trimmed) != Fold(kHeaderV5) && Fold(trimmed) != Fold(kHeaderV4)) {
                    *reason = "line " + std::to_string(i + 1) +
                              ": no \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\" "
                              "header";
                    return false;
                }
                seenHeader = true;
                // Tells FormatRegText the file already has its own header.
                out->hasHeader = true;
            }
            current.items.push_back(RawItem(lines[i]));
            continue;
        }
        // A key line starts a section. A deletion key "[-...]" or an unclosed bracket gets no
        // foldedKey, so values under it stay raw and are never matched.
        if (!trimmed.empty() && trimmed[0] == '[') {
            RegSection s;
            s.header = lines[i];
            const bool understood =
                trimmed.size() >= 2 && trimmed.back() == ']' && trimmed[1] != '-';
            if (understood)
                s.foldedKey = Fold(trimmed.substr(1, trimmed.size() - 2));
            out->sections.push_back(s);
            continue;
        }
        // Gather a value continued over lines: a trailing backslash, then an
        // indented line. Lines FormatRegText writes never start with a blank,
        // so a continuation can never swallow them.
        std::string raw = lines[i];
        std::string logical = Trim(lines[i]);
        // A line ending in a backslash joins the next indented line: "hex:01,\" followed by "  02"
        // becomes "hex:01,02", while raw keeps both lines.
        while (!blankOrComment && !logical.empty() && logical.back() == '\\' &&
               i + 1 < lines.size() && !lines[i + 1].empty() && IsSpace(lines[i + 1][0])) {
            logical.pop_back();
            ++i;
            raw += "\n" + lines[i];
            logical += Trim(lines[i]);
        }
        RegItem item = RawItem(raw);
        // Comments, lines in the leading or a not-understood section, and lines that do not parse
        // stay raw, written back unchanged.
        if (!blankOrComment && !current.foldedKey.empty() &&
            ParseValue(logical, &item.name, &item.type, &item.data)) {
            item.isValue = true;
            item.foldedName = Fold(item.name);
        }
        current.items.push_back(item);
    }
    return true;
}

// Where a value stands: sections[section].items[item], or section npos.
struct Place {
    size_t section;
    size_t item;
};

// When a file names a value twice, the later one counts, as on import.
Place Locate(const RegText& text, const std::string& foldedKey, const std::string& foldedName) {
    // Searches from the last section and last item backwards, so a later duplicate wins, even
    // across repeated sections of the same key.
    for (size_t s = text.sections.size(); s-- > 0;) {
        if (text.sections[s].foldedKey != foldedKey)
            continue;
        const std::vector<RegItem>& items = text.sections[s].items;
        for (size_t i = items.size(); i-- > 0;)
            if (items[i].isValue && items[i].foldedName == foldedName)
                return Place{s, i};
    }
    return Place{std::string::npos, 0};
}

}  // namespace

bool ParseRegText(const std::string& bytes, RegText* out, std::string* reason) {
    *out = RegText{};
    // The leading section exists before parsing so ParseLines always has a sections.back().
    out->sections.emplace_back();
    std::string text;
    if (DecodeText(bytes, &text, reason) && ParseLines(text, out, reason))
        return true;
    *out = RegText{};
    return false;
}

std::string FormatRegText(const RegText& text) {
    std::string out;
    // A text without its own header gets the version 5 header and a blank line.
    if (!text.hasHeader)
        out = std::string(kHeaderV5) + "\n\n";
    for (const RegSection& s : text.sections) {
        // An added section is preceded by a blank line unless the output already ends with one.
        if (s.added && !out.ends_with("\n\n"))
            out += "\n";  // keys stand apart, as the format has it
        if (!s.header.empty())
            out += s.header + "\n";
        for (const RegItem& item : s.items)
            out += (item.isValue && item.raw.empty() ? FormatValue(item.name, item.type, item.data)
                                                     : item.raw) +
                   "\n";
    }
    return out;
}

const RegItem* FindRegValue(const RegText& text, const std::string& keyPath,
                            const std::string& name) {
    // "Software\X" matches the header [hkey_current_user\software\x], since both sides are
    // upper-cased.
    const Place at = Locate(text, Fold(kRoot + keyPath), Fold(name));
    return at.section == std::string::npos ? nullptr : &text.sections[at.section].items[at.item];
}

bool SetRegValue(RegText* text, const std::string& keyPath, const std::string& name, uint32_t type,
                 const uint8_t* data, size_t size) {
    const std::string key = Fold(kRoot + keyPath);
    const std::vector<uint8_t> bytes(data, data + size);
    const Place found = Locate(*text, key, Fold(name));
    if (found.section != std::string::npos) {
        RegItem& item = text->sections[found.section].items[found.item];
        // Same type and same bytes: nothing changes, and false lets the caller skip marking the
        // text dirty.
        if (item.type == type && item.data == bytes)
            return false;  // unchanged: keep the line as it was written
        item.type = type;
        item.data = bytes;
        // Clearing raw makes FormatRegText format this one line anew; every other line keeps its
        // raw text.
        item.raw.clear();
        return true;
    }
    RegSection* section = nullptr;
    // A new value goes into the last section with that key.
    for (auto s = text->sections.rbegin(); s != text->sections.rend() && section == nullptr; ++s)
        if (s->foldedKey == key)
            section = &*s;
    if (section == nullptr) {
        RegSection s;
        // The header keeps the caller's case; matching uses foldedKey.
        s.header = "[" + std::string(kRoot) + keyPath + "]";
        s.foldedKey = key;
        s.added = true;
        text->sections.push_back(s);
        section = &text->sections.back();
    }
    // After the section's last value, before its trailing blank lines.
    size_t at = section->items.size();
    // Steps back over trailing blank raw lines, so with items [value, blank, blank] the new value
    // lands at 1 and the blank separator stays after it.
    while (at > 0 && !section->items[at - 1].isValue && Trim(section->items[at - 1].raw).empty())
        --at;
    RegItem added;
    added.isValue = true;
    added.name = name;
    added.foldedName = Fold(name);
    added.type = type;
    added.data = bytes;
    section->items.insert(section->items.begin() + static_cast<std::ptrdiff_t>(at), added);
    return true;
}

}  // namespace tav
