// The fixture of core tests: program-wide records reset around each test,
// fakes installed, and a check that the test left no block allocated.
#pragma once

#include <gtest/gtest.h>

#include "fakes/fake_resources.h"
#include "fakes/fake_shell.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "store/display_text.h"

namespace tav::test {

class CoreTest : public ::testing::Test {
  protected:
    FakeShell shell;
    FakeResources resources;

    void SetUp() override {
        ResetProgramState();
        ResetPlatform();
        ReleaseConversionBuffer(&gConversion);
        AllocFailAfter(-1);
        gPlatform.shell = &shell;
        gPlatform.resources = &resources;
        gApp.font.asciiBase = 1488;
        liveAtStart_ = AllocLiveBlocks();
    }

    void TearDown() override {
        AllocFailAfter(-1);
        ReleaseConversionBuffer(&gConversion);
        ResetPlatform();
        ResetProgramState();  // program-wide state owns the bookmark list
        EXPECT_EQ(AllocLiveBlocks(), liveAtStart_) << "the test left blocks allocated";
    }

  private:
    int64_t liveAtStart_ = 0;
};

}  // namespace tav::test
