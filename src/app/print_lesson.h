// `tavrelon --print [N]` and `tavrelon --rtf [N]`: a lesson as Copy makes
// it, on stdout.
//
// Both take Copy's text (clipboard/copy_lesson.h) with letter base 1488 and
// the Reverse option off, so Hebrew runs come out in reading order.
// --print writes that text as UTF-8 with "\n" line ends; --rtf the Rich Text
// document Copy puts on the clipboard (clipboard/rtf.h: header, body,
// closing, without the 0 byte). No display is needed.
#pragma once

#include <cstdint>
#include <string>

namespace tav {

struct DocumentCheck;

// Reads a lesson number as the command-line modes take it: 1 to 3 digits
// without a leading zero, 1..163. False (leaving *lesson alone) otherwise.
bool ParseLessonArgument(const char* text, int32_t* lesson);

// The one message, on stderr, for a lesson number `option` cannot take.
void PrintLessonRangeError(const char* option);

// The lesson the reader would open now, for --print without N: today's, or
// the one chosen by hand as the stored settings (gPlatform.registry) say.
// Reads the registry but never writes it.
// `force`: today's even over a lesson chosen by hand, as "/today" asks.
int32_t LessonToOpenNow(int32_t force);

// What a display-less mode writes of a lesson.
enum class LessonOutput {
    kText,  // --print: UTF-8, "\n" line ends
    kRtf,   // --rtf: the Rich Text document
};

// Verses A to B of a lesson, as --verses names them.
struct VerseSpan {
    int32_t first;
    int32_t last;
};

// Reads "A" or "A-B" (1 to 3 digits each, no leading zero, A <= B). False
// (leaving *verses alone) otherwise.
bool ParseVerses(const char* text, VerseSpan* verses);

// RenderLessonText's result when the lesson has no verse `verses->first`.
constexpr int32_t kNoVerses = 7;  // clear of the LoadLesson codes

// Renders lesson `lesson` through gPlatform.resources into *text as
// `output` asks: the whole lesson, or with `verses` those verses (the
// first passage that holds them) followed by their reference. Returns 0,
// or a LoadLesson error code (1..6, also stored in *loadError), kNoVerses,
// or -2 when memory ran out; *text is then empty. Changes no program-wide
// setting.
int32_t RenderLessonText(int32_t lesson, LessonOutput output, std::string* text, int32_t* loadError,
                         DocumentCheck* check = nullptr, const VerseSpan* verses = nullptr);

// The one message, on stderr, for a lesson LoadLesson refused with `code`
// (`check`: what the walk found, for a damaged document).
void PrintLoadFailure(int32_t lesson, int32_t code, const DocumentCheck& check);

// The mode itself: `args` are the arguments after --print (kText) or --rtf
// (kRtf): [N] [--verses A-B]. Returns the exit status: 0 printed, 1 the lesson could not be
// loaded or written, 2 usage. Without N it prints the lesson the reader
// would open now (today's when `today` is set).
int PrintLessonCommand(int argc, char** args, bool today,
                       LessonOutput output = LessonOutput::kText);

}  // namespace tav
