/*
 * Tests the text view's style fonts, its font cache, view creation, resizing and font changes
 * against a recording surface. The tests also cover what happens when fonts or memory run out.
 * Each test starts from a 240 x 294 view made by SetUp, and calls that the fixture counts are made
 * on `surface`. Every selection a test makes is selected back before TearDown, because TearDown
 * checks that no object is left alive and that each selection was restored.
 */
#include "view/text_view.h"

#include "store/document.h"

#include "view/view_fixture.h"

namespace tav::test {
namespace {

class TextViewTest : public ViewTest {
  protected:
    // Every test starts with a 240 x 294 view at the origin and font height 0. Tests that need
    // another font height call MakeView again, which destroys the previous view first.
    void SetUp() override {
        ViewTest::SetUp();
        MakeView(0, 0, 240, 294);
    }

    // Counts the nodes of the view's font cache by walking its singly linked list from the head.
    int32_t CacheNodes() const {
        int32_t n = 0;
        for (const FontCacheNode* node = view->fontCache; node != nullptr; node = node->next)
            ++n;
        return n;
    }
};

// The table fixes the height and weight that each style code gets from each view font height,
// including zero and negative heights. For example, height 16 with 0x04 expects 20, and with 0x02
// expects 12, while -16 keeps the sign and expects -20 and -12. The face name is expected to carry
// through unchanged.
TEST_F(TextViewTest, StyleFontsFollowStyleCodeAndHeight) {
    struct {
        int32_t fontHeight;
        uint8_t style;
        int32_t height;
        int32_t weight;
    } const cases[] = {
        {0, 0x01, 0, 400},   {0, 0x04, 20, 400},    {0, 0x02, 14, 400},    {16, 0x01, 16, 400},
        {16, 0x04, 20, 400}, {16, 0x02, 12, 400},   {10, 0x01, 10, 400},   {10, 0x04, 12, 400},
        {10, 0x02, 7, 400},  {-16, 0x01, -16, 400}, {-16, 0x04, -20, 400}, {-16, 0x02, -12, 400},
        {16, 0x06, 20, 400},  // large wins over small
        {16, 0x08, 16, 700}, {16, 0x1E, 20, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fontHeight << " / " << int{c.style});
        MakeView(0, 0, 240, 294, c.fontHeight);
        // SelectStyleFont returns the object it replaced, which is selected back at the end of
        // each iteration so the restored-selection check in TearDown holds.
        const SurfaceObject previous = SelectStyleFont(view, c.style);
        const LogicalFont font = surface.FontOf(surface.SelectedFont());
        EXPECT_EQ(font.height, c.height);
        EXPECT_EQ(font.weight, c.weight);
        EXPECT_EQ(std::u16string(font.faceName), u"Face");
        surface.SelectObject(previous);
    }
}

// With the colour bit set, the table expects blue only when both 0x08 and 0x04 are present. For
// example, 0x0C and 0x1E expect blue, while 0x08 or 0x04 alone expect black.
TEST_F(TextViewTest, ColourRequestPaintsBlueOnlyForBoldLarge) {
    struct {
        uint8_t style;
        Colour colour;
    } const cases[] = {{0x0C, kBlue},  {0x0D, kBlue},  {0x1C, kBlue}, {0x1E, kBlue},
                       {0x08, kBlack}, {0x04, kBlack}, {0x01, kBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.style});
        // The text colour is reset to a value that is neither blue nor black, so the black rows
        // prove that black was actually set.
        surface.SetTextColor(0x123456);
        const SurfaceObject previous = SelectStyleFont(view, c.style | kStyleColour);
        EXPECT_EQ(surface.TextColour(), c.colour);
        surface.SelectObject(previous);
    }
    // Here the previous object is selected back at once; only the colour left behind by the call
    // matters.
    surface.SetTextColor(0x123456);
    surface.SelectObject(SelectStyleFont(view, 0x0C));
    EXPECT_EQ(surface.TextColour(), 0x123456u) << "without the colour bit the colour stays";
}

TEST_F(TextViewTest, CacheKeepsOneFontPerStyleCode) {
    surface.SelectObject(SelectStyleFont(view, 0x01));
    surface.SelectObject(SelectStyleFont(view, 0x11));
    // This request differs from the first only in 0x80 and the colour bit, so it is expected to
    // reuse the first node rather than add a third.
    surface.SelectObject(SelectStyleFont(view, 0x01 | 0x80 | kStyleColour));  // same StyleCode
    ASSERT_EQ(CacheNodes(), 2);
    EXPECT_EQ(surface.CallsOf(SurfaceOp::CreateFont).size(), 2u);
    EXPECT_EQ(view->fontCache->styleCode, 0x11) << "the newest node is at the head";
    const LogicalFont a = surface.FontOf(view->fontCache->font);
    const LogicalFont b = surface.FontOf(view->fontCache->next->font);
    // The two nodes have different style codes yet identical height and weight, so the cache is
    // keyed by style code rather than by the resulting font.
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.weight, b.weight);

