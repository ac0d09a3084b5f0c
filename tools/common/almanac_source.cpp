/*
 * Compiles the almanac's plain-text lesson and outline sources into the byte documents the reader
 * loads. A Compiler splits a source into lines, decodes each line to code points with their
 * columns, and separates the words before the first "|" from the text after it. It collects every
 * problem, with file, line and column, into the caller's error list. CompileLessonSource and
 * CompileOutlineSource read those words into attribute and layout bytes and append each sound
 * record to the document; a record with any problem is left out. Text in a Hebrew run is put into
 * display order with FriBidi, and each Hebrew letter becomes one byte.
 */
#include "common/almanac_source.h"

#include <fribidi.h>

#include <cstdio>

#include "platform/utf.h"
#include "store/display_text.h"
#include "store/document.h"

namespace tav::tools {
namespace {

// Both compilers compare the growing document against this limit before appending a record, and
// report the overflow only once.
constexpr size_t kMaxDocument = 65535;

// A decoded code point and its 1-based column, counted in characters rather than bytes, so
// messages point at the character a reader sees.
struct Char {
    char32_t cp;
    uint32_t column;
};

struct Word {
    std::string text;
    uint32_t column;
};

// One source line, split into its words and its text.
struct SourceLine {
    uint32_t number;
    std::vector<Word> words;
    bool hasText;  // a "|" was found
    // Meaningful only when hasText is set.
    uint32_t barColumn;
    // The characters after the bar, without the one space that separates it from the text.
    std::vector<Char> text;
};

// Picks the sequence length from the code point's range. For example, U+05D0 is below 0x800, so it
// becomes two bytes: 0xC0 | 0x17 = 0xD7, then 0x80 | 0x10 = 0x90.
std::string Utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// A character as messages name it: U+05B8 "ָ", or U+0009 alone for a control.
std::string CharName(char32_t cp) {
    // Sixteen bytes hold "U+", up to eight hex digits and the terminator.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
        return code;
    return std::string(code) + " \"" + Utf8Of(cp) + "\"";
}

bool IsPointOrAccent(char32_t cp) {
    // Cantillation marks U+0591..U+05AF and the points and marks of the
    // Hebrew block that combine with a letter.
    return (cp >= 0x0591 && cp <= 0x05BD) || cp == 0x05BF || cp == 0x05C1 || cp == 0x05C2 ||
           cp == 0x05C4 || cp == 0x05C5 || cp == 0x05C7;
}

// The C0 and C1 controls: the same ranges that CharName prints as a code alone.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// count_ counts only this Compiler's errors, so Failed describes one source even when the shared
// list already holds errors from other files.
class Compiler {
  public:
    Compiler(const std::string& file, std::vector<SourceError>* errors)
        : file_(file), errors_(errors) {}

    void Error(uint32_t line, uint32_t column, const std::string& message) {
        errors_->push_back(SourceError{file_, line, column, message});
        ++count_;
    }
    bool Failed() const { return count_ > 0; }

    // Splits the text into lines; returns the record lines (not blank, not
    // comments). Lines that are not valid UTF-8 are reported and left out.
    std::vector<SourceLine> ReadLines(const std::string& text);

    // Appends the stored bytes of `text` to *out (no terminating 0).
    // `hebrew`: a Hebrew run, reordered and letter-encoded. `context` names
    // the place in messages. Returns false after reporting every character
    // that cannot be stored.
    bool EncodeText(const SourceLine& line, bool hebrew, const char* context,
                    std::vector<uint8_t>* out);

  private:
    bool DecodeLine(const std::string& bytes, uint32_t number, std::vector<Char>* out);

