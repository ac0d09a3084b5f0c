/*
 * Answers the --lesson-for option, printing for each day of one date or range a line with the
 * Gregorian date, the Hebrew date and that day's lesson from the daily table. RunLessonFor checks
 * the argument count, lets ParseLessonForRange turn the text into two absolute day numbers, then
 * has FormatLessonLine append one line per day into a single buffer. The buffer is written out
 * whenever it nears full and after the last day.
 */
#include "app/lesson_for.h"

#include <cerrno>
#include <cstring>

#include "calendar/calendar.h"
#include "calendar/daily_lesson.h"
#include "platform/alloc.h"
#include "platform/iso_date.h"

namespace tav {
namespace {

const char kUsage[] =
    "usage: tavrelon --lesson-for FROM[..TO]   (dates as YYYY-MM-DD, years 0001 to 9999)\n";

// One mebibyte of output is gathered before each write, so a long range needs few writes.
constexpr size_t kOutputBufferSize = size_t{1} << 20;

// Writes `value` without leading zeros, or zero-padded to `width` digits.
char* PutNumber(char* p, int32_t value, int width) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    // A width of 0 or less adds no zeros; a width of 2 turns 7 into "07".
    while (count < width)
        digits[count++] = '0';
    while (count > 0)
        *p++ = digits[--count];
    return p;
}

}  // namespace

bool ParseIsoDate(const char* text, size_t length, int32_t* absolute) {
    int32_t year = 0, month = 0, day = 0;
    // Checking the date's form is left to the three-part ParseIsoDate; only a date it accepts is
    // turned into a day number.
    if (!ParseIsoDate(text, length, &year, &month, &day))
        return false;
    *absolute = AbsoluteFromGregorian(month, day, year);
    return true;
}

namespace {

// An argument quoted for a one-line message: a control character (a line
// end pasted with the date, say) is shown as \xNN rather than breaking the
// line or reaching the terminal.
std::string Quoted(const char* text, size_t length) {
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Both the controls below space and DEL are escaped, so a tab becomes \x09.
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

bool ParseLessonForRange(const char* arg, int32_t* from, int32_t* to, std::string* reason) {
    const char* dots = std::strstr(arg, "..");
    const size_t fromLength = dots != nullptr ? static_cast<size_t>(dots - arg) : std::strlen(arg);
    // Without "..", the same text is read as both ends, so "2024-01-01" is a range of one day.
    const char* toText = dots != nullptr ? dots + 2 : arg;
    const size_t toLength = std::strlen(toText);
    int32_t first = 0, last = 0;
    if (!ParseIsoDate(arg, fromLength, &first)) {
        *reason = Quoted(arg, fromLength) + " is not a date of the form YYYY-MM-DD";
        return false;
    }
    if (!ParseIsoDate(toText, toLength, &last)) {
        *reason = Quoted(toText, toLength) + " is not a date of the form YYYY-MM-DD";
        return false;
    }
    if (last < first) {
        *reason = "the range " + std::string(arg) + " runs backwards";
        return false;
    }
    *from = first;
    *to = last;
    return true;
}

size_t FormatLessonLine(int32_t n, char* out) {
    const DateRecord g = GregorianFromAbsolute(n);
    const DateRecord h = HebrewFromAbsolute(n);
    char* p = out;
    p = PutNumber(p, g.year, 4);
    *p++ = '-';
    p = PutNumber(p, g.month, 2);
    *p++ = '-';
    p = PutNumber(p, g.day, 2);
    *p++ = ' ';
    p = PutNumber(p, h.year, 0);
    *p++ = '-';
    p = PutNumber(p, h.month, 0);
    *p++ = '-';
    p = PutNumber(p, h.day, 0);
    *p++ = ' ';
    // The lesson is looked up by the Hebrew month and day alone, so every year gives the same
    // lesson on the same Hebrew date.
    p = PutNumber(p, DailyTableCell(h.month, h.day), 0);
    *p++ = '\n';
    return static_cast<size_t>(p - out);
}

int RunLessonFor(int count, const char* const* args, std::FILE* out, std::FILE* err) {
    if (count != 1) {
        std::fputs(count == 0 ? "tavrelon: --lesson-for needs a date or a range\n"
                              : "tavrelon: --lesson-for takes one date or range\n",
                   err);
        std::fputs(kUsage, err);
        return kLessonForUsage;
    }
    int32_t from = 0, to = 0;
    std::string reason;
    if (!ParseLessonForRange(args[0], &from, &to, &reason)) {
        std::fprintf(err, "tavrelon: %s\n", reason.c_str());
        std::fputs(kUsage, err);
        return kLessonForUsage;
    }
    // A failed allocation shares the write-failure exit code rather than the usage one.
    Owned<char> buffer(static_cast<char*>(Alloc(kOutputBufferSize)));
    if (buffer == nullptr) {
        std::fputs("tavrelon: not enough memory for --lesson-for\n", err);
        return kLessonForWriteFailed;
    }
    size_t used = 0;
    bool ok = true;
    for (int32_t n = from; n <= to && ok; ++n) {
        used += FormatLessonLine(n, buffer.get() + used);
        // The buffer is flushed once fewer than kLessonLineMax bytes stay free, so the next line
        // always fits.
        if (used > kOutputBufferSize - kLessonLineMax || n == to) {
            ok = std::fwrite(buffer.get(), 1, used, out) == used;
            used = 0;
        }
    }
    // A write can succeed into the stream's own buffer and fail only here, so the flush counts
    // toward success.
    if (std::fflush(out) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(err, "tavrelon: cannot write the lessons: %s\n", std::strerror(errno));
        return kLessonForWriteFailed;
    }
    return kLessonForOk;
}

}  // namespace tav