    // Emptied by SetViewFont(none): every font is deleted, and the next
    // request of each StyleCode selects a fresh font of that style.
    EXPECT_EQ(SetViewFont(view, nullptr), 0);
    // Emptying the cache must delete every font it held, leaving no live surface objects.
    EXPECT_EQ(surface.LiveObjects(), 0);
    // 0x01 appears twice, so only two new fonts are made. That brings the CreateFont count from 2
    // to 4 and leaves two live fonts cached.
    for (uint8_t style : {0x01, 0x0C, 0x01}) {
        SCOPED_TRACE(int{style});
        const SurfaceObject previous = SelectStyleFont(view, style);
        const LogicalFont selected = surface.FontOf(surface.SelectedFont());
        EXPECT_EQ(selected.height, StyleFontHeight(style, view->font.height));
        EXPECT_EQ(selected.weight, IsBold(style) ? kWeightBold : kWeightNormal);
        surface.SelectObject(previous);
    }
    EXPECT_EQ(surface.CallsOf(SurfaceOp::CreateFont).size(), 4u)
        << "one new font per StyleCode after emptying, then cached again";
    EXPECT_EQ(surface.LiveObjects(), 2);
}

TEST_F(TextViewTest, FontThatCannotBeMadeIsNotSelectedAndIsRetried) {
    surface.failFonts = true;
    // A font that cannot be made yields 0 and leaves the default font selected, so nothing is
    // cached and the next request tries again.
    EXPECT_EQ(SelectStyleFont(view, 0x04), 0u);
    EXPECT_EQ(surface.SelectedFont(), RecordingSurface::kDefaultFont);

    surface.failFonts = false;
    const SurfaceObject previous = SelectStyleFont(view, 0x04);
    EXPECT_EQ(previous, RecordingSurface::kDefaultFont);
    EXPECT_EQ(surface.FontOf(surface.SelectedFont()).height, 20) << "the large style's font";
    surface.SelectObject(previous);
    // The third request of 0x04 is served from the cache, so the test expects one CreateFont call
    // in all.
    surface.SelectObject(SelectStyleFont(view, 0x04));
    EXPECT_EQ(surface.CallsOf(SurfaceOp::CreateFont).size(), 1u)
        << "made on the retry after the failure, then cached";
}

TEST_F(TextViewTest, NoMemoryForANodeSelectsNothingAndKeepsNoFont) {
    // AllocFailAfter(0) makes the next allocation fail, and AllocFailAfter(-1) stops the failing.
    // Here the font is made but its cache node is not.
    AllocFailAfter(0);
    EXPECT_EQ(SelectStyleFont(view, 0x04 | kStyleColour), 0u);
    AllocFailAfter(-1);
    EXPECT_EQ(surface.SelectedFont(), RecordingSurface::kDefaultFont);
    EXPECT_EQ(surface.LiveObjects(), 0) << "the font made for the node was deleted";
}

// The cases cover a missing surface, which gives no view; a zero capacity, which gives no line
// table; a failed table allocation, which still keeps the view record; and a failed record, which
// gives no view.
TEST_F(TextViewTest, CreateWithoutSurfaceTableOrMemory) {
    const FontSpec font{};
    EXPECT_EQ(CreateTextView(nullptr, nullptr, font, 10), nullptr);

    TextView* bare = CreateTextView(&surface, nullptr, font, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->lines, nullptr);
    EXPECT_EQ(bare->capacity, 0);
    EXPECT_EQ(bare->width, 0);
    DestroyTextView(bare);

    AllocFailAfter(1);  // the record succeeds, the table does not
    TextView* tableless = CreateTextView(&surface, nullptr, font, 100);
    ASSERT_NE(tableless, nullptr);
    EXPECT_EQ(tableless->lines, nullptr);
    EXPECT_EQ(tableless->capacity, 0);
    DestroyTextView(tableless);

    AllocFailAfter(0);
    EXPECT_EQ(CreateTextView(&surface, nullptr, font, 100), nullptr);
}

