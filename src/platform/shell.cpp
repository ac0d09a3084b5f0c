/*
 * Default bodies for Shell's non-pure methods, plus the system functions they forward to. AskNamed
 * ignores the names and shows `plain` through MessageBox, and OpenWebPage hands nothing on.
 * LocalDate and ProgramPath call SystemLocalDate and SystemProgramPath.
 */
#include "platform/shell.h"

#include <unistd.h>

#include <ctime>
#include <string>

#include "platform/iso_date.h"
#include "platform/utf.h"

namespace tav {

int32_t Shell::AskNamed(WindowHandle owner, const char16_t*, const char16_t* plain,
                        const char16_t* caption, const AnswerNames&) {
    return MessageBox(owner, plain, caption, kMbYesNoCancel);
}

bool Shell::OpenWebPage(WindowHandle, const char16_t*) {
    return false;
}

void Shell::LocalDate(int32_t* year, int32_t* month, int32_t* day) {
    SystemLocalDate(year, month, day);
}

size_t Shell::ProgramPath(char16_t* buffer, size_t capacity) {
    return SystemProgramPath(buffer, capacity);
}

void SystemLocalDate(int32_t* year, int32_t* month, int32_t* day) {
    // Only a result of 1 ends here; any other falls through to the C runtime clock.
    if (TodayOverride(year, month, day) == 1)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        // No usable clock: a fixed, valid date rather than garbage.
        *year = 1970;
        *month = 1;
        *day = 1;
        return;
    }
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
}

size_t SystemProgramPath(char16_t* buffer, size_t capacity) {
    if (capacity == 0)
        return 0;
    // Emptied first, so every failure below returns 0 with an empty buffer.
    buffer[0] = 0;
    std::string path(4096, '\0');
    const ssize_t got = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminator; a result filling all 4096 bytes may be cut, so it is refused.
    if (got <= 0 || static_cast<size_t>(got) >= path.size())
        return 0;
    path.resize(static_cast<size_t>(got));
    const std::u16string wide = Utf8ToUtf16(path);
    // Keeps one unit for the terminator: capacity 1 gives length 0.
    const size_t length = wide.size() < capacity - 1 ? wide.size() : capacity - 1;
    wide.copy(buffer, length);
    buffer[length] = 0;
    return length;
}

}  // namespace tav
