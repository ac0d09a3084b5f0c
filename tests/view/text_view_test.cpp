#include "view/text_view.h"

#include "view/view_fixture.h"

namespace tav::test {
namespace {

class TextViewTest : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        MakeView(0, 0, 240, 294);
    }

    int32_t CacheNodes() const {
        int32_t n = 0;
        for (const FontCacheNode* node = view->fontCache; node != nullptr; node = node->next)
            ++n;
        return n;
    }
};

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
        const SurfaceObject previous = SelectStyleFont(view, c.style);
        const LogicalFont font = surface.FontOf(surface.SelectedFont());
        EXPECT_EQ(font.height, c.height);
        EXPECT_EQ(font.weight, c.weight);
        EXPECT_EQ(std::u16string(font.faceName), u"Face");
        surface.SelectObject(previous);
    }
}

TEST_F(TextViewTest, ColourRequestPaintsBlueOnlyForBoldLarge) {
    struct {
        uint8_t style;
        Colour colour;
    } const cases[] = {{0x0C, kBlue},  {0x0D, kBlue},  {0x1C, kBlue}, {0x1E, kBlue},
                       {0x08, kBlack}, {0x04, kBlack}, {0x01, kBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.style});
        surface.SetTextColor(0x123456);
        const SurfaceObject previous = SelectStyleFont(view, c.style | kStyleColour);
        EXPECT_EQ(surface.TextColour(), c.colour);
        surface.SelectObject(previous);
    }
    surface.SetTextColor(0x123456);
    surface.SelectObject(SelectStyleFont(view, 0x0C));
    EXPECT_EQ(surface.TextColour(), 0x123456u) << "without the colour bit the colour stays";
}

TEST_F(TextViewTest, CacheKeepsOneFontPerStyleCode) {
    surface.SelectObject(SelectStyleFont(view, 0x01));
    surface.SelectObject(SelectStyleFont(view, 0x11));
    surface.SelectObject(SelectStyleFont(view, 0x01 | 0x80 | kStyleColour));  // same StyleCode
    ASSERT_EQ(CacheNodes(), 2);
    EXPECT_EQ(surface.CallsOf(SurfaceOp::CreateFont).size(), 2u);
    EXPECT_EQ(view->fontCache->styleCode, 0x11) << "the newest node is at the head";
    const LogicalFont a = surface.FontOf(view->fontCache->font);
    const LogicalFont b = surface.FontOf(view->fontCache->next->font);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.weight, b.weight);

    // Emptied by SetViewFont(none): the next request makes a new head node.
    EXPECT_EQ(SetViewFont(view, nullptr), 0);
    EXPECT_EQ(surface.LiveObjects(), 0);
    surface.SelectObject(SelectStyleFont(view, 0x01));
    EXPECT_EQ(CacheNodes(), 3);
    EXPECT_EQ(view->fontCache->styleCode, 0x01);
    EXPECT_NE(view->fontCache->font, 0u);
}

TEST_F(TextViewTest, FontThatCannotBeMadeIsNotSelectedAndIsRetried) {
    surface.failFonts = true;
    EXPECT_EQ(SelectStyleFont(view, 0x04), 0u);
    EXPECT_EQ(surface.SelectedFont(), RecordingSurface::kDefaultFont);
    EXPECT_EQ(CacheNodes(), 1);
    EXPECT_EQ(view->fontCache->font, 0u);

    surface.failFonts = false;
    const SurfaceObject previous = SelectStyleFont(view, 0x04);
    EXPECT_EQ(previous, RecordingSurface::kDefaultFont);
    EXPECT_EQ(CacheNodes(), 2);
    surface.SelectObject(previous);
}

TEST_F(TextViewTest, NoMemoryForANodeSelectsNothingAndKeepsNoFont) {
    AllocFailAfter(0);
    EXPECT_EQ(SelectStyleFont(view, 0x04 | kStyleColour), 0u);
    AllocFailAfter(-1);
    EXPECT_EQ(surface.SelectedFont(), RecordingSurface::kDefaultFont);
    EXPECT_EQ(CacheNodes(), 0);
    EXPECT_EQ(surface.LiveObjects(), 0) << "the font made for the node was deleted";
}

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

    EXPECT_EQ(SetViewSize(nullptr, 10, 10), -1);
    EXPECT_EQ(SetViewSize(view, 0, 200), -5);
    EXPECT_EQ(SetViewSize(view, 100, -1), -5);
    EXPECT_EQ(view->width, 240);
    EXPECT_EQ(view->height, 294);
    EXPECT_EQ(view->lineCount, lines);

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

    surface.metricsByHeight[32] = FakeMetrics{16, 40, 20, 30};
    FontSpec bigger = view->font;
    bigger.height = 32;
    EXPECT_EQ(SetViewFont(view, &bigger), 0);
    EXPECT_EQ(surface.FontOf(view->fontCache->font).height, 32);
    EXPECT_EQ(view->lines[0].height, 40);
    EXPECT_EQ(view->lines[0].width, W("alpha beta", 32));
    ASSERT_FALSE(Drawn().empty());
    EXPECT_EQ(Drawn().back().text, u"alpha beta");
}

}  // namespace
}  // namespace tav::test
