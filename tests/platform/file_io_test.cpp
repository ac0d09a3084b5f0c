// Whole-file reading and atomic replacement: what is refused and why, files
// whose size says nothing, running out of memory, and the new file's mode.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/run_command.h"
#include "fakes/core_fixture.h"
#include "platform/file_io.h"

namespace tav::test {
namespace {

class FileIoTest : public CoreTest {
  protected:
    TempDir dir;

    // Builds a path inside the test's temporary folder.
    std::string P(const std::string& name) const { return (dir / name).string(); }

    // What one read gave back: the result code, the errno-style number and the bytes.
    struct Read {
        int code;
        int error;
        std::string bytes;
    };

    // Reads `path` through both forms and checks that they agree, and that a
    // failure hands back nothing.
    static Read Both(const std::string& path, size_t limit) {
        // The string starts as "unchanged" so a failure that leaves it filled is caught below.
        Read text{0, 0, "unchanged"};
        text.code = ReadWholeFile(path, limit, &text.bytes, &text.error);
        // The pointer form starts with a live block and a size of 77, so the checks see whether
        // the call replaces both or clears them on failure.
        Owned<uint8_t> block(static_cast<uint8_t*>(Alloc(1)));
        size_t size = 77;
        int error = 0;
        const int code = ReadWholeFile(path, limit, &block, &size, &error);
        EXPECT_EQ(code, text.code);
        EXPECT_EQ(error, text.error);
        if (code == kFileOk) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.get()), size), text.bytes);
        } else {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(text.bytes, "");
        }
        return text;
    }
};

TEST_F(FileIoTest, ReadsRegularFilesWithinTheLimitAndSaysWhyNot) {
    WriteWhole(dir / "ten", "0123456789");
    WriteWhole(dir / "empty", "");
    std::filesystem::create_directories(dir / "folder");
    // A named pipe with no writer: opening it for reading would block until one came.
    ASSERT_EQ(mkfifo(P("pipe").c_str(), 0600), 0);
    struct Case {
        const char* why;
        std::string path;
        size_t limit;
        int code;
        int error;
        std::string bytes;
    };
    // Ten bytes with a limit of 10 are read; with 9 the reader stops one byte past the limit and
    // gives EFBIG.
    const Case cases[] = {
        {"exactly the limit", P("ten"), 10, kFileOk, 0, "0123456789"},
        {"no limit", P("ten"), SIZE_MAX, kFileOk, 0, "0123456789"},
        {"an empty file", P("empty"), 0, kFileOk, 0, ""},
        {"one byte over the limit", P("ten"), 9, kFileTooLarge, EFBIG, ""},
        {"no such file", P("missing"), 100, kFileNotFound, ENOENT, ""},
        {"a file taken for a folder", P("ten") + "/x", 100, kFileCannotOpen, ENOTDIR, ""},
        {"a folder", P("folder"), 100, kFileNotRegular, EISDIR, ""},
        // Reading the process's memory at address 0 fails.
        {"a file that fails when read", "/proc/self/mem", 100, kFileReadFailed, EIO, ""},
        // Refused at once: waiting for a writer would hang the caller.
        {"a pipe nobody writes to", P("pipe"), 100, kFileNotRegular, EINVAL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Read r = Both(c.path, c.limit);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.bytes, c.bytes);
    }
}

// /proc files say their size is 0: the reader must grow its room as it goes
// and still stop one byte past the limit.
TEST_F(FileIoTest, AFileWhoseSizeSaysNothingIsReadWholeUpToTheLimit) {
    const std::string path = "/proc/self/cmdline";
    struct stat st {};
    const std::string expected = ReadWhole(path);
    // The test only means something where /proc reports a size of 0 and the file holds at least
    // two bytes, so the limit below can be one less than the content.
    if (stat(path.c_str(), &st) != 0 || st.st_size != 0 || expected.size() < 2)
        GTEST_SKIP() << path << " does not behave as /proc does here";

    Read r = Both(path, expected.size());
    EXPECT_EQ(r.code, kFileOk);
    EXPECT_EQ(r.bytes, expected);
    // One byte short of the content: the reader must read past the limit to know it was exceeded.
    r = Both(path, expected.size() - 1);
    EXPECT_EQ(r.code, kFileTooLarge);
    EXPECT_EQ(r.error, EFBIG);
}

TEST_F(FileIoTest, RunningOutOfMemoryLeavesNothingAllocated) {
    WriteWhole(dir / "ten", "0123456789");
    struct Case {
        const char* why;
        std::string path;
        int32_t failAfter;
        int code;
    };
    // A regular file's size is known up front, so one block suffices and failing the second
    // allocation changes nothing; /proc/self/cmdline needs a first block and then a larger one as
    // it grows, and failing either fails the read.
    const Case cases[] = {
        {"the first block", P("ten"), 0, kFileNoMemory},
        {"a file of known size needs no second block", P("ten"), 1, kFileOk},
        {"the first block, no size known", "/proc/self/cmdline", 0, kFileNoMemory},
        {"the block it grows into", "/proc/self/cmdline", 1, kFileNoMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AllocFailAfter(c.failAfter);
        Owned<uint8_t> block;
        size_t size = 0;
        int error = 0;
        EXPECT_EQ(ReadWholeFile(c.path, 1 << 20, &block, &size, &error), c.code);
        AllocFailAfter(-1);
        // A block comes back exactly when the read succeeds.
        EXPECT_EQ(block == nullptr, c.code != kFileOk);
        if (c.code == kFileNoMemory) {
            EXPECT_EQ(error, ENOMEM);
            EXPECT_STREQ(FileErrorText(c.code, error), "not enough memory to read it");
        }
    }
}

// Sets the umask for one test.
class Umask {
  public:
    // umask returns the previous mask, which the destructor restores; copying is deleted so it is
    // restored only once.
    explicit Umask(mode_t mask) : saved_(umask(mask)) {}
    ~Umask() { umask(saved_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t saved_;
};

TEST_F(FileIoTest, TheNewFileKeepsTheOldModeOrGetsTheOneAskedFor) {
    // With a mask of 022, an ordinary new file comes out 0644 and a private one 0600; an old
    // file's mode is kept whatever is asked.
    const Umask mask(022);
    struct Case {
        const char* why;
        int oldMode;  // -1: no old file
        mode_t newMode;
        mode_t expected;
    };
    const Case cases[] = {
        {"a new private file", -1, kFileModePrivate, 0600},
        {"a new ordinary file, through the umask", -1, kFileModeDefault, 0644},
        {"an old file's mode wins", 0640, kFileModePrivate, 0640},
        {"even over the ordinary mode", 0600, kFileModeDefault, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = P("out");
        // Removed first so the cases with no old file really start without one.
        std::filesystem::remove(path);
        if (c.oldMode >= 0) {
            WriteWhole(path, "old");
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0);
        }
        int error = -1;
        std::string temp;
        ASSERT_EQ(ReplaceFileAtomically(path, "new", 3, c.newMode, &error, &temp), kReplaceOk);
        EXPECT_EQ(error, 0);
        // The new text goes to path + ".new" first, and that name must be gone once the
        // replacement is done.
        EXPECT_EQ(temp, path + ".new");
        EXPECT_EQ(ReadWhole(path), "new");
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // Only the permission bits are compared.
        EXPECT_EQ(st.st_mode & 0777, c.expected);
        EXPECT_FALSE(std::filesystem::exists(temp));
    }
}

}  // namespace
}  // namespace tav::test
