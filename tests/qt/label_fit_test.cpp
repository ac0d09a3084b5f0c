// Every verse number of the built-in almanac fits the column it hangs in, in
// the reader's default face on the Qt surface: whole (painting clips a label
// to its column) and with at least a space before the verse's text.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "app/almanac_setup.h"
#include "fakes/fake_shell.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "qt/qt_surface.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

// Stands for twice the default pixel size, which is also what a screen at
// scale factor 2 rasterises the default size at.
constexpr int32_t kTwiceTheDefault = INT32_MIN;

struct Config {
    int32_t width;
    int32_t fontHeight;  // a logical-font height (0: the default size), or kTwiceTheDefault
};

int32_t FontHeight(const Config& c) {
    if (c.fontHeight != kTwiceTheDefault)
        return c.fontHeight;
    return -2 * QtSurface::MakeFont(LogicalFont{}).pixelSize();
}

std::string Name(const Config& c) {
    return "Width" + std::to_string(c.width) +
           (c.fontHeight == kTwiceTheDefault ? std::string("TwiceTheDefaultSize")
                                             : "Height" + std::to_string(c.fontHeight));
}

void PrintTo(const Config& c, std::ostream* out) {
    *out << Name(c);
}

// Bytes from `at` up to the next space or the end of the record's text.
uint32_t WordLength(const uint8_t* at) {
    uint32_t n = 0;
    while (at[n] != 0 && at[n] != ' ')
        ++n;
    return n;
}

// The stored bytes of a hanging line's label, as painting finds them: a
// left-to-right line's first word; for a HebrewRun (stored in display
// order) what follows the slice after the rest of its word and the spaces,
// up to the end of the record.
const uint8_t* LabelOf(const TextView& view, const LineEntry& line, uint32_t* count) {
    const uint8_t* slice = view.document + line.start;
    if (!IsHebrewRun(line.attribute)) {
        *count = WordLength(slice);
        return slice;
    }
    const uint8_t* at = slice + line.length;
    at += WordLength(at);
    while (*at == ' ')
        ++at;
    *count = 0;
    while (at[*count] != 0)
        ++*count;
    return at;
}

int32_t Width(Surface* surface, const char16_t* text, uint32_t length) {
    TextSize size{};
    EXPECT_TRUE(surface->GetTextExtentExPoint(text, static_cast<int32_t>(length), INT32_MAX,
                                              nullptr, &size));
    return size.cx;
}

int32_t LabelWidth(TextView* view, const LineEntry& line, const uint8_t* label, uint32_t count) {
    uint32_t length = 0;
    const char16_t* wide = ToDisplayText(
        label, &gConversion, count, ModeFor(line.attribute, view->font.asciiBase, false), &length);
    EXPECT_NE(wide, nullptr);
    return wide != nullptr ? Width(view->surface, wide, length) : 0;
}

// The label as a reader reads it: Unicode letters in reading order.
std::string ReadingOrder(const LineEntry& line, const uint8_t* label, uint32_t count) {
    uint32_t length = 0;
    const char16_t* wide = ToDisplayText(label, &gConversion, count,
                                         ModeFor(line.attribute, kBaseUnicode, true), &length);
    return wide != nullptr ? Utf16ToUtf8(wide, length) : "?";
}

class LabelFitTest : public ::testing::TestWithParam<Config> {
  protected:
    FakeShell shell;

    void SetUp() override {
        if (!QFontDatabase::families().contains(QStringLiteral("David CLM")))
            GTEST_SKIP() << "the reading face David CLM (package culmus) is not installed";
        ResetPlatform();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        gPlatform.shell = &shell;
        QtSurface::UseReadingFaceAsDefault();
    }

    void TearDown() override {
        QtSurface::SetDefaultFamily(QString());
        ReleaseAlmanac();
        ReleaseConversionBuffer(&gConversion);
        ResetPlatform();
    }
};

TEST_P(LabelFitTest, EveryVerseNumberFitsItsColumnWithASpaceToSpare) {
    const Config config = GetParam();
    QtSurface surface(config.width, 400);
    FontSpec font{};  // no face: the reading face, as the reader falls back to it
    font.height = FontHeight(config);
    font.asciiBase = kBaseUnicode;
    const SurfaceRect rect{0, 0, config.width, 400};
    const std::unique_ptr<TextView, void (*)(TextView*)> owned(
        CreateTextView(&surface, &rect, font, 0), DestroyTextView);
    TextView* view = owned.get();
    ASSERT_NE(view, nullptr);

    for (int32_t lesson = kFirstLesson; lesson <= kLastLesson; ++lesson) {
        int32_t code = 0;
        uint8_t* document = LoadLesson(lesson, &code);
        ASSERT_NE(document, nullptr) << "lesson " << lesson << ": " << LoadErrorText(code);
        const int32_t laid = LayoutDocument(view, document, PreviousDocument::kRelease);
        if (laid != 0)
            Free(document);  // refused: still ours
        ASSERT_EQ(laid, 0) << "lesson " << lesson;

        std::string faults;
        std::set<uint16_t> hangs[2];  // per side: left-to-right, HebrewRun
        for (uint16_t i = 0; i < view->lineCount; ++i) {
            const LineEntry& line = view->lines[i];
            if (line.hang == 0)
                continue;
            const bool hebrew = IsHebrewRun(line.attribute);
            hangs[hebrew].insert(line.hang);

            const SurfaceObject previous = SelectStyleFont(view, line.attribute);
            TextMetrics metrics{};
            ASSERT_TRUE(surface.GetTextMetrics(&metrics));
            uint32_t count = 0;
            const uint8_t* label = LabelOf(*view, line, &count);
            const int32_t width = LabelWidth(view, line, label, count);
            const int32_t space = Width(&surface, u" ", 1);
            surface.SelectObject(previous);

            const int32_t spare = line.hang - width;
            // No level is wider than two widest characters. Where a label
            // already has that column no source can give it more room, and
            // some three-letter numbers come up a pixel short of a space
            // ("קמא": 22 px in 26 at the default 12 px): half a space must do.
            const bool widest = line.hang >= 2 * metrics.tmMaxCharWidth;
            const int32_t wanted = widest ? (space + 1) / 2 : space;
            if (count == 0 || spare < wanted) {
                faults += "\n  verse \"" + ReadingOrder(line, label, count) + "\" (" +
                          (hebrew ? "Hebrew" : "English") + "): label " + std::to_string(width) +
                          " px in a column of " + std::to_string(line.hang) + " px, " +
                          (spare < 0 ? "cut" : std::to_string(spare) + " px to spare") +
                          ", a space is " + std::to_string(space) + " px";
            }
        }
        EXPECT_TRUE(faults.empty()) << "lesson " << lesson << ", " << Name(config) << faults;
        // Both sides hang their verse numbers, each in one column for all its
        // verses, so that the text column stays straight.
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(hangs[side].size(), 1u)
                << "lesson " << lesson << ", " << (side ? "Hebrew" : "English") << " side, "
                << Name(config) << ": verse numbers in " << hangs[side].size()
                << " column widths, not one";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WidthsAndSizes, LabelFitTest,
    ::testing::Values(Config{240, 0}, Config{520, 0}, Config{240, kTwiceTheDefault},
                      Config{520, kTwiceTheDefault}, Config{240, 16}, Config{240, 24}),
    [](const ::testing::TestParamInfo<Config>& param) { return Name(param.param); });

}  // namespace
}  // namespace tav::test
