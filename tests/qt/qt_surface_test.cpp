/*
 * Tests QtSurface, the Qt drawing surface, and its static font helpers by comparing what it
 * measures and paints against QFont, QFontMetrics and QPainter. A LogicalFont's height picks the
 * pixel size: positive means the cell must fit, negative means the character height, zero means
 * the desktop default. Fonts, brushes and pens are created on a surface, selected (the call
 * returns the object it replaced), then restored and deleted. Glyph masks learnt while drawing are
 * shared by every object of the same font. Tests that need the David CLM face skip when it is not
 * installed.
 */
#include "qt/qt_surface.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

namespace tav {
namespace {

// Copies at most 31 characters of the face name; the rest of `faceName` stays zero from the value
// initialisation.
LogicalFont Font(int32_t height, const char16_t* face = u"David CLM", int32_t weight = 400) {
    LogicalFont font{};
    font.height = height;
    font.weight = weight;
    for (int i = 0; face[i] != 0 && i < 31; ++i)
        font.faceName[i] = face[i];
    return font;
}

bool HasDavid() {
    return QFontDatabase::families().contains(QStringLiteral("David CLM"));
}

// Pixels of `image` in the logical rectangle that are not `background`.
int Marked(const QImage& image, QRect rect, QColor background = Qt::white) {
    // Converts the logical rectangle to device pixels with the image's pixel ratio. At ratio 2,
    // QRect(60, 108, 120, 1) becomes 240 x 2 device pixels from (120, 216), which is 480 pixels.
    // `valid` skips any part that runs off the image.
    int n = 0;
    const qreal ratio = image.devicePixelRatio();
    const QRect device(
        QPoint(static_cast<int>(rect.left() * ratio), static_cast<int>(rect.top() * ratio)),
        rect.size() * ratio);
    for (int y = device.top(); y <= device.bottom(); ++y) {
        for (int x = device.left(); x <= device.right(); ++x) {
            if (image.valid(x, y) && image.pixelColor(x, y) != background)
                ++n;
        }
    }
    return n;
}

// The cases cover all three height rules: positive cell heights, negative character heights, and 0
// for the default.
TEST(QtSurface, LogicalFontHeights) {
    QtSurface surface(100, 100);
    struct {
        int32_t height;
    } const cases[] = {{16}, {24}, {40}, {-16}, {-30}, {0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const SurfaceObject font = surface.CreateFontIndirect(Font(c.height));
        ASSERT_NE(font, 0u);
        const SurfaceObject previous = surface.SelectObject(font);
        TextMetrics tm{};
        ASSERT_TRUE(surface.GetTextMetrics(&tm));
        const QFont qfont = surface.FontOf(font);
        const QFontMetrics m(qfont);
        // The surface's reported metrics must equal QFontMetrics of the very QFont it made, with
        // the cell height being ascent plus descent.
        EXPECT_EQ(tm.tmHeight, m.ascent() + m.descent());
        EXPECT_EQ(tm.tmMaxCharWidth, m.maxWidth());
        if (c.height > 0) {
            EXPECT_LE(tm.tmHeight, c.height) << "the cell fits the height";
            EXPECT_GE(tm.tmHeight, c.height - 3) << "and comes close to it";
        } else if (c.height < 0) {
            EXPECT_EQ(qfont.pixelSize(), -c.height) << "the character height";
        } else {
            EXPECT_GT(qfont.pixelSize(), 4) << "the desktop's default size";
        }
        // The previous object is reselected before DeleteObject, so the font being deleted is no
        // longer selected.
        surface.SelectObject(previous);
        EXPECT_TRUE(surface.DeleteObject(font));
    }
}

// A positive height asks for the largest pixel size whose cell (ascent +
// descent) fits it. The sizes are tried on one raw font of the face rather
// than on fonts from the font database, one engine each; the database's
// metrics are what the choice must agree with.
TEST(QtSurface, PositiveHeightsTakeTheLargestSizeWhoseCellFits) {
    if (!HasDavid())
        GTEST_SKIP() << "the reading face David CLM (package culmus) is not installed";
    struct {
        const char16_t* face;
        int32_t weight;
    } const faces[] = {{u"David CLM", 400}, {u"David CLM", 700}, {u"DejaVu Sans", 400}};
    // `font` is taken by value, so setting a trial pixel size never changes the font under test.
    const auto cell = [](QFont font, int pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics m(font);
        return m.ascent() + m.descent();
    };
    for (const auto& f : faces) {
        for (int32_t height = 6; height <= 64; ++height) {
            SCOPED_TRACE(QString::fromUtf16(f.face).toStdString() + " " + std::to_string(f.weight) +
                         " " + std::to_string(height));
            const QFont font = QtSurface::MakeFont(Font(height, f.face, f.weight));
            const int pixels = font.pixelSize();
            // When the chosen size is 1 or less, only the check below applies, since no smaller
            // size is left to choose.
            if (pixels > 1) {
                EXPECT_LE(cell(font, pixels), height);
            }
            // One pixel larger must overflow the height, which proves the chosen size is the
            // largest that fits.
            EXPECT_GT(cell(font, pixels + 1), height);
        }
    }
}

TEST(QtSurface, FitCountsFollowTheWidthsOfTheCharacters) {
    QtSurface surface(100, 100);
    const SurfaceObject font = surface.CreateFontIndirect(Font(-20));
    const SurfaceObject previous = surface.SelectObject(font);
    const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD wide MMMM iiii";
    const auto count = static_cast<int32_t>(text.size());
    TextSize all{};
    int32_t fit = -1;
    // With a 100000-pixel limit the whole string fits, so the fit count equals the full length.
    ASSERT_TRUE(surface.GetTextExtentExPoint(text.data(), count, 100000, &fit, &all));
    EXPECT_EQ(fit, count);
    EXPECT_GT(all.cx, 0);
    // For each prefix k, its own width used as the limit must fit at least k characters, and one
    // pixel less must fit fewer. The fit count therefore tracks the actual character widths.
    for (int32_t k = 1; k <= count; ++k) {
        TextSize prefix{};
        surface.GetTextExtentExPoint(text.data(), k, 100000, nullptr, &prefix);
        int32_t fitted = -1;
        surface.GetTextExtentExPoint(text.data(), count, prefix.cx, &fitted, nullptr);
        EXPECT_GE(fitted, k) << "a maximum of the first k characters' width fits them";
        int32_t fewer = -1;
        surface.GetTextExtentExPoint(text.data(), count, prefix.cx - 1, &fewer, nullptr);
        EXPECT_LT(fewer, k);
    }
    surface.SelectObject(previous);
    surface.DeleteObject(font);
}

TEST(QtSurface, DrawsCentredClippedOnAnOpaqueBackground) {
    QtSurface surface(200, 60);
    const SurfaceObject font = surface.CreateFontIndirect(Font(-20));
    const SurfaceObject previous = surface.SelectObject(font);
    const std::u16string text = u"\u05D0\u05D1\u05D2 abc";
    TextSize size{};
    surface.GetTextExtentExPoint(text.data(), static_cast<int32_t>(text.size()), 1000, nullptr,
                                 &size);
    // Colours are 0x00BBGGRR with red in the low byte, as the brush and pen checks at the end of
    // the file also show.
    surface.SetTextColor(0xFF0000);  // blue
    surface.SetBkColor(0x00FFFF);    // yellow
    surface.DrawText(text.data(), static_cast<int32_t>(text.size()), SurfaceRect{0, 0, 200, 60},
                     kDrawCentredLine);
    // A narrow rectangle clips.
    surface.DrawText(text.data(), static_cast<int32_t>(text.size()), SurfaceRect{0, 0, 10, 60},
                     kDrawCentredLine);
    const QImage& image = surface.Image();
    // This is the x where centred text starts. In the 200-pixel line, text 80 pixels wide starts
    // at 60.
    const int left = (200 - size.cx) / 2;
    // A point just inside the text's box is not white even if no glyph covers it, because the
    // opaque background fills the whole box.
    EXPECT_EQ(image.pixelColor(left + 1, 30 - size.cy / 2 + 1).rgb() != QColor(Qt::white).rgb(),
              true);
    EXPECT_GT(Marked(image, QRect(left, 0, size.cx, 60), Qt::yellow), 0) << "blue text";
    EXPECT_EQ(Marked(image, QRect(left + size.cx + 1, 0, 200 - left - size.cx - 1, 60)), 0)
        << "nothing beyond the text, right of centre";
    // Between x = 10 and the text's left edge nothing is marked: the 10-pixel rectangle clipped
    // the second drawing, and the first one starts at `left`.
    EXPECT_EQ(Marked(image, QRect(10, 0, left - 10, 60)), 0) << "nor left of it";
    surface.SelectObject(previous);
    surface.DeleteObject(font);
}

// Lesson text is drawn glyph by glyph at the advances it was measured with.
// In the reading face that gives the very pixels Qt's own text drawing of the
// line gives, and a character the face lacks still comes from the font Qt
// would take it from (not as the face's empty box). So also at a cell height
// (the headings' and small print's sizes), where the surface draws and
// measures with the face rescaled rather than with the font Qt's drawing
// loads from the font database.
TEST(QtSurface, DrawnTextIsWhatQtDrawsOfTheLine) {
    if (!HasDavid())
        GTEST_SKIP() << "the reading face David CLM (package culmus) is not installed";
    struct Case {
        const char* what;
        std::u16string text;
    };
    const Case cases[] = {
        {"Hebrew in display order", u"\u05E8\u05D5\u05DE\u05D6\u05DE \u05D0"},
        {"English with figures and marks", u"1 The LORD is my shepherd; I shall not want (off)."},
        {"a letter at base 224", u"\u00E0\u00E1\u00E2 \u00F9\u00FA"},
        {"a character the face lacks", u"abc \u2603 \u05D0"},
    };
    for (const Case& c : cases)
        for (const LogicalFont& logical :
             {Font(-20), Font(20), Font(14), Font(25, u"David CLM", 700)}) {
            SCOPED_TRACE(std::string(c.what) + ", height " + std::to_string(logical.height));
            QtSurface surface(300, 40);
            const SurfaceObject font = surface.CreateFontIndirect(logical);
            const SurfaceObject previous = surface.SelectObject(font);
            TextSize size{};
            surface.GetTextExtentExPoint(c.text.data(), static_cast<int32_t>(c.text.size()), 1000,
                                         nullptr, &size);
            surface.DrawText(c.text.data(), static_cast<int32_t>(c.text.size()),
                             SurfaceRect{0, 0, 300, 40}, kDrawCentredLine);
            // Copied because Image() returns the surface's live buffer, which the surface
            // destructor would free.
            const QImage drawn = surface.Image().copy();

            QImage expected(drawn.size(), drawn.format());
            // The same pixel ratio lets the painter work in the logical coordinates the surface
            // used.
            expected.setDevicePixelRatio(drawn.devicePixelRatio());
            expected.fill(Qt::white);
            {
                QPainter painter(&expected);
                painter.setFont(QtSurface::MakeFont(logical));
                painter.setPen(Qt::black);
                const QFontMetrics metrics(painter.font());
                // The left-to-right override and pop-directional-formatting controls stop Qt from
                // reordering the Hebrew, which is already in display order.
                const QString line =
                    QChar(0x202D) + QString::fromStdU16String(c.text) + QChar(0x202C);
                // The position repeats the centring: x = (300 - cx) / 2, and the baseline sits one
                // ascent below the centred cell's top.
                painter.drawText(
                    QPointF((300 - size.cx) / 2, (40 - size.cy) / 2 + metrics.ascent()), line);
            }
            EXPECT_EQ(drawn, expected);
            surface.SelectObject(previous);
            surface.DeleteObject(font);
        }
}

// Two objects of one font share what they learn: the second draws from the
// masks the first learnt, and keeps them once the first is deleted. A
// font of another size learns its own.
TEST(QtSurface, ObjectsOfOneFontLearnItsGlyphsOnce) {
    QtSurface surface(300, 40);
    const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD shalom";
    const auto count = static_cast<int32_t>(text.size());
    // MasksLearnt is a process-wide counter, so its rise over one drawing counts the masks that
    // drawing had to learn.
    const auto learntDrawing = [&](SurfaceObject font) {
        const int64_t before = QtSurface::MasksLearnt();
        const SurfaceObject previous = surface.SelectObject(font);
        surface.DrawText(text.data(), count, SurfaceRect{0, 0, 300, 40}, kDrawCentredLine);
        surface.SelectObject(previous);
        return QtSurface::MasksLearnt() - before;
    };
    const SurfaceObject first = surface.CreateFontIndirect(Font(-20));
    const SurfaceObject second = surface.CreateFontIndirect(Font(-20));
    const SurfaceObject larger = surface.CreateFontIndirect(Font(-21));
    EXPECT_GT(learntDrawing(first), 0);
    EXPECT_EQ(learntDrawing(second), 0);
    surface.DeleteObject(first);
    EXPECT_EQ(learntDrawing(second), 0);
    // A size one pixel larger is a different font, so it must learn its own masks.
    EXPECT_GT(learntDrawing(larger), 0);
    surface.DeleteObject(second);
    surface.DeleteObject(larger);
}

TEST(QtSurface, ExtTextOutDrawsAtItsPointOverAnOptionalOpaqueRectangle) {
    QtSurface surface(200, 60);
    const SurfaceObject font = surface.CreateFontIndirect(Font(-16, u"DejaVu Sans"));
    const SurfaceObject previous = surface.SelectObject(font);
    surface.SetTextColor(kBlue);
    surface.SetBkColor(kYellow);
    const std::u16string text = u"www";
    TextSize size{};
    surface.GetTextExtentExPoint(text.data(), 3, 1000, nullptr, &size);
    const SurfaceRect item{0, 0, 100, 25};
    // Opaque: the whole rectangle takes the background colour, the text
    // stands from its point.
    EXPECT_TRUE(surface.ExtTextOut(10, 2, kEtoOpaque, &item, text.data(), 3));
    // Transparent: only the text, over what is there.
    EXPECT_TRUE(surface.ExtTextOut(110, 30, 0, nullptr, text.data(), 3));
    // An opaque draw with no rectangle is refused and paints nothing.
    EXPECT_FALSE(surface.ExtTextOut(0, 0, kEtoOpaque, nullptr, text.data(), 3))
        << "opaque without a rectangle";
    surface.SelectObject(previous);
    surface.DeleteObject(font);

    const QImage& image = surface.Image();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::yellow));
    // The rectangle's right and bottom edges are exclusive: {0, 0, 100, 25} fills columns 0 to 99
    // and rows 0 to 24.
    EXPECT_EQ(image.pixelColor(99, 24), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(100, 24), QColor(Qt::white)) << "right edge excluded";
    EXPECT_EQ(Marked(image, QRect(10, 2, size.cx, size.cy), Qt::yellow) > 0, true) << "the text";
    EXPECT_EQ(Marked(image, QRect(0, 2, 9, size.cy), Qt::yellow), 0) << "nothing before its x";
    EXPECT_GT(Marked(image, QRect(110, 30, size.cx, size.cy)), 0);
    // The strip left of the transparent drawing's point and below the opaque rectangle stays
    // white, so the transparent draw paints no background.
    EXPECT_EQ(Marked(image, QRect(100, 25, 9, 35)), 0) << "no background of its own";
}

TEST(QtSurface, LogicalFontsCarryTheirWeightAndUnderline) {
    LogicalFont link = Font(-13, u"DejaVu Sans", 800);
    link.underline = true;
    const QFont font = QtSurface::MakeFont(link);
    // Weight 800 maps to ExtraBold, 700 to Bold, and 0 to Normal.
    EXPECT_EQ(font.weight(), QFont::ExtraBold);
    EXPECT_TRUE(font.underline());
    EXPECT_EQ(QtSurface::MakeFont(Font(-13, u"DejaVu Sans", 700)).weight(), QFont::Bold);
    const QFont plain = QtSurface::MakeFont(Font(-13, u"DejaVu Sans", 0));
    EXPECT_EQ(plain.weight(), QFont::Normal);
    EXPECT_FALSE(plain.underline());
}

TEST(QtSurface, RectanglesFillsAndColoursArePixelExact) {
    // At pixel ratio 2, every logical coordinate covers 2 x 2 device pixels.
    QtSurface surface(200, 200, 2.0);
    EXPECT_EQ(surface.Image().width(), 400) << "the back buffer follows the pixel ratio";
    const SurfaceObject red = surface.CreateSolidBrush(0x0000FF);
    surface.FillRect(SurfaceRect{10, 10, 20, 15}, red);
    const SurfaceObject previous = surface.SelectObject(surface.GetStockObject(kBlackBrush));
    // A rectangle one logical pixel high, drawn with the black brush, becomes 2 device rows of 240
    // pixels. That is the 120 * 4 counted below.
    surface.Rectangle(60, 108, 180, 109);  // a rule
    surface.SelectObject(previous);
    // A width-0 pen in 0xFF0000 draws a blue outline; the inside is filled with the originally
    // selected brush, which is white.
    const SurfaceObject pen = surface.CreatePen(kPenSolid, 0, 0xFF0000);
    const SurfaceObject oldPen = surface.SelectObject(pen);
    surface.Rectangle(100, 150, 110, 160);
    surface.SelectObject(oldPen);
    surface.DeleteObject(pen);
    surface.DeleteObject(red);

    const QImage& image = surface.Image();
    EXPECT_EQ(image.pixelColor(2 * 10, 2 * 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(2 * 19 + 1, 2 * 14 + 1), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(2 * 20, 2 * 14), QColor(Qt::white)) << "right edge excluded";
    EXPECT_EQ(Marked(image, QRect(60, 108, 120, 1)), 120 * 4) << "one logical pixel high";
    EXPECT_EQ(Marked(image, QRect(0, 107, 200, 1)), 0);
    EXPECT_EQ(Marked(image, QRect(0, 109, 200, 1)), 0);
    EXPECT_EQ(image.pixelColor(2 * 100, 2 * 150), QColor(0, 0, 255)) << "the pen's outline";
    EXPECT_EQ(image.pixelColor(2 * 105, 2 * 155), QColor(Qt::white)) << "the brush inside";
}

TEST(QtSurface, SelectionReturnsThePreviousObject) {
    QtSurface surface(10, 10);
    const SurfaceObject a = surface.CreateFontIndirect(Font(12));
    const SurfaceObject b = surface.CreateFontIndirect(Font(14));
    const SurfaceObject original = surface.SelectObject(a);
    EXPECT_NE(original, 0u);
    EXPECT_EQ(surface.SelectObject(b), a);
    EXPECT_EQ(surface.SelectObject(original), b);
    // Selecting 0 selects nothing and reports 0 as the replaced object.
    EXPECT_EQ(surface.SelectObject(0), 0u);
    EXPECT_EQ(surface.SetTextColor(kRed), kBlack);
    EXPECT_EQ(surface.GetTextColor(), kRed);
    EXPECT_TRUE(surface.DeleteObject(a));
    // A second delete of the same font fails, but deleting a stock object reports success.
    EXPECT_FALSE(surface.DeleteObject(a));
    EXPECT_TRUE(surface.DeleteObject(b));
    EXPECT_TRUE(surface.DeleteObject(surface.GetStockObject(kWhiteBrush))) << "stock: ignored";
}

TEST(QtSurface, HebrewFamiliesReportCharset177) {
    if (!HasDavid())
        GTEST_SKIP() << "the culmus fonts are not installed";
    QtSurface surface(10, 10);
    struct Found {
        bool david = false;
        uint8_t charset = 0;
    } found;
    // The callback returns true to keep enumerating and receives `found` through the context
    // pointer.
    surface.EnumFontFamilies(
        [](const FontFamily& family, void* context) {
            auto* f = static_cast<Found*>(context);
            if (std::u16string(family.faceName) == u"David CLM") {
                f->david = true;
                f->charset = family.charset;
            }
            return true;
        },
        &found);
    EXPECT_TRUE(found.david);
    EXPECT_EQ(found.charset, kHebrewCharset);
}

// A family several foundries make is listed once, by the name a font is
// asked for ("C059", not "C059 [urw]").
TEST(QtSurface, EachFamilyIsListedOnceByItsPlainName) {
    QtSurface surface(10, 10);
    std::vector<std::u16string> names;
    surface.EnumFontFamilies(
        [](const FontFamily& family, void* context) {
            static_cast<std::vector<std::u16string>*>(context)->push_back(family.faceName);
            return true;
        },
        &names);
    ASSERT_FALSE(names.empty());
    std::vector<std::u16string> sorted = names;
    // After sorting, any name listed twice becomes adjacent, which adjacent_find detects.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a name twice";
    for (const std::u16string& name : names)
        EXPECT_EQ(name.find(u" ["), std::u16string::npos) << "a foundry in the name";
}

}  // namespace
}  // namespace tav
