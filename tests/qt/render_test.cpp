/*
 * Checks the render mode's option parser, RenderLesson's PNG output and the built executables end
 * to end. ParseRenderOptions fills RenderOptions from an argument list. RenderLesson reads lessons
 * through gPlatform.resources, which SampleLessons replaces with in-memory sample documents for
 * one test's lifetime. The images are judged by counting pixels of given colours. The command-line
 * test instead runs the almanac tool to write the samples into a pack file, then runs the reader
 * with --almanac and --render.
 */
#include "qt/render_mode.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/resource_blob.h"
#include "common/sample_document.h"
#include "platform/memory_resources.h"
#include "platform/platform.h"

namespace tav {
namespace {

// The process id keeps concurrent runs from sharing a file. For example, the name "render" gives
// tavrelon_render_<pid>.png in the temp directory.
std::string TempPng(const char* name) {
    return (QDir::tempPath() + "/tavrelon_" + name + "_" + QString::number(getpid()) + ".png")
        .toStdString();
}

// With equal true it counts pixels of the colour, and with false every other pixel. Marked(image,
// Qt::white, false) therefore counts what was drawn on a white page.
int Marked(const QImage& image, QColor colour, bool equal) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixelColor(x, y) == colour) == equal)
                ++n;
        }
    }
    return n;
}

// EXPECT rather than ASSERT, so the options come back even when parsing fails. The const_cast only
// meets the char** signature, since the strings are literals.
RenderOptions Parse(std::vector<const char*> args) {
    RenderOptions options;
    std::string error;
    EXPECT_TRUE(ParseRenderOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()),
                                   &options, &error))
        << error;
    return options;
}

TEST(Render, ParsesEveryOption) {
    const RenderOptions o = Parse({"119", "-o", "x.png", "--size", "320x200", "--top", "7",
                                   "--font", "Face", "--font-size", "-14", "--base", "224",
                                   "--reverse", "--banner", "--highlight", "10:20"});
    EXPECT_EQ(o.lesson, 119);
    EXPECT_EQ(o.output, "x.png");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 200);
    EXPECT_EQ(o.topRow, 7);
    EXPECT_EQ(o.face, "Face");
    EXPECT_EQ(o.fontHeight, -14);
    EXPECT_EQ(o.asciiBase, 224);
    EXPECT_TRUE(o.reverse);
    EXPECT_TRUE(o.banner);
    EXPECT_EQ(o.highlightStart, 10);
    EXPECT_EQ(o.highlightEnd, 20);

    // With only a lesson and an output, the defaults are 240 by 294 pixels, base 1488 and font
    // height 0.
    const RenderOptions d = Parse({"1", "-o", "y.png"});
    EXPECT_EQ(d.width, 240);
    EXPECT_EQ(d.height, 294);
    EXPECT_EQ(d.asciiBase, 1488);
    EXPECT_EQ(d.fontHeight, 0);

    // Each case must be rejected with a non-empty error: no output, a lesson that is not a number,
    // base 100, a size with no height, a highlight with no end, and an unknown option.
    const std::vector<std::vector<const char*>> bad = {
        {"1"},  // no output
        {"x", "-o", "a.png"},
        {"1", "-o", "a.png", "--base", "100"},
        {"1", "-o", "a.png", "--size", "240"},
        {"1", "-o", "a.png", "--highlight", "5"},
        {"1", "-o", "a.png", "--what"},
    };
    for (const auto& args : bad) {
        RenderOptions options;
        std::string error;
        EXPECT_FALSE(ParseRenderOptions(static_cast<int>(args.size()),
                                        const_cast<char**>(args.data()), &options, &error));
        EXPECT_FALSE(error.empty());
    }
}

// The generated sample documents as lessons 1..3, installed for one test.
class SampleLessons {
  public:
    // Sample n is registered as resource 1000 + n, so sample 1 is 1001. The blobs stay in blobs_,
    // alive as long as this object, so the pointers given to Put stay valid while installed.
    SampleLessons() : saved_(gPlatform.resources) {
        for (int n = 1; n <= tools::kSampleCount; ++n) {
            const std::vector<uint8_t> doc = tools::SampleDocument(n);
            std::vector<uint8_t>& blob = blobs_[n - 1];
            EXPECT_EQ(tools::MakeResourceBlob(doc.data(), doc.size(), &blob), tools::kBlobOk);
            resources_.Put(static_cast<uint16_t>(1000 + n), blob.data(),
                           static_cast<uint32_t>(blob.size()));
        }
        gPlatform.resources = &resources_;
    }
    // Restores the saved resources so that later tests do not see the samples.
    ~SampleLessons() { gPlatform.resources = saved_; }

  private:
    Resources* saved_;
    MemoryResources resources_;
    std::vector<uint8_t> blobs_[tools::kSampleCount];
};

// The "-o" value only satisfies the parser and is replaced with a temp path. The size checked is
// the parser's default.
TEST(Render, WritesTheViewWithBannerAndHighlight) {
    const SampleLessons samples;
    RenderOptions options = Parse({"1", "--banner", "--highlight", "2:8", "-o", "set-below"});
    options.output = TempPng("render");
    ASSERT_EQ(RenderLesson(options), 0);
    QImage image(QString::fromStdString(options.output));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 240);
    EXPECT_EQ(image.height(), 294);
    EXPECT_GT(Marked(image, Qt::white, false), 2000) << "text was drawn";
    EXPECT_GT(Marked(image, QColor(255, 255, 0), true), 200) << "the banner and the highlight";
    EXPECT_GT(Marked(image, QColor(0, 0, 255), true), 50) << "the blue title and frames";
    std::remove(options.output.c_str());
}

// No resource 1077 is installed, so RenderLesson returns 1.
TEST(Render, MissingLessonFails) {
    const SampleLessons samples;
    RenderOptions options = Parse({"77", "-o", "set-below"});
    options.output = TempPng("missing");
    EXPECT_EQ(RenderLesson(options), 1);
}

TEST(Render, CommandLineWritesAPng) {
    // The samples reach the reader as a pack file, as a user would try them.
    const std::string pack = TempPng("samples") + ".pack";
    ASSERT_EQ(
        std::system((std::string(ALMANAC_EXE) + " samples -o " + pack + " >/dev/null").c_str()), 0);
    const std::string out = TempPng("cli");
    const std::string command = std::string(TAVRELON_EXE) + " --almanac " + pack +
                                " --render 2 --top 40 -o " + out + " --size 300x200 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The pack is removed once the render command has finished, as nothing reads it afterwards.
    std::remove(pack.c_str());
    QImage image(QString::fromStdString(out));
    EXPECT_EQ(image.width(), 300);
    EXPECT_EQ(image.height(), 200);
    EXPECT_GT(Marked(image, Qt::white, false), 1000);
    std::remove(out.c_str());
    const std::string bad = std::string(TAVRELON_EXE) + " --render 2 2>/dev/null";
    // A render with no -o exits with status 2, unlike the 1 that RenderLesson returned for a
    // missing lesson.
    EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 2);
}

}  // namespace
}  // namespace tav
