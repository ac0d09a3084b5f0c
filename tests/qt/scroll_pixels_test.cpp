// Scrolling moves the back buffer's pixels and draws only the rows that came
// into view. The page it leaves must be the page a whole paint draws at the
// new top row, pixel for pixel: several lessons, down and up, by one row
// and by several, with a selection and a search highlight on the page.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/almanac_setup.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "qt/embedded_almanac_test.h"
#include "qt/qt_surface.h"
#include "store/display_text.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"
#include "view/scrolling.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

class ScrollPixelsTest : public EmbeddedAlmanacTest {};

constexpr int32_t kWidth = 506;
constexpr int32_t kHeight = 689;

FontSpec ReadingFont() {
    FontSpec font{};
    const char16_t face[] = u"David CLM";
    if (QFontDatabase::hasFamily(QStringLiteral("David CLM")))
        std::memcpy(font.faceName, face, sizeof face);
    font.asciiBase = kBaseUnicode;
    return font;
}

void Show(TextView* view, int32_t lesson, bool marked) {
    ASSERT_NO_FATAL_FAILURE(LayOutLesson(view, lesson));
    if (marked) {
        // A selection over a few paragraphs and a highlight after it.
        view->selection = DocumentRange{{3, 5}, {9, 2}};
        view->hasSelection = true;
        view->highlightStart = 900;
        view->highlightEnd = 1400;
    }
}

int32_t Differences(const QImage& a, const QImage& b) {
    int32_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

TEST_F(ScrollPixelsTest, AScrolledPageIsThePageDrawnAfreshThere) {
    struct Case {
        int32_t lesson;
        int32_t start;               // top row painted first
        std::vector<int32_t> moves;  // ScrollBy one after another
        bool marked;
    };
    std::vector<Case> cases{
        {119, 0, {1, 1, 1, -1, 3, -2, 10, -7}, true},
        {119, 40, {-1, -1, 5, -5, 1}, false},
        {1, 0, {1, 2, 4, -1, -6}, true},
        {50, 10, {-1, 1, 1, 8, -3}, true},
        {163, 0, {1, -1, 2, -2}, false},
        // Near the end: moves that stop at the last top row, and back.
        {119, 10000, {-1, 1, 1, -3, 2}, true},
    };
    // Many rows down and back: the buffer runs out of room to move in and
    // starts again in the middle, more than once.
    cases.push_back({119, 0, std::vector<int32_t>(70, 1), true});
    cases.back().moves.insert(cases.back().moves.end(), 70, -1);
    const FontSpec font = ReadingFont();
    // The view fills its surface, or sits inside it with margins of another
    // colour around it that no scroll may touch.
    for (const int32_t margin : {0, 9}) {
        const int32_t width = kWidth + 2 * margin;
        const int32_t height = kHeight + 3 * margin;
        const SurfaceRect rect{margin, 2 * margin, margin + kWidth, 2 * margin + kHeight};
        QtSurface scrolled(width, height);
        QtSurface fresh(width, height);
        // Stripes, a colour a row: a margin moved with the page would show.
        for (QtSurface* surface : {&scrolled, &fresh}) {
            for (int32_t y = 0; y < height; ++y) {
                const SurfaceObject brush =
                    surface->CreateSolidBrush(static_cast<Colour>(0x102030 + y * 0x010305));
                surface->FillRect(SurfaceRect{0, y, width, y + 1}, brush);
                surface->DeleteObject(brush);
            }
        }
        ViewPointer view(CreateTextView(&scrolled, &rect, font, 0), DestroyTextView);
        ViewPointer reference(CreateTextView(&fresh, &rect, font, 0), DestroyTextView);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(reference, nullptr);
        for (const Case& c : cases) {
            Show(view.get(), c.lesson, c.marked);
            Show(reference.get(), c.lesson, c.marked);
            view->topRow = static_cast<uint16_t>(c.start < view->rowCount ? c.start : 10000);
            PaintView(view.get(), Background::kErase);
            for (size_t i = 0; i < c.moves.size(); ++i) {
                const std::string where = "margin " + std::to_string(margin) + ", lesson " +
                                          std::to_string(c.lesson) + ", move " + std::to_string(i) +
                                          " (" + std::to_string(c.moves[i]) + ") from top row " +
                                          std::to_string(view->topRow);
                const int64_t movesBefore = scrolled.pixelMoves();
                const uint16_t top = view->topRow;
                ScrollBy(view.get(), c.moves[i]);
                if (view->topRow != top) {
                    EXPECT_EQ(scrolled.pixelMoves(), movesBefore + 1) << where << ": painted whole";
                }
                reference->topRow = view->topRow;
                PaintView(reference.get(), Background::kErase);
                EXPECT_EQ(view->rowsDrawn, reference->rowsDrawn) << where;
                ASSERT_EQ(Differences(scrolled.Image(), fresh.Image()), 0) << where;
            }
        }
    }
}

TEST_F(ScrollPixelsTest, APageTheSurfaceNoLongerShowsIsDrawnWhole) {
    const FontSpec font = ReadingFont();
    const SurfaceRect rect{0, 0, kWidth, kHeight};
    QtSurface surface(kWidth, kHeight);
    ViewPointer view(CreateTextView(&surface, &rect, font, 0), DestroyTextView);
    ASSERT_NE(view, nullptr);
    Show(view.get(), 119, false);
    PaintView(view.get(), Background::kErase);

    // One row down draws the lines that came into view, not the page.
    const auto runs = [&surface] { return surface.ownBlitRuns() + surface.qtTextRuns(); };
    int64_t before = runs();
    ScrollBy(view.get(), 1);
    const int64_t scrolled = runs() - before;
    before = runs();
    PaintView(view.get(), Background::kErase);
    const int64_t whole = runs() - before;
    EXPECT_GT(scrolled, 0);
    EXPECT_LT(scrolled * 10, whole)
        << scrolled << " runs drawn for a row, " << whole << " for the page";

    // The title banner lies over the lines: nothing of it may move.
    ShowTitleBanner(view.get());
    int64_t moves = surface.pixelMoves();
    ScrollBy(view.get(), 1);
    EXPECT_EQ(surface.pixelMoves(), moves);

    // A highlight set since the last paint is not on the pixels yet.
    view->highlightStart = 10;
    view->highlightEnd = 300;
    moves = surface.pixelMoves();
    ScrollBy(view.get(), 1);
    EXPECT_EQ(surface.pixelMoves(), moves);

    // A new buffer (the window's new size) holds nothing drawn.
    ScrollBy(view.get(), 1);
    EXPECT_EQ(surface.pixelMoves(), moves + 1);
    surface.Resize(kWidth, kHeight, 1.0);
    ScrollBy(view.get(), 1);
    EXPECT_EQ(surface.pixelMoves(), moves + 1);

    // A jump past a whole page shares no line with the page shown.
    moves = surface.pixelMoves();
    ScrollBy(view.get(), view->rowsDrawn + 5);
    EXPECT_EQ(surface.pixelMoves(), moves);
}

}  // namespace
}  // namespace tav::test
