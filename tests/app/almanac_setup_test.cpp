// --almanac FILE: the file's problems named in one sentence each, and a
// refused file leaves the resources as they were.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "app/almanac_setup.h"
#include "cli/run_command.h"
#include "fakes/core_fixture.h"
#include "platform/alloc.h"

namespace tav::test {
namespace {

class AlmanacSetupTest : public CoreTest {
  protected:
    TempDir dir;
};

TEST_F(AlmanacSetupTest, AFileThatCannotBeReadIsNamedWithItsProblem) {
    const std::string huge = (dir / "huge.pack").string();
    WriteWhole(huge, "");
    ASSERT_EQ(truncate(huge.c_str(), (64 << 20) + 1), 0);  // sparse: nothing is written
    const std::string small = (dir / "small.pack").string();
    WriteWhole(small, "TAVP");
    std::filesystem::create_directories(dir / "folder.pack");
    struct Case {
        std::string path;
        int32_t failAfter;  // allocation to fail, -1 none
        std::string message;
    };
    const Case cases[] = {
        {huge, -1, huge + ": too large to be an almanac pack"},
        {small, 0, small + ": not enough memory to read it"},
        {(dir / "folder.pack").string(), -1, (dir / "folder.pack").string() + ": Is a directory"},
        {"/proc/self/mem", -1, "/proc/self/mem: cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        AllocFailAfter(c.failAfter);
        std::string message;
        EXPECT_EQ(InstallAlmanac(c.path.c_str(), EmbeddedBytes{nullptr, 0}, &message), 1);
        AllocFailAfter(-1);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(gPlatform.resources, &resources) << "the resources before stay installed";
    }
}

}  // namespace
}  // namespace tav::test
