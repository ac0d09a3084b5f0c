// `almanac pack` and `almanac unpack` as a user runs them.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cli/run_command.h"

namespace tav::test {
namespace {

// Runs the almanac program's pack and unpack commands in a fresh TempDir and checks four things.
// Documents of sizes up to 65,535 bytes must survive a round trip unchanged. Inputs that no
// resource can hold must be refused. Each damaged blob must make unpack name its error code.
// Malformed command lines must exit with status 2. Refused inputs exit with status 1, print one
// stderr line and leave no output file behind.
const std::string kAlmanac = ALMANAC_EXE;

class AlmanacPackTest : public ::testing::Test {
  protected:
    TempDir dir;

    CommandResult Almanac(const std::string& args) {
        return RunCommand(Quote(kAlmanac) + " " + args, dir.path());
    }
    std::string P(const std::string& name) { return Quote((dir / name).string()); }

    // The one stderr line of a refused input.
    static std::string OnlyLine(const std::string& err) {
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(err.back(), '\n');
        return err.substr(0, err.size() - 1);
    }
};

TEST_F(AlmanacPackTest, RoundTripsDocumentsOfEverySize) {
    // A fixed seed makes every run build the same documents.
    std::mt19937 rng(5);
    // 65535 is the largest size pack accepts; a 65536-byte file is refused below.
    for (size_t size : {size_t{1}, size_t{17}, size_t{11779}, size_t{65535}}) {
        SCOPED_TRACE(size);
        std::string doc(size, ' ');
        for (char& c : doc)
            c = "\x10\x41 abcdefg.,\0\xE9"[rng() % 13];
        WriteWhole(dir / "doc", doc);
        ASSERT_EQ(Almanac("pack " + P("doc") + " " + P("blob")).status, 0);
        const CommandResult r = Almanac("unpack " + P("blob") + " " + P("back"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty());
        EXPECT_EQ(ReadWhole(dir / "back"), doc);
    }
}

TEST_F(AlmanacPackTest, PackRefusesWhatNoResourceCanHold) {
    WriteWhole(dir / "empty", "");
    CommandResult r = Almanac("pack " + P("empty") + " " + P("blob"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(OnlyLine(r.err).find("empty"), std::string::npos) << r.err;
    EXPECT_TRUE(OnlyLine(r.err).ends_with("(code 4)"));

    WriteWhole(dir / "long", std::string(65536, 'a'));
    r = Almanac("pack " + P("long") + " " + P("blob"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(OnlyLine(r.err).find("65,535"), std::string::npos) << r.err;

    // 65,000 random bytes barely compress, so pack refuses them with a message that names the
    // 16-bit limit.
    std::mt19937 rng(1);
    std::string noise(65000, ' ');
    for (char& c : noise)
        c = static_cast<char>(rng());
    WriteWhole(dir / "noise", noise);
    r = Almanac("pack " + P("noise") + " " + P("blob"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(OnlyLine(r.err).find("16-bit"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "blob")) << "a refused pack writes nothing";

    r = Almanac("pack " + P("missing") + " " + P("blob"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(OnlyLine(r.err).find("cannot read"), std::string::npos) << r.err;
}

struct BadBlob {
    const char* why;
    std::string bytes;
    int code;
};

TEST_F(AlmanacPackTest, UnpackNamesTheErrorCode) {
    using namespace std::string_literals;
    WriteWhole(dir / "doc", "Psalm 23: The LORD is my shepherd; I shall not want.");
    ASSERT_EQ(Almanac("pack " + P("doc") + " " + P("good")).status, 0);
    const std::string good = ReadWhole(dir / "good");

    // Each case is paired with the code it should produce: 2 for the input as a whole (empty or
    // too large), 3 for a bad header, 4 for an uncompressed size of zero, and 5 for damaged
    // compressed data.
    const BadBlob cases[] = {
        {"an empty file", "", 2},
        {"cut inside the header", good.substr(0, 7), 3},
        {"a block length of 4", "\x00\x04\0\0\0\0\x00\x03\x00\x03"s + "abc", 3},
        {"an uncompressed size of 0", "\x00\x0B\0\0\0\0\x00\x03\x00\x00"s + "abc", 4},
        {"compressed data cut short", good.substr(0, good.size() - 12), 5},
        {"larger than any resource", std::string(70000, 'x'), 2},
    };
    for (const BadBlob& c : cases) {
        SCOPED_TRACE(c.why);
        WriteWhole(dir / "bad", c.bytes);
        const CommandResult r = Almanac("unpack " + P("bad") + " " + P("out"));
        EXPECT_EQ(r.status, 1);
        // The damaged-data box is printed as a line of its own before the error.
        const std::string err = c.code == 5 ? r.err.substr(r.err.find('\n') + 1) : r.err;
        if (c.code == 5) {
            EXPECT_TRUE(r.err.starts_with("UnCompress() buffer error!\n")) << r.err;
        }
        EXPECT_TRUE(OnlyLine(err).ends_with("(code " + std::to_string(c.code) + ")")) << r.err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

TEST_F(AlmanacPackTest, UsageErrorsExitWith2) {
    // Each of these is a malformed command line (missing or extra arguments, or an unknown
    // command), so it gets usage text and exit status 2 rather than the 1 given for refused
    // inputs.
    for (const char* args : {"", "pack", "pack one", "unpack a b c", "frobnicate x y"}) {
        SCOPED_TRACE(args);
        const CommandResult r = Almanac(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

}  // namespace
}  // namespace tav::test
