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

// Renders lesson `lesson` through gPlatform.resources into *text as
// `output` asks. Returns 0, or a LoadLesson error code (1..5, also stored
// in *loadError) or a copy result (1 overflow, -2 no memory); *text is then
// empty. Changes no program-wide setting.
int32_t RenderLessonText(int32_t lesson, LessonOutput output, std::string* text,
                         int32_t* loadError);

// The mode itself: `args` are the arguments after --print (kText) or --rtf
// (kRtf). Returns the exit status: 0 printed, 1 the lesson could not be
// loaded or written, 2 usage. Without N it prints the lesson the reader
// would open now (today's when `today` is set).
int PrintLessonCommand(int argc, char** args, bool today,
                       LessonOutput output = LessonOutput::kText);

}  // namespace tav