    std::string file_;
    std::vector<SourceError>* errors_;
    int count_ = 0;
};

// b is taken before DecodeUtf8 advances i, so the message names the byte where the bad sequence
// began. Decoding stops at the first bad sequence, and ReadLines then drops the whole line.
bool Compiler::DecodeLine(const std::string& bytes, uint32_t number, std::vector<Char>* out) {
    out->clear();
    size_t i = 0;
    uint32_t column = 1;
    while (i < bytes.size()) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        char32_t cp = 0;
        if (!DecodeUtf8(bytes, &i, &cp)) {
            char message[64];
            std::snprintf(message, sizeof message, "invalid UTF-8 (byte 0x%02X)", b);
            Error(number, column, message);
            return false;
        }
        out->push_back(Char{cp, column});
        ++column;
    }
    return true;
}

std::vector<SourceLine> Compiler::ReadLines(const std::string& text) {
    std::vector<SourceLine> lines;
    size_t start = 0;
    uint32_t number = 0;
    // A UTF-8 byte-order mark at the very start is not part of the text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    // Every physical line is numbered, including blank lines and comments, so reported line
    // numbers match the file in an editor.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        std::string bytes = text.substr(start, end - start);
        // For the last line end equals the text size, so start moves past it and the loop ends; a
        // trailing newline adds no empty line.
        start = end + 1;
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        std::vector<Char> chars;
        // An undecodable line has already been reported; it is skipped so the rest of the file is
        // still checked.
        if (!DecodeLine(bytes, number, &chars))
            continue;
        size_t first = 0;
        while (first < chars.size() && (chars[first].cp == ' ' || chars[first].cp == '\t'))
            ++first;
        // Only a "#" as the first non-blank character makes a comment; a "#" later on is an
        // ordinary word or text character.
        if (first == chars.size() || chars[first].cp == '#')
            continue;

        SourceLine line{number, {}, false, 0, {}};
        size_t bar = first;
        // Only the first "|" separates the words from the text; any later "|" belongs to the text.
        while (bar < chars.size() && chars[bar].cp != '|')
            ++bar;
        std::string word;
        uint32_t wordColumn = 0;
        // The loop runs up to and including the bar position (or the line's end when there is no
        // bar), so the last word is flushed there. For "text bold | hi", this gives "text" at
        // column 1 and "bold" at column 6.
        for (size_t i = first; i <= bar && i <= chars.size(); ++i) {
            const bool separator =
                i == bar || i == chars.size() || chars[i].cp == ' ' || chars[i].cp == '\t';
            if (separator) {
                if (!word.empty())
                    line.words.push_back(Word{word, wordColumn});
                word.clear();
                continue;
            }
            if (word.empty())
                wordColumn = chars[i].column;
            word += Utf8Of(chars[i].cp);
        }
        if (bar < chars.size()) {
            line.hasText = true;
            line.barColumn = chars[bar].column;
            size_t t = bar + 1;
            // One space after the bar separates it from the text; any
            // further spaces belong to the text.
            if (t < chars.size() && chars[t].cp == ' ')
                ++t;
            line.text.assign(chars.begin() + static_cast<std::ptrdiff_t>(t), chars.end());
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The method works in two passes. The first checks every character and reports each one that
// fails, and nothing is written if any fails. The second writes the bytes, so *out never holds a
// partly encoded text.
bool Compiler::EncodeText(const SourceLine& line, bool hebrew, const char* context,
                          std::vector<uint8_t>* out) {
    bool ok = true;
    for (const Char& c : line.text) {
        const char32_t cp = c.cp;
        std::string problem;
        if (IsControl(cp)) {
            problem = "control character " + CharName(cp) + " cannot be stored";
        } else if (hebrew && cp >= 'a' && cp <= 'z') {
            problem = "lowercase Latin letter " + CharName(cp) + " cannot be stored in " + context +
                      ": its byte stands for a Hebrew letter there";
        } else if (hebrew && cp == '~') {
            problem = "character " + CharName(cp) + " cannot be stored in " + context +
                      ": its byte stands for \"{\" there";
        } else if (IsPointOrAccent(cp)) {
            problem = "Hebrew point or cantillation mark " + CharName(cp) +
                      " cannot be stored: the letter encoding holds consonants only";
        } else if (UnitToLetter(static_cast<int32_t>(cp), kBaseUnicode) != 0) {
            if (!hebrew) {
                problem = "Hebrew letter " + CharName(cp) +
                          " outside a Hebrew run: add the word hebrew to the record";
            }
        } else if (cp > 0xFF) {
            problem = "character " + CharName(cp) + " cannot be stored: only Hebrew letters " +
                      (hebrew ? "and U+0020..U+00FF" : "in Hebrew runs and U+0020..U+00FF") +
                      " can";
        }
        if (!problem.empty()) {
            Error(line.number, c.column, problem);
            ok = false;
        }
    }
    if (!ok)
        return false;
    if (!hebrew) {
        // Every character left after the checks is at most U+00FF, so the byte is its code point.
        for (const Char& c : line.text)
            out->push_back(static_cast<uint8_t>(c.cp));
        return true;
    }
    // Empty Hebrew text writes nothing. This also keeps FriBidi from seeing a zero length and
    // keeps front() below from touching an empty vector.
    if (line.text.empty())
        return true;

    // Display order: the whole record is one right-to-left paragraph.
    std::vector<FriBidiChar> logical;
    logical.reserve(line.text.size());
    for (const Char& c : line.text)
        logical.push_back(c.cp);
    std::vector<FriBidiChar> visual(logical.size());
    // With the paragraph forced right-to-left, Hebrew comes out reversed, while Latin and digit
    // runs keep their left-to-right order inside the line.
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    if (fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()), &direction,
                        visual.data(), nullptr, nullptr, nullptr) == 0) {
        Error(line.number, line.text.front().column, "FriBidi could not reorder this text");
        return false;
    }
    // After reordering, letters become their one-byte codes and "{" becomes kBraceInHebrew. The
    // remaining characters are already known to fit in one byte.
    for (const FriBidiChar cp : visual) {
        if (const uint8_t letter = UnitToLetter(static_cast<int32_t>(cp), kBaseUnicode))
            out->push_back(letter);
        else if (cp == '{')
            out->push_back(kBraceInHebrew);
        else
            out->push_back(static_cast<uint8_t>(cp));
    }
    return true;
}

// Reads "name=N" (with an optional "%" after N when `percent` is given).
bool ParseNumber(const Word& w, size_t at, uint32_t maximum, uint32_t* value, bool* percent) {
    const std::string& s = w.text;
    if (at >= s.size())
        return false;
    uint32_t v = 0;
    size_t i = at;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint32_t>(s[i] - '0');
        if (v > 1000000)
            return false;
    }
    if (i == at)
        return false;
    if (percent != nullptr) {
        *percent = i < s.size() && s[i] == '%';
        if (*percent)
            ++i;
    }
    if (i != s.size() || v > maximum)
        return false;
    *value = v;
    return true;
}

