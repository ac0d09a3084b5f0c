// The Qt surface keeps each font's character advances in a table; what it
// measures must stay exactly what the font's metrics give, character by
// character, with no table at all. A surface that measures that way
// (DirectSurface, below) lays every lesson out beside the real one, and the
// line tables must be equal entry for entry.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/almanac_setup.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "qt/embedded_almanac_test.h"
#include "qt/qt_surface.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

// A QtSurface in every respect but measuring: that asks QFontMetricsF for
// every character of every call and adds the advances up, rounding the sum
// up to whole pixels as the surface does.
class DirectSurface final : public Surface {
  public:
    // Wraps a real QtSurface of the same size. Every call but GetTextExtentExPoint is passed
    // straight to it, so fonts, brushes and drawing are the real surface's and only the measuring
    // differs.
    DirectSurface(int width, int height) : inner_(width, height) {}

    // Walks all `count` characters even after the text has stopped fitting, so the size always
    // covers the whole run. The fit is the longest prefix whose rounded running width stays within
    // maxExtent. For advances of 5.5 each and maxExtent 11, the sums 5.5 and 11 round to 6 and 11
    // and fit, 16.5 rounds to 17 and does not, so the fit is 2.
    bool GetTextExtentExPoint(const char16_t* text, int32_t count, int32_t maxExtent, int32_t* fit,
                              TextSize* size) override {
        // Takes the QFont of whatever font object is selected in the wrapped surface, so both
        // surfaces measure the same face and size.
        const QFontMetricsF metrics(inner_.FontOf(inner_.selectedFont()));
        qreal width = 0;
        int32_t fitted = 0;
        for (int32_t i = 0; i < count; ++i) {
            width += metrics.horizontalAdvance(QChar(text[i]));
            // `fitted == i` lets the count grow only while every earlier character fitted, so a
            // later narrow character can never extend a fit that has already stopped.
            if (Whole(width) <= maxExtent && fitted == i)
                fitted = i + 1;
        }
        if (fit != nullptr)
            *fit = fitted;
        if (size != nullptr) {
            // The height comes from the wrapped surface's own text metrics, so a size can differ
            // from the real surface's only in width.
            TextMetrics tm{};
            inner_.GetTextMetrics(&tm);
            *size = TextSize{Whole(width), tm.tmHeight};
        }
        return true;
    }

    // Font objects are the wrapped surface's own, which is what lets the measuring above find them
    // again through FontOf.
    SurfaceObject CreateFontIndirect(const LogicalFont& font) override {
        return inner_.CreateFontIndirect(font);
    }
    SurfaceObject CreateSolidBrush(Colour colour) override {
        return inner_.CreateSolidBrush(colour);
    }
    SurfaceObject CreatePen(int32_t style, int32_t width, Colour colour) override {
        return inner_.CreatePen(style, width, colour);
    }
    SurfaceObject GetStockObject(int32_t which) override { return inner_.GetStockObject(which); }
    SurfaceObject SelectObject(SurfaceObject object) override {
        return inner_.SelectObject(object);
    }
    bool DeleteObject(SurfaceObject object) override { return inner_.DeleteObject(object); }
    bool GetTextMetrics(TextMetrics* out) override { return inner_.GetTextMetrics(out); }
    int32_t DrawText(const char16_t* text, int32_t count, const SurfaceRect& rect,
                     uint32_t format) override {
        return inner_.DrawText(text, count, rect, format);
    }
    bool ExtTextOut(int32_t x, int32_t y, uint32_t options, const SurfaceRect* rect,
                    const char16_t* text, int32_t count) override {
        return inner_.ExtTextOut(x, y, options, rect, text, count);
    }
    Colour SetTextColor(Colour colour) override { return inner_.SetTextColor(colour); }
    Colour SetBkColor(Colour colour) override { return inner_.SetBkColor(colour); }
    Colour GetTextColor() override { return inner_.GetTextColor(); }
    bool FillRect(const SurfaceRect& rect, SurfaceObject brush) override {
        return inner_.FillRect(rect, brush);
    }
    bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        return inner_.Rectangle(left, top, right, bottom);
    }
    bool GetBitmapSize(SurfaceObject bitmap, int32_t* width, int32_t* height) override {
        return inner_.GetBitmapSize(bitmap, width, height);
    }
    bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, SurfaceObject bitmap,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                    uint32_t rop) override {
        return inner_.StretchBlt(x, y, width, height, bitmap, sourceX, sourceY, sourceWidth,
                                 sourceHeight, rop);
    }
    void EnumFontFamilies(FontFamilyCallback callback, void* context) override {
        inner_.EnumFontFamilies(callback, context);
    }

  private:
    // The small subtraction keeps a sum that floating-point addition leaves a hair above a whole
    // number from rounding up a pixel. 10.0000004 becomes 10, while 10.2 becomes 11.
    static int32_t Whole(qreal width) { return static_cast<int32_t>(std::ceil(width - 1e-6)); }

    QtSurface inner_;
};

