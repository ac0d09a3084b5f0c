// A Shell that records every message box and web address it is given, and
// answers message boxes from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace tav::test {

struct ShownBox {
    WindowHandle owner;
    std::u16string text;
    bool hasCaption;
    std::u16string caption;
    uint32_t flags;
};

struct OpenedPage {
    WindowHandle owner;
    std::u16string address;
};

class FakeShell final : public Shell {
  public:
    std::vector<ShownBox> boxes;
    std::vector<OpenedPage> pages;  // every address handed to the desktop, in order
    std::deque<int32_t> answers;    // next answers; kIdOk once they run out
    // The clock's local date and the program path that the shell reports.
    int32_t year = 2000, month = 1, day = 1;
    std::u16string programPath = u"/usr/bin/tavrelon";

    int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                       uint32_t flags) override {
        boxes.push_back(ShownBox{owner, text != nullptr ? text : u"", caption != nullptr,
                                 caption != nullptr ? caption : u"", flags});
        if (answers.empty())
            return kIdOk;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool OpenWebPage(WindowHandle owner, const char16_t* address) override {
        pages.push_back(OpenedPage{owner, address != nullptr ? address : u""});
        return true;
    }

    void LocalDate(int32_t* y, int32_t* m, int32_t* d) override {
        *y = year;
        *m = month;
        *d = day;
    }

    size_t ProgramPath(char16_t* buffer, size_t capacity) override {
        if (capacity == 0)
            return 0;
        const size_t length = programPath.size() < capacity ? programPath.size() : capacity - 1;
        programPath.copy(buffer, length);
        buffer[length] = 0;
        return length;
    }
};

}  // namespace tav::test