// Style and alignment words shared by lesson and outline records.
bool StyleBit(const std::string& word, uint8_t* bit) {
    static const struct {
        const char* word;
        uint8_t bit;
    } kBits[] = {{"mark", 0x01},   {"small", 0x02},  {"large", 0x04},
                 {"bold", 0x08},   {"hebrew", 0x10}, {"right", 0x20},
                 {"centre", 0x40}, {"center", 0x40}, {"gap", 0x80}};
    for (const auto& b : kBits) {
        if (word == b.word) {
            *bit = b.bit;
            return true;
        }
    }
    return false;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// A line of 0 marks a problem with the whole file and no position, as the "no records" messages
// use.
std::string FormatSourceError(const SourceError& e) {
    if (e.line == 0)
        return e.file + ": " + e.message;
    return e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " +
           e.message;
}

// Each record becomes its attribute byte, one layout byte, the encoded text and a 0. A record with
// any problem is neither appended nor counted, so the title and subtitle placement checks see only
// accepted records.
bool CompileLessonSource(const std::string& file, const std::string& text,
                         std::vector<uint8_t>* document, std::vector<SourceError>* errors) {
    Compiler c(file, errors);
    document->clear();
    bool tooLong = false;
    bool haveTitle = false;
    uint32_t records = 0;
    for (const SourceLine& line : c.ReadLines(text)) {
        // A line that starts with "|" has no words; its missing kind is reported at the bar's
        // column.
        const Word& kind = line.words.empty() ? Word{"", line.barColumn} : line.words.front();
        const bool isRule = kind.text == "rule";
        const bool isTitle = kind.text == "title";
        const bool isSubtitle = kind.text == "subtitle";
        if (!isRule && !isTitle && !isSubtitle && kind.text != "text") {
            c.Error(line.number, kind.column,
                    kind.text.empty()
                        ? "a record starts with its kind: text, title, subtitle or rule"
                        : "unknown record kind " + Quoted(kind.text) +
                              " (text, title, subtitle or rule)");
            continue;
        }
        uint8_t attribute = 0;
        uint32_t indent = 0, hang = 0, width = 0;
        bool haveIndent = false, haveHang = false, haveWidth = false, left = false;
        bool wordsOk = true;
        for (size_t i = 1; i < line.words.size(); ++i) {
            const Word& w = line.words[i];
            uint8_t bit = 0;
            bool percent = false;
            std::string problem;
            if (StyleBit(w.text, &bit)) {
                // A rule's low three bits are forced to 0x07 below, so mark, small and large are
                // refused on a rule. Other words, such as bold or gap, are allowed. The bit is set
                // even after a problem; this is harmless because wordsOk then drops the record.
                if (isRule && (bit & 0x07) != 0)
                    problem = "a rule's style bits are fixed; " + Quoted(w.text) + " cannot be set";
                else if ((isTitle || isSubtitle) && bit != kAttrHebrewRun)
                    problem = "a " + kind.text + " takes no style word but hebrew";
                attribute |= bit;
            } else if (w.text == "left") {
                left = true;
            } else if (w.text.starts_with("indent=")) {
                if (isRule)
                    problem = "a rule has no indent";
                else if (haveIndent || !ParseNumber(w, 7, 63, &indent, nullptr))
                    problem = "indent takes one number from 0 to 63";
                // haveIndent is set even when parsing fails, so a second indent= word is also
                // reported.
                haveIndent = true;
            } else if (w.text.starts_with("hang=")) {
                if (isRule)
                    problem = "a rule has no hanging level";
                else if (haveHang || !ParseNumber(w, 5, 3, &hang, nullptr))
                    problem = "hang takes one number from 0 to 3";
                haveHang = true;
            } else if (w.text.starts_with("width=")) {
                if (!isRule) {
                    problem = "only a rule has a width";
                } else if (haveWidth || !ParseNumber(w, 6, 190, &width, &percent) ||
                           (!percent && width > 160) ||
                           (percent && (width == 0 || width % 2 != 0))) {
                    problem =
                        "width takes pixels from 0 to 160 or an even percentage from 2% to 190%";
                } else if (percent) {
                    // A width above 160 stands for a percentage: 160 + p / 2. So 2% becomes 161,
                    // 50% becomes 185 and 190% becomes 255. The percentage must be even so the
                    // halving is exact.
                    width = 160 + width / 2;
                }
                haveWidth = true;
            } else {
                problem = "unknown word " + Quoted(w.text);
            }
            if (!problem.empty()) {
                c.Error(line.number, w.column, problem);
                wordsOk = false;
            }
        }
        // 0x60 covers both right (0x20) and centre (0x40).
        if (left && (attribute & 0x60) != 0) {
            c.Error(line.number, kind.column, "left cannot be combined with right or centre");
            wordsOk = false;
        }
        if (isTitle)
            attribute |= kAttrTitle;
        if (isSubtitle)
            attribute |= kAttrSubtitle;
        if (isTitle && records != 0) {
            c.Error(line.number, kind.column, "a title can only be the lesson's first record");
            wordsOk = false;
        }
        // A subtitle is allowed first, or second when the accepted first record is the title.
        if (isSubtitle && !(records == 0 || (records == 1 && haveTitle))) {
            c.Error(line.number, kind.column,
                    "a subtitle can only be the first record or the one right after the title");
            wordsOk = false;
        }
        if (isRule) {
            attribute |= 0x07;
            if (!haveWidth) {
                c.Error(line.number, kind.column, "a rule needs width=PIXELS or width=PERCENT%");
                wordsOk = false;
            }
            if (line.hasText) {
                c.Error(line.number, line.barColumn, "a rule has no text");
                wordsOk = false;
            }
        } else {
            if (!line.hasText) {
                c.Error(line.number, kind.column, "missing \"|\" before the record's text");
                wordsOk = false;
            }
            // All three low bits set is what marks a record as a rule, so a text record cannot
            // carry them.
            if ((attribute & 0x07) == 0x07) {
                c.Error(line.number, kind.column,
                        "mark, small and large together would make this record a rule");
                wordsOk = false;
            } else if (attribute == 0) {
                c.Error(line.number, kind.column,
                        "an attribute byte of 0 ends the document: give the record at least one "
                        "attribute word (mark changes nothing visible)");
                wordsOk = false;
            }
            if (records == 0 && line.text.empty() && line.hasText) {
                c.Error(line.number, line.barColumn,
                        "the first record needs text (or must be a rule): the reader refuses a "
                        "lesson that starts with an empty paragraph");
                wordsOk = false;
            }
        }
        // For a text record, hang takes the top two bits and indent the low six: hang=2 and
        // indent=5 give 0x85. For a rule the byte is the width.
        std::vector<uint8_t> bytes{attribute,
                                   static_cast<uint8_t>(isRule ? width : (hang << 6) | indent)};
        // The text is encoded even when the words already failed, so text problems are reported in
        // the same run.
        const bool textOk = c.EncodeText(line, (attribute & kAttrHebrewRun) != 0 && !isRule,
                                         "a Hebrew run", &bytes);
        bytes.push_back(0);
        if (!wordsOk || !textOk)
            continue;
        haveTitle = haveTitle || isTitle;
        ++records;
        // The overflow is reported once. Later records are still appended, but the recorded error
        // makes the call return false.
        if (!tooLong && document->size() + bytes.size() > kMaxDocument) {
            c.Error(line.number, 1,
                    "the lesson grows past 65,535 bytes here, more than a document can hold");
            tooLong = true;
        }
        document->insert(document->end(), bytes.begin(), bytes.end());
    }
    // "No records" is reported only when nothing else failed, so a file whose records were all
    // refused does not get an extra message.
    if (records == 0 && !c.Failed())
        c.Error(0, 0, "no records: a lesson needs at least one");
    return !c.Failed();
}

// Each entry becomes the 16-bit id low byte first, the attribute, the level, the Hebrew-encoded
// text and a 0. A five-byte end record closes the document.
bool CompileOutlineSource(const std::string& file, const std::string& text,
                          std::vector<uint8_t>* document, std::vector<SourceError>* errors) {
    Compiler c(file, errors);
    document->clear();
    bool tooLong = false;
    uint32_t records = 0;
    for (const SourceLine& line : c.ReadLines(text)) {
        const Word& kind = line.words.empty() ? Word{"", line.barColumn} : line.words.front();
        if (kind.text != "entry") {
            c.Error(line.number, kind.column,
                    kind.text.empty() ? "an outline record starts with the word entry"
                                      : "unknown record kind " + Quoted(kind.text) +
                                            " (the outline has only entry)");
            continue;
        }
        uint16_t idBits = 0;
        uint32_t number = 0, level = 0;
        bool haveNumber = false, haveLevel = false, wordsOk = true;
        uint8_t attribute = 0;
        for (size_t i = 1; i < line.words.size(); ++i) {
            const Word& w = line.words[i];
            uint8_t bit = 0;
            std::string problem;
            if (w.text == "shown") {
                attribute |= 0x80;
            } else if (w.text == "expanded") {
                attribute |= 0x40;
            } else if (StyleBit(w.text, &bit) && (bit & 0x1F) != 0) {
                attribute |= bit;
            } else if (w.text == "group" || w.text == "lesson") {
                // The id's top two bits mark a group (0x8000) and a lesson (0x4000); both may be
                // set. The number fills the low 14 bits, and "number=" sets neither flag. For
                // example, lesson=12 gives 0x400C, stored as 0C 40.
                idBits |= w.text == "group" ? 0x8000 : 0x4000;
            } else if (w.text.starts_with("group=") || w.text.starts_with("lesson=") ||
                       w.text.starts_with("number=")) {
                const size_t eq = w.text.find('=');
                if (w.text[0] == 'g')
                    idBits |= 0x8000;
                if (w.text[0] == 'l')
                    idBits |= 0x4000;
                // A bare "group" or "lesson" does not set haveNumber, so it can be combined with
                // one numbered word.
                if (haveNumber || !ParseNumber(w, eq + 1, 0x3FFF, &number, nullptr))
                    problem = "an entry takes one number from 0 to 16383";
                haveNumber = true;
            } else if (w.text.starts_with("level=")) {
                if (haveLevel || !ParseNumber(w, 6, 255, &level, nullptr))
                    problem = "level takes one number from 0 to 255";
                haveLevel = true;
            } else {
                problem = "unknown word " + Quoted(w.text);
            }
            if (!problem.empty()) {
                c.Error(line.number, w.column, problem);
                wordsOk = false;
            }
        }
        // Only a lesson flag demands the 1..163 range; a group or plain number may be anything up
        // to 16383.
        if ((idBits & 0x4000) != 0 && (number < 1 || number > 163)) {
            c.Error(line.number, kind.column, "a lesson entry needs a lesson number from 1 to 163");
            wordsOk = false;
        }
        if (attribute == 0) {
            c.Error(line.number, kind.column,
                    "an attribute byte of 0 ends the outline: give the entry at least one of "
                    "shown, expanded or a style word (mark changes nothing visible)");
            wordsOk = false;
        }
        if (!line.hasText) {
            c.Error(line.number, kind.column, "missing \"|\" before the entry's text");
            wordsOk = false;
        } else if (records == 0 && line.text.empty()) {
            c.Error(line.number, line.barColumn,
                    "the first entry needs text: the reader refuses an outline that starts with "
                    "an empty one");
            wordsOk = false;
        }
        const uint16_t id = static_cast<uint16_t>(idBits | number);
        std::vector<uint8_t> bytes{static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8),
                                   attribute, static_cast<uint8_t>(level)};
        // Outline text is always shown as Hebrew, stored in display order.
        const bool textOk = c.EncodeText(line, true, "outline text", &bytes);
        bytes.push_back(0);
        if (!wordsOk || !textOk)
            continue;
        ++records;
        // The extra 5 bytes keep room for the end record that is always appended after the last
        // entry.
        if (!tooLong && document->size() + bytes.size() + 5 > kMaxDocument) {
            c.Error(line.number, 1,
                    "the outline grows past 65,535 bytes here, more than a document can hold");
            tooLong = true;
        }
        document->insert(document->end(), bytes.begin(), bytes.end());
    }
    if (records == 0 && !c.Failed())
        c.Error(0, 0, "no entries: the outline needs at least one");
    // The end record: IndexId 0, attribute 0, level 0, empty text.
    document->insert(document->end(), 5, 0);
    return !c.Failed();
}

}  // namespace tav::tools
