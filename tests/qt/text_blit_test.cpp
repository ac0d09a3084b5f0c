// The surface composites runs of text on a solid background itself, from
// Qt's glyph masks and Qt's own blend of each coverage value. Its pixels
// must be the pixels of Qt's drawing of the same glyph runs: every lesson's
// first page, painted once each way, in the reading face and two other
// Culmus faces (one TrueType, one more CFF), in day and night colours, with
// a search highlight on part of the page (blue on yellow: another pair of
// colours, and glyphs over a background that is not the page's).
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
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
#include "store/display_text.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

class TextBlitTest : public EmbeddedAlmanacTest {};

// Pixels that differ, and the first of them described.
int64_t Differences(const QImage& a, const QImage& b, std::string* first) {
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        if (std::memcmp(ra, rb, sizeof(QRgb) * static_cast<size_t>(a.width())) == 0)
            continue;
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x])
                continue;
            if (n++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): %08x, Qt draws %08x", x, y, ra[x],
                              rb[x]);
                *first = text;
            }
        }
    }
    return n;
}

TEST_F(TextBlitTest, EveryFirstPageHasThePixelsOfQtsOwnDrawing) {
    const std::vector<const char16_t*> faces{u"David CLM", u"Frank Ruehl CLM", u"Nachlieli CLM"};
    constexpr int32_t kWidth = 506;  // the reader's page at its usual window size
    constexpr int32_t kHeight = 689;
    for (const char16_t* face : faces) {
        const QString family = QString::fromUtf16(face);
        if (!QFontDatabase::hasFamily(family)) {
            GTEST_SKIP() << family.toStdString() << " (package culmus) is not installed";
        }
        for (const bool night : {false, true}) {
            FontSpec font{};
            std::memcpy(font.faceName, face,
                        sizeof(char16_t) * (std::char_traits<char16_t>::length(face) + 1));
            font.asciiBase = kBaseUnicode;
            const SurfaceRect rect{0, 0, kWidth, kHeight};
            QtSurface own(kWidth, kHeight);
            QtSurface qt(kWidth, kHeight);
            qt.SetOwnTextBlit(false);
            own.SetNight(night);
            qt.SetNight(night);
            ViewPointer ownView(CreateTextView(&own, &rect, font, 0), DestroyTextView);
            ViewPointer qtView(CreateTextView(&qt, &rect, font, 0), DestroyTextView);
            ASSERT_NE(ownView, nullptr);
            ASSERT_NE(qtView, nullptr);
            for (int32_t lesson = kFirstLesson; lesson <= kLastLesson; ++lesson) {
                const std::string where = "lesson " + std::to_string(lesson) + ", " +
                                          family.toStdString() + (night ? ", night" : ", day");
                for (TextView* view : {ownView.get(), qtView.get()}) {
                    ASSERT_NO_FATAL_FAILURE(LayOutLesson(view, lesson, where));
                    // A highlight over a stretch of the page, in some lessons.
                    if (lesson % 3 == 0) {
                        view->highlightStart = 60;
                        view->highlightEnd = 400;
                    }
                    PaintView(view, Background::kErase);
                }
                std::string first;
                const int64_t differ = Differences(own.Image(), qt.Image(), &first);
                ASSERT_EQ(differ, 0) << where << ": first at " << first;
            }
            // The comparison means something only if the surface drew the
            // page itself: a face it handed to Qt whole would pass anyway.
            EXPECT_GT(own.ownBlitRuns(), 163 * 10) << family.toStdString();
            EXPECT_EQ(qt.ownBlitRuns(), 0);
            std::printf("%s, %s: %lld runs composited, %lld drawn by Qt\n",
                        family.toStdString().c_str(), night ? "night" : "day",
                        static_cast<long long>(own.ownBlitRuns()),
                        static_cast<long long>(own.qtTextRuns()));
        }
    }
}

}  // namespace
}  // namespace tav::test
