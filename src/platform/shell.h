// Shell: what the program asks of its desktop besides windows and drawing.
//
// Message boxes, opening a web address in the desktop's browser, the local
// date and the program's file path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/constants.h"

namespace tav {

// The three answers of a yes/no/cancel question, each named by what it
// does rather than "Yes", "No" and "Cancel".
struct AnswerNames {
    const char16_t* yes;     // the kIdYes answer
    const char16_t* no;      // the kIdNo answer
    const char16_t* cancel;  // the kIdCancel answer
    int32_t escape;          // the answer Escape and closing the box give
};

class Shell {
  public:
    virtual ~Shell() = default;

    // Shows `text` with `caption` (nullptr: the platform's default caption)
    // over `owner` (0: no owner) and waits for an answer. `flags` combine the
    // kMb* button and icon values. Returns the kId* value of the button pressed.
    virtual int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                               uint32_t flags) = 0;

    // Asks `question`, a kMbYesNoCancel box, with its buttons named as
    // `names` says; returns the kId* value of the answer. A shell that
    // cannot name buttons shows `plain` instead (the question with the
    // meaning of its standard buttons spelled out) through MessageBox,
    // which is what the default does.
    virtual int32_t AskNamed(WindowHandle owner, const char16_t* question, const char16_t* plain,
                             const char16_t* caption, const AnswerNames& names);

    // Hands `address` (a 0-terminated web address) to the desktop, which
    // opens it in the user's browser; `owner` is the window that asks. Does
    // not wait for the browser and shows nothing when it cannot be opened.
    // Returns whether the address was handed on; the default has no desktop
    // and hands nothing on (false).
    virtual bool OpenWebPage(WindowHandle owner, const char16_t* address);

    // Stores the local calendar date of the machine's clock (year, month
    // 1..12, day 1..31). The default asks the C runtime (SystemLocalDate);
    // tests override it to fix the date.
    virtual void LocalDate(int32_t* year, int32_t* month, int32_t* day);

    // Writes the program file's full path into `buffer` (capacity in UTF-16
    // units, terminator included), cut to capacity - 1 units, and returns its
    // length; returns 0 with an empty buffer when the path is unknown. The
    // default asks the system (SystemProgramPath).
    virtual size_t ProgramPath(char16_t* buffer, size_t capacity);
};

// The local date for shells that have no better clock: the date
// TAVRELON_TODAY holds when it holds a valid one, else the C runtime's.
void SystemLocalDate(int32_t* year, int32_t* month, int32_t* day);

// The running executable's path as the system reports it, with the contract
// of Shell::ProgramPath.
size_t SystemProgramPath(char16_t* buffer, size_t capacity);

}  // namespace tav
