/*
 * Builds three fixed lesson documents from word lists and a seeded generator. Each document is a
 * sequence of records: an attribute byte, a parameter byte, the text, and a terminating zero.
 * Hebrew text goes through HebrewRun, which maps letters to single bytes and reverses them into
 * display order; English text is stored as written. Each sample seeds its own generator, so its
 * bytes depend only on its seed and the order of Next calls, and moving any call changes every
 * byte after it.
 */
#include "common/sample_document.h"

#include <algorithm>

#include "common/resource_blob.h"

namespace tav::tools {

namespace {

const char* const kWords[] = {
    "אור",     "מים",  "ארץ",  "שמים",  "יום",    "לילה", "דבר",   "ספר",  "לימוד", "תורה",
    "חכמה",    "בינה", "דעת",  "עולם",  "אדם",    "לב",   "נפש",   "דרך",  "עץ",    "פרי",
    "טוב",     "גדול", "קטן",  "ראשון", "אחרון",  "מלך",  "עיר",   "בית",  "שער",   "הר",
    "נהר",     "ים",   "שמש",  "ירח",   "כוכבים", "אמת",  "צדק",   "חסד",  "ברכה",  "שמחה",
    "מנוחה",   "זמן",  "שנה",  "חודש",  "שבת",    "מועד", "תפילה", "שיר",  "מזמור", "הלל",
    "קול",     "רוח",  "השדה", "והנה",  "אשר",    "כל",   "על",    "בין",  "לפני",  "אחרי",
    "ירושלים", "משפט", "שלום", "ברוך",  "נאמן",   "ישר",  "עומד",  "הולך", "שומע",  "כותב",
};
const char* const kEnglishWords[] = {
    "the",    "reader", "lays",    "out",   "every",      "line",          "of",    "mixed",
    "text",   "with",   "its",     "own",   "breaker",    "and",           "draws", "each",
    "piece",  "in",     "order",   "a",     "lesson",     "opens",         "on",    "today's",
    "date",   "page",   "through", "notes", "well-known", "left-to-right", "words", "between",
    "labels", "rules",  "font",
};
const char* const kLabels[] = {
    "א",  "ב",  "ג",  "ד",  "ה",  "ו",  "ז",  "ח", "ט",  "י",  "יא", "יב",
    "יג", "יד", "טו", "טז", "יז", "יח", "יט", "כ", "כא", "כב", "כג", "כד",
};

// A small deterministic generator: the samples must not change between runs.
struct Random {
    uint32_t state;
    // A linear congruential step. The low 8 bits are dropped because they repeat with short
    // periods, and the modulo maps what remains onto 0..bound-1.
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

std::string HebrewSentence(Random* random, int words) {
    std::string out;
    for (int i = 0; i < words; ++i) {
        // About one gap in nine becomes a comma. The closing full stop becomes the first stored
        // byte once HebrewRun reverses the run.
        if (i > 0)
            out += random->Next(9) == 0 ? ", " : " ";
        out += kWords[random->Next(std::size(kWords))];
    }
    return out + ".";
}

std::string EnglishSentence(Random* random, int words) {
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            out += " ";
        out += kEnglishWords[random->Next(std::size(kEnglishWords))];
    }
    // Capitalises by ASCII arithmetic. This works because every entry in kEnglishWords starts with
    // a lowercase letter and every caller asks for at least one word.
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out + ".";
}

// One record: attribute, parameter, the text bytes, then a 0 terminator.
void Add(std::vector<uint8_t>* doc, uint8_t attribute, uint8_t parameter, const std::string& text) {
    doc->push_back(attribute);
    doc->push_back(parameter);
    doc->insert(doc->end(), text.begin(), text.end());
    doc->push_back(0);
}

// Attribute bytes used below.
constexpr uint8_t kTitle = 0xDC;       // gap, centred, HebrewRun, bold, large
constexpr uint8_t kSubtitle = 0xD1;    // gap, centred, HebrewRun
constexpr uint8_t kHebrew = 0x31;      // right, HebrewRun
constexpr uint8_t kHebrewGap = 0xB1;   // the same with the gap
constexpr uint8_t kHebrewHead = 0xD9;  // gap, centred, HebrewRun, bold
constexpr uint8_t kEnglish = 0x01;
constexpr uint8_t kEnglishGap = 0x81;
constexpr uint8_t kSmall = 0x83;  // gap, small
constexpr uint8_t kRule = 0xC7;   // gap, centred rule

void Verses(std::vector<uint8_t>* doc, Random* random, int count) {
    for (int v = 0; v < count; ++v) {
        const std::string verse = std::string(kLabels[v % std::size(kLabels)]) + " " +
                                  HebrewSentence(random, 6 + static_cast<int>(random->Next(14)));
        // Labels cycle through the 24 in kLabels, and each verse has 6..19 words. Only the last
        // verse takes the gap variant of the attribute.
        Add(doc, v + 1 == count ? kHebrewGap : kHebrew, 0x40 | 2, HebrewRun(verse));
    }
}

std::vector<uint8_t> ShortSample() {
    std::vector<uint8_t> doc;
    Random random{119};
    Add(&doc, kTitle, 0, HebrewRun("מזמור לדוד"));
    Add(&doc, kSubtitle, 0, HebrewRun("שיר של יום, פרק ראשון"));
    Verses(&doc, &random, 24);
    Add(&doc, kRule, 200, "");
    Add(&doc, kEnglishGap, 0, "Notes (a left-to-right paragraph): " + EnglishSentence(&random, 24));
    return doc;
}

std::vector<uint8_t> EnglishSample() {
    std::vector<uint8_t> doc;
    Random random{3};
    Add(&doc, 0xCC, 0, "A Sample Lesson");
    Add(&doc, 0xC1, 0, "in left-to-right text");
    Add(&doc, kEnglishGap, 4, EnglishSentence(&random, 30));
    Add(&doc, kEnglish, 0x80 | 2, "1. " + EnglishSentence(&random, 18));
    Add(&doc, kEnglish, 0x80 | 6, " " + EnglishSentence(&random, 12));  // a continuation
    Add(&doc, kEnglishGap, 0x80 | 2, "2. " + EnglishSentence(&random, 14));
    Add(&doc, 0x07, 120, "");
    Add(&doc, 0x89, 0, "Bold: " + EnglishSentence(&random, 10));
    Add(&doc, 0xA1, 0, "Right-aligned: " + EnglishSentence(&random, 8));
    Add(&doc, kSmall, 0, "Small type: " + EnglishSentence(&random, 20));
    Add(&doc, 0xC5, 0, "Large and centred");
    Add(&doc, 0x87, 220, "");
    Add(&doc, kEnglish, 0, "Ends here.");
    return doc;
}

std::vector<uint8_t> LongSample() {
    std::vector<uint8_t> doc;
    Random random{60};
    Add(&doc, kTitle, 0, HebrewRun("ספר הלימוד השנתי"));
    Add(&doc, kSubtitle, 0, HebrewRun("כל הפרקים בעמוד אחד"));
    constexpr size_t kTarget = 60000;
    // The target is checked only between groups, so the document ends somewhat past 60,000 bytes.
    // A group's verses, notes and rule are still added after its inner loop stops early.
    while (doc.size() < kTarget) {
        Add(&doc, kHebrewHead, 0, HebrewRun(HebrewSentence(&random, 3)));
        for (int p = 0; p < 3 && doc.size() < kTarget; ++p) {
            const int words = 40 + static_cast<int>(random.Next(160));
            Add(&doc, kHebrewGap, 0, HebrewRun(HebrewSentence(&random, words)));
        }
        Verses(&doc, &random, 6 + static_cast<int>(random.Next(10)));
        // On average one group in three adds an English paragraph and one in four adds a small
        // note. Each test draws from the generator whether or not it adds a record.
        if (random.Next(3) == 0)
            Add(&doc, kEnglishGap, 4,
                EnglishSentence(&random, 20 + static_cast<int>(random.Next(60))));
        if (random.Next(4) == 0)
            Add(&doc, kSmall, 0x80, "* " + EnglishSentence(&random, 10));
        Add(&doc, kRule, 180, "");
    }
    return doc;
}

// Only ASCII parentheses and square brackets are swapped; all other bytes pass through unchanged.
uint8_t Mirror(uint8_t c) {
    switch (c) {
        case '(':
            return ')';
        case ')':
            return '(';
        case '[':
            return ']';
        case ']':
            return '[';
        default:
            return c;
    }
}

}  // namespace

// Bytes below 0x80 are copied. Any other byte is read as the lead of a two-byte sequence, and only
// Hebrew letters are kept: א (U+05D0) becomes 0x61, ת (U+05EA) becomes 0x7B, and other two-byte
// characters are dropped.
std::string HebrewRun(const std::string& utf8) {
    std::string reading;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        if (b < 0x80) {
            reading.push_back(static_cast<char>(b));
            continue;
        }
        // Two-byte UTF-8 in the Hebrew block.
        const uint32_t cp = ((b & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
        ++i;
        if (cp >= 0x05D0 && cp <= 0x05EA)
            reading.push_back(static_cast<char>(0x61 + (cp - 0x05D0)));
    }
    // Reversing the whole run and mirroring brackets gives display order. For example,
    // reading-order '(אב)' maps to '(ab)', reverses to ')ba(' and mirrors to '(ba)'.
    std::string stored;
    for (auto it = reading.rbegin(); it != reading.rend(); ++it)
        stored.push_back(static_cast<char>(Mirror(static_cast<uint8_t>(*it))));
    return stored;
}

// Any other number, including 0, yields an empty document.
std::vector<uint8_t> SampleDocument(int which) {
    switch (which) {
        case kSampleShort:
            return ShortSample();
        case kSampleLong:
            return LongSample();
        case kSampleEnglish:
            return EnglishSample();
        default:
            return {};
    }
}

}  // namespace tav::tools