TEST_F(TextViewTest, SetViewSizeRefusesNonPositiveSizes) {
    DocBuilder doc;
    doc.Add(0x01, 0, "one two three four five six seven");
    ASSERT_EQ(Layout(doc), 0);
    const uint16_t lines = view->lineCount;

    // -1 answers a null view and -5 a non-positive width or height. In both cases the size and the
    // layout must stay as they were.
    EXPECT_EQ(SetViewSize(nullptr, 10, 10), -1);
    EXPECT_EQ(SetViewSize(view, 0, 200), -5);
    EXPECT_EQ(SetViewSize(view, 100, -1), -5);
    EXPECT_EQ(view->width, 240);
    EXPECT_EQ(view->height, 294);
    EXPECT_EQ(view->lineCount, lines);

    // Narrowing the view to the width of "one two" forces the text onto more lines.
    EXPECT_EQ(SetViewSize(view, W("one two"), 100), 0);
    EXPECT_EQ(view->width, W("one two"));
    EXPECT_GT(view->lineCount, lines) << "laid out again at the new width";
    EXPECT_TRUE(surface.CallsOf(SurfaceOp::DrawText).empty()) << "a resize does not paint";
}

TEST_F(TextViewTest, SetViewFontRemakesFontsLaysOutAndPaints) {
    DocBuilder doc;
    doc.Add(0x01, 0, "alpha beta");
    ASSERT_EQ(Layout(doc), 0);
    EXPECT_EQ(SetViewFont(nullptr, nullptr), -1);

    // Fake metrics for height 32 are what give the first line its expected height of 40 after the
    // font change.
    surface.metricsByHeight[32] = FakeMetrics{16, 40, 20, 30};
    FontSpec bigger = view->font;
    bigger.height = 32;
    EXPECT_EQ(SetViewFont(view, &bigger), 0);
    EXPECT_EQ(surface.FontOf(view->fontCache->font).height, 32);
    EXPECT_EQ(view->lines[0].height, 40);
    EXPECT_EQ(view->lines[0].width, W("alpha beta", 32));
    // Unlike SetViewSize, SetViewFont is expected to paint, and the last text drawn is the
    // laid-out line.
    ASSERT_FALSE(Drawn().empty());
    EXPECT_EQ(Drawn().back().text, u"alpha beta");
}

// Laying the view's own document out again (a new size or font) can run
// out of memory too: the view keeps its document (nobody else owns it, so
// nothing may free it or leak it), draws nothing wrong meanwhile, and the
// next layout with memory brings every line back.
TEST_F(TextViewTest, OwnDocumentLaidOutAgainWithoutMemory) {
    DocBuilder doc;
    doc.Add(0x01, 0, "one two three four five six seven eight");
    // The stored text needs a reversed copy during layout, so the layout has an allocation that
    // can be made to fail.
    doc.Add(0x11, 0, Stored("ab cd ef gh ij kl"));  // its reversed copy is an allocation
    ASSERT_EQ(Layout(doc), 0);
    const uint8_t* document = view->document;
    const std::vector<LineEntry> before = Lines();

    struct {
        const char* why;
        int32_t (*relayout)(TextView* view);
        // The two calls report the same memory failure differently: SetViewSize returns kNoMemory
        // and SetViewFont returns 1.
        int32_t failed;  // what the call returns when the layout ran out of memory
    } const cases[] = {
        {"SetViewSize", [](TextView* v) { return SetViewSize(v, v->width, v->height); }, kNoMemory},
        {"SetViewFont", [](TextView* v) { return SetViewFont(v, &v->font); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        AllocFailAfter(0);
        EXPECT_EQ(c.relayout(view), c.failed);
        AllocFailAfter(-1);
        EXPECT_EQ(view->document, document) << "still the view's, neither freed nor dropped";
        // Painting after the failed layout must still succeed with whatever lines are left.
        EXPECT_GE(PaintView(view, Background::kErase), 0);

        // A layout with memory must restore every line entry byte for byte, as the memcmp below
        // compares.
        EXPECT_EQ(SetViewSize(view, view->width, view->height), 0);
        EXPECT_EQ(view->document, document);
        const std::vector<LineEntry> after = Lines();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof(LineEntry)), 0) << "line " << i;
    }
}

}  // namespace
}  // namespace tav::test