struct Config {
    const char16_t* face;  // empty: the desktop's default family
    int32_t letterBase;
    int32_t fontHeight;
};

// Narrows each UTF-16 unit to a char, which reads correctly only for ASCII face names such as the
// ones used here.
std::string Name(const Config& c) {
    std::string face;
    for (const char16_t* f = c.face; *f != 0; ++f)
        face += static_cast<char>(*f);
    return (face.empty() ? "the default face" : face) + ", base " + std::to_string(c.letterBase) +
           ", height " + std::to_string(c.fontHeight);
}

// Puts every field in one string, so the equality at the comparison checks all of them at once and
// a failure prints both entries in full.
std::string Entry(const LineEntry& e) {
    return "{start " + std::to_string(e.start) + ", length " + std::to_string(e.length) + ", x " +
           std::to_string(e.x) + ", hang " + std::to_string(e.hang) + ", width " +
           std::to_string(e.width) + ", height " + std::to_string(e.height) + ", attribute " +
           std::to_string(e.attribute) + "}";
}

class AdvanceTableTest : public EmbeddedAlmanacTest {};

TEST_F(AdvanceTableTest, EveryLessonGetsTheLineTableOfDirectMeasuring) {
    // The default family is always tried. The David CLM configurations, one per base, are added
    // only when the font is installed, so the test still runs where it is missing.
    std::vector<Config> configs{{u"", kBaseUnicode, 0}};
    if (QFontDatabase::hasFamily(QStringLiteral("David CLM"))) {
        configs.push_back({u"David CLM", kBaseUnicode, 0});
        configs.push_back({u"David CLM", kBaseCodePage, 0});
        configs.push_back({u"David CLM", kBaseLatin, 24});
    } else {
        std::fprintf(stderr,
                     "the reading face David CLM (package culmus) is not installed: "
                     "the default face only\n");
    }
    constexpr int32_t kHeight = 400;
    for (const Config& config : configs) {
        // Three widths give each lesson different line breaks. The height is fixed and large.
        for (const int32_t width : {120, 240, 520}) {
            FontSpec font{};
            // Copies the face together with its terminating zero, length plus one char16_t.
            std::memcpy(font.faceName, config.face,
                        sizeof(char16_t) * (std::char_traits<char16_t>::length(config.face) + 1));
            font.height = config.fontHeight;
            font.asciiBase = config.letterBase;
            const SurfaceRect rect{0, 0, width, kHeight};
            QtSurface tabled(width, kHeight);
            DirectSurface direct(width, kHeight);
            // One view lays out through the real surface and one through the direct surface. Both
            // views share the same rectangle and font spec, so any difference comes from
            // measuring.
            ViewPointer fast(CreateTextView(&tabled, &rect, font, 0), DestroyTextView);
            ViewPointer slow(CreateTextView(&direct, &rect, font, 0), DestroyTextView);
            ASSERT_NE(fast, nullptr);
            ASSERT_NE(slow, nullptr);
            for (int32_t lesson = kFirstLesson; lesson <= kLastLesson; ++lesson) {
                const std::string where = "lesson " + std::to_string(lesson) + ", width " +
                                          std::to_string(width) + ", " + Name(config);
                for (TextView* view : {fast.get(), slow.get()}) {
                    // Stops the whole test if laying out either view fails fatally, rather than
                    // comparing half-built tables.
                    ASSERT_NO_FATAL_FAILURE(LayOutLesson(view, lesson, where));
                }
                // Checked as an assertion before the loop, because the loop indexes both line
                // arrays up to this count.
                ASSERT_EQ(fast->lineCount, slow->lineCount) << where;
                EXPECT_EQ(fast->rowCount, slow->rowCount) << where;
                EXPECT_EQ(fast->lastTopRow, slow->lastTopRow) << where;
                for (uint16_t i = 0; i < fast->lineCount; ++i) {
                    const LineEntry& a = fast->lines[i];
                    const LineEntry& b = slow->lines[i];
                    ASSERT_TRUE(Entry(a) == Entry(b)) << where << ", line " << i << ": " << Entry(a)
                                                      << " measured directly " << Entry(b);
                }
            }
        }
    }
}

