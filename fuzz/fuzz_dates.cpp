// The dates a user can type (TAVRELON_TODAY, --lesson-for FROM..TO) and
// every day the calendar can be asked about: a date is accepted only in
// its one form, an accepted day converts to a Hebrew date that converts
// back to the same day, and the day's lesson is one of the almanac's.
//
// Input: the text of a date or range, as typed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/lesson_for.h"
#include "calendar/calendar.h"
#include "calendar/daily_lesson.h"
#include "fuzz_check.h"
#include "store/lesson_store.h"

namespace {

using tav::fuzz::Check;

void CheckDay(int32_t n) {
    const tav::DateRecord hebrew = tav::HebrewFromAbsolute(n);
    Check(tav::AbsoluteFromHebrew(hebrew.month, hebrew.day, hebrew.year) == n);
    const tav::DateRecord gregorian = tav::GregorianFromAbsolute(n);
    Check(tav::AbsoluteFromGregorian(gregorian.month, gregorian.day, gregorian.year) == n);
    char line[tav::kLessonLineMax];
    const size_t length = tav::FormatLessonLine(n, line);
    Check(length > 0 && length <= tav::kLessonLineMax && line[length - 1] == '\n');
    const int lesson = std::atoi(std::strrchr(std::string(line, length - 1).c_str(), ' ') + 1);
    Check(tav::IsLessonNumber(lesson));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t n = 0;
    if (tav::ParseIsoDate(text.data(), text.size(), &n)) {
        Check(text.size() == 10 && text[4] == '-' && text[7] == '-');
        CheckDay(n);
    }
    int32_t from = 0;
    int32_t to = 0;
    std::string reason;
    if (tav::ParseLessonForRange(text.c_str(), &from, &to, &reason)) {
        Check(from <= to);
        CheckDay(from);
        CheckDay(to);
    } else {
        Check(!reason.empty() && reason.find('\n') == std::string::npos);
    }
    return 0;
}
