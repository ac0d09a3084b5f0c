/*
 * Checks YYYY-MM-DD text field by field and reads the TAVRELON_TODAY override through the same
 * check.
 */
#include "platform/iso_date.h"

#include <cstdlib>
#include <cstring>

namespace tav {
namespace {

// Reads exactly count ASCII digits and stores nothing on any other character. Four digits top out
// at 9999, so v cannot overflow.
bool Digits(const char* text, size_t count, int32_t* value) {
    int32_t v = 0;
    for (size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool LeapYear(int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

bool ParseIsoDate(const char* text, size_t length, int32_t* year, int32_t* month, int32_t* day) {
    int32_t y = 0, m = 0, d = 0;
    // The length is checked first, so text[4], text[7] and the digit reads stay inside the text.
    if (length != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 4, &y) ||
        !Digits(text + 5, 2, &m) || !Digits(text + 8, 2, &d))
        return false;
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    // Index 0 is unused so a month indexes directly. February gains a day in leap years:
    // 2024-02-29 passes, 2023-02-29 fails.
    static constexpr int32_t kLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > kLengths[m] + (m == 2 && LeapYear(y) ? 1 : 0))
        return false;
    *year = y;
    *month = m;
    *day = d;
    return true;
}

int32_t TodayOverride(int32_t* year, int32_t* month, int32_t* day) {
    const char* value = std::getenv(kTodayVariable);
    if (value == nullptr || value[0] == 0)
        return 0;
    // Any set value that does not parse gives -1, which the caller can tell apart from unset (0).
    return ParseIsoDate(value, std::strlen(value), year, month, day) ? 1 : -1;
}

}  // namespace tav