// Characters inside the table and outside it (the hash), mixed, and fit
// counts at every width up to the whole: the same as measured directly.
TEST_F(AdvanceTableTest, WidthsAndFitsOfMixedTextAreThoseOfDirectMeasuring) {
    // Every seventh code point from 0x20 below 0x100 and every second from 0x05D0 to 0x05EA. The
    // literal then adds characters outside those runs, a space and a letter.
    std::u16string text;
    for (char16_t c = 0x20; c < 0x100; c += 7)
        text += c;
    for (char16_t c = 0x05D0; c <= 0x05EA; c += 2)
        text += c;
    text += u"\u2014\u201C\u05F3\u0590\u05FF\u0600\u00E9 x";
    QtSurface tabled(200, 100);
    DirectSurface direct(200, 100);
    // Each height gets its own font object on both surfaces. Zero, a negative and a positive
    // height are all tried.
    for (const int32_t height : {0, -13, 24}) {
        LogicalFont logical{};
        logical.height = height;
        const SurfaceObject a = tabled.CreateFontIndirect(logical);
        const SurfaceObject b = direct.CreateFontIndirect(logical);
        // The previously selected objects are kept so they can be put back before the new fonts
        // are deleted.
        const SurfaceObject previousA = tabled.SelectObject(a);
        const SurfaceObject previousB = direct.SelectObject(b);
        const auto count = static_cast<int32_t>(text.size());
        TextSize whole{};
        // The whole text's direct width bounds the sweep. Running to one past it makes the last
        // widths fit every character.
        direct.GetTextExtentExPoint(text.data(), count, INT32_MAX, nullptr, &whole);
        for (int32_t max = 0; max <= whole.cx + 1; ++max) {
            // One character, a short prefix and the whole text are each tried at every width.
            for (int32_t n : {1, 9, count}) {
                // The two fits start at different values, so a call that never writes its fit
                // cannot pass by matching the other.
                int32_t fitA = -1, fitB = -2;
                TextSize sizeA{}, sizeB{};
                tabled.GetTextExtentExPoint(text.data(), n, max, &fitA, &sizeA);
                direct.GetTextExtentExPoint(text.data(), n, max, &fitB, &sizeB);
                ASSERT_EQ(fitA, fitB) << "height " << height << ", " << n << " chars in " << max;
                ASSERT_EQ(sizeA.cx, sizeB.cx) << "height " << height << ", " << n << " chars";
                int32_t fitOnly = -1;
                // The same call without a size pointer may stop counting as soon as a character
                // overflows. It must still give the same fit.
                tabled.GetTextExtentExPoint(text.data(), n, max, &fitOnly, nullptr);
                ASSERT_EQ(fitOnly, fitB) << "a fit without the size stops early, not elsewhere";
            }
        }
        // Restoring the earlier selections first means neither font is deleted while it is still
        // selected.
        tabled.SelectObject(previousA);
        direct.SelectObject(previousB);
        tabled.DeleteObject(a);
        direct.DeleteObject(b);
    }
}

}  // namespace
}  // namespace tav::test
