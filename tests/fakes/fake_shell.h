// A Shell that records every message box and answers from a script.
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

class FakeShell final : public Shell {
  public:
    std::vector<ShownBox> boxes;
    std::deque<int32_t> answers;  // next answers; kIdOk once they run out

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
};

}  // namespace tav::test
