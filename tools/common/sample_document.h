// Sample lesson documents for tests, benchmarks and trying the renderer
// before the almanac is at hand: Hebrew runs (right-aligned, labelled
// verses, a title and subtitle), left-to-right paragraphs with hanging
// labels and continuations, rules, every type size and a long document of
// about 60 KB. Generated deterministically: the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav::tools {

constexpr int kSampleShort = 1;    // a psalm-like lesson: title, subtitle, 24 labelled verses
constexpr int kSampleLong = 2;     // about 60 KB of mixed paragraphs
constexpr int kSampleEnglish = 3;  // left-to-right styles, hanging lists, rules
constexpr int kSampleCount = 3;

// Document bytes of sample `which` (1..kSampleCount), without the end
// marker's padding: the bytes a lesson resource decompresses to. Empty for
// any other number.
std::vector<uint8_t> SampleDocument(int which);

// Stored LetterForm bytes of Hebrew text given in UTF-8 reading order:
// letters U+05D0..U+05EA become 0x61.., the whole is reversed into display
// order with brackets mirrored. Other characters must be ASCII.
std::string HebrewRun(const std::string& utf8);

}  // namespace tav::tools
