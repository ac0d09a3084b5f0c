// A test with the embedded almanac installed and a fake shell to take its
// messages, for the tests that lay out and draw real lessons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/almanac_setup.h"
#include "fakes/fake_shell.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "store/display_text.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/text_view.h"

namespace tav::test {

// A TextView owned the way the view's functions release it.
using ViewPointer = std::unique_ptr<TextView, void (*)(TextView*)>;

// Loads lesson `lesson` of the embedded almanac into `view` and lays it out,
// the view then owning the document; `where` names the case in a failure.
inline void LayOutLesson(TextView* view, int32_t lesson, const std::string& where = {}) {
    uint8_t* document = LoadLesson(lesson, nullptr);
    ASSERT_NE(document, nullptr) << where;
    const int32_t laid = LayoutDocument(view, document, PreviousDocument::kRelease);
    if (laid != 0)
        Free(document);
    ASSERT_EQ(laid, 0) << where;
}

class EmbeddedAlmanacTest : public ::testing::Test {
  protected:
    FakeShell shell;

    void SetUp() override {
        ResetPlatform();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        gPlatform.shell = &shell;
    }

    void TearDown() override {
        ReleaseAlmanac();
        ReleaseConversionBuffer(&gConversion);
        ResetPlatform();
    }
};

}  // namespace tav::test
