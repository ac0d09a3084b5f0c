// A test with the embedded almanac installed and a fake shell to take its
// messages, for the tests that lay out and draw real lessons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/almanac_setup.h"
#include "fakes/fake_shell.h"
#include "platform/platform.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav::test {

// A TextView owned the way the view's functions release it.
using ViewPointer = std::unique_ptr<TextView, void (*)(TextView*)>;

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
