// The About box through the fake dialog host: the link font made on
// opening and sized to the link's text, the owner-drawn link, its click,
// and the font deleted on every way out; and the commands that open it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/about_box.h"
#include "app/main_window.h"
#include "fakes/core_fixture.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/fake_window_host.h"
#include "fakes/recording_surface.h"
#include "platform/messages.h"

namespace tav::test {
namespace {

constexpr WindowHandle kOwner = 0x4321;

// The link's text: the home page without its scheme.
std::u16string LinkText() {
    const std::u16string home = kHomePage;
    const size_t scheme = home.find(u"://");
    // Drops everything up to and including the first "://"; an address without it is shown whole.
    return scheme == std::u16string::npos ? home : home.substr(scheme + 3);
}

class AboutBoxTest : public CoreTest {
  protected:
    FakeDialogHost dialogs;
    RecordingSurface surface;  // the dialog's own

    void SetUp() override {
        CoreTest::SetUp();
        dialogs.surface = &surface;
        // The box under test opens through this fake host and draws on this recording surface.
        gPlatform.dialogs = &dialogs;
    }

    void TearDown() override {
        EXPECT_EQ(dialogs.dcsOut, 0);
        EXPECT_EQ(surface.LiveObjects(), 0) << "the link font went with the box";
        // The streamed message is evaluated only when the check fails, so front() is reached only
        // when misuse holds an entry.
        EXPECT_TRUE(surface.misuse.empty()) << surface.misuse.front();
        CoreTest::TearDown();
    }

    // The script runs while the box is open and receives its handle; the return value is the box's
    // result.
    intptr_t Open(std::function<void(WindowHandle)> script) {
        dialogs.script = std::move(script);
        return ShowAboutBox(kOwner);
    }
};

TEST_F(AboutBoxTest, TheLinkFontIsMadeFromTheDialogsFontAndSizesTheButton) {
    struct Case {
        LogicalFont dialogFont;
        int32_t pixelsPerInch;
        int32_t height;
        std::u16string face;
        const char* why;
    };
    LogicalFont named{};
    named.height = -11;
    named.weight = 400;
    CopyFaceName(named.faceName, u"DejaVu Sans");
    // At 120 pixels per inch, 10 points is -1200 / 72 = -16.67, truncated toward zero to -16.
    const Case cases[] = {
        {LogicalFont{}, 96, -13, u"Tahoma", "no height: 10 points, -960 / 72 toward zero"},
        {LogicalFont{}, 120, -16, u"Tahoma", "10 points on a denser screen"},
        {named, 96, -11, u"DejaVu Sans", "the dialog's own face and height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs.dialogFont = c.dialogFont;
        dialogs.pixelsPerInch = c.pixelsPerInch;
        // Metrics are registered under the expected height, so the box's measuring finds them only
        // when it made the font at that height.
        surface.metricsByHeight[c.height] = FakeMetrics{7, 15, 9, 12};
        Open([&](WindowHandle dialog) {
            const FakeDialogHost::Control* link = dialogs.Find(dialog, kLinkButtonId);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->text, LinkText());
            ASSERT_NE(AboutBoxOf(dialog)->linkFont, 0u);
            EXPECT_EQ(link->font, AboutBoxOf(dialog)->linkFont) << "the button draws in it";
            const LogicalFont font = surface.FontOf(AboutBoxOf(dialog)->linkFont);
            EXPECT_EQ(font.height, c.height);
            EXPECT_EQ(std::u16string(font.faceName), c.face);
            EXPECT_EQ(font.weight, 800);
            EXPECT_TRUE(font.underline);
            // Sized to its text and the control's edges, where it stood.
            EXPECT_EQ(link->rect.left, 7);
            EXPECT_EQ(link->rect.top, 58);
            EXPECT_EQ(link->rect.right - link->rect.left,
                      surface.Width(LinkText(), c.height) + 2 * dialogs.edgeX);
            // The 15 comes from the metrics registered for this font height, plus an edge above
            // and below.
            EXPECT_EQ(link->rect.bottom - link->rect.top, 15 + 2 * dialogs.edgeY);
            EXPECT_TRUE(surface.SelectionRestored());
        });
    }
}

TEST_F(AboutBoxTest, EveryWayOutDeletesTheLinkFontAndTheNextOpeningMakesANewOne) {
    struct Case {
        uintptr_t command;
        intptr_t result;
    };
    SurfaceObject previous = 0;
    // Each command ends the box with itself as the result ShowAboutBox returns.
    for (const Case& c : {Case{kIdOk, kIdOk}, Case{kIdCancel, kIdCancel}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Open([&](WindowHandle dialog) {
                      // On the first pass previous is 0, so this also checks that a font exists;
                      // on the second, that the font of the last opening was not reused.
                      EXPECT_NE(AboutBoxOf(dialog)->linkFont, previous);
                      previous = AboutBoxOf(dialog)->linkFont;
                      // While the box is open, the link font is the only live object on the
                      // surface.
                      EXPECT_EQ(surface.LiveObjects(), 1);
                      dialogs.Send(dialog, kWmCommand, c.command);
                      EXPECT_EQ(surface.LiveObjects(), 0) << "deleted as the box closes";
                      EXPECT_EQ(dialogs.Find(dialog, kLinkButtonId)->font, 0u)
                          << "after the button gave it back";
                  }),
                  c.result);
    }
    // A box ended by the host alone (the reader quitting, say) leaves
    // nothing behind either.
    Open([&](WindowHandle dialog) { dialogs.EndDialog(dialog, 0); });
    EXPECT_EQ(surface.LiveObjects(), 0);

    // No font can be made: the button stays as the template has it and
    // closing deletes nothing.
    surface.failFonts = true;
    // With failFonts set, no font can be made, so linkFont stays 0.
    Open([&](WindowHandle dialog) {
        EXPECT_EQ(AboutBoxOf(dialog)->linkFont, 0u);
        const FakeDialogHost::Control* link = dialogs.Find(dialog, kLinkButtonId);
        EXPECT_EQ(link->font, 0u);
        EXPECT_EQ(link->rect.right - link->rect.left, 100);
    });
}

TEST_F(AboutBoxTest, TheLinkIsDrawnBlueOnWhiteAndOpensTheHomePage) {
    Open([&](WindowHandle dialog) {
        surface.calls.clear();
        // The item's rect stands where the button was placed, so the text is expected at its left
        // edge plus half the edge width, at its top.
        DrawItem item{kLinkButtonId, &surface, SurfaceRect{7, 58, 120, 77}};
        dialogs.Send(dialog, kWmDrawItem, 0, reinterpret_cast<intptr_t>(&item));
        const std::vector<SurfaceCall> drawn = surface.CallsOf(SurfaceOp::ExtTextOut);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].text, LinkText());
        EXPECT_EQ(drawn[0].x, 7 + dialogs.edgeX / 2);
        EXPECT_EQ(drawn[0].y, 58);
        EXPECT_EQ(static_cast<uint32_t>(drawn[0].value), kEtoOpaque) << "the item turns white";
        EXPECT_EQ(drawn[0].rect.right, 120);
        EXPECT_EQ(drawn[0].rect.bottom, 77);
        EXPECT_EQ(drawn[0].textColour, kBlue);
        EXPECT_EQ(drawn[0].bkColour, kWhite);
        EXPECT_EQ(drawn[0].font, AboutBoxOf(dialog)->linkFont);
        // Black is the surface's colour before the draw, so the draw must set back the colours it
        // changed.
        EXPECT_EQ(surface.TextColour(), kBlack) << "colours given back";
        EXPECT_TRUE(surface.SelectionRestored());

        // A click opens the page through the shell fake, which records one page.
        dialogs.Click(dialog, kLinkButtonId);
        ASSERT_EQ(shell.pages.size(), 1u);
        EXPECT_EQ(shell.pages[0].address, std::u16string(kHomePage));
        EXPECT_EQ(dialogs.Get(dialog).ended, false) << "the box stays open";
    });
}

TEST_F(AboutBoxTest, TheAboutCommandAndTheHelpKeyOpenItOverTheMainWindow) {
    FakeWindowHost host;
    gPlatform.window = &host;
    for (const uint32_t message : {kWmCommand, kWmHelp}) {
        SCOPED_TRACE(message);
        dialogs.runs.clear();
        // The command message carries kCmdAbout in wParam; the help message needs none.
        const uintptr_t wParam = message == kWmCommand ? kCmdAbout : 0;
        EXPECT_EQ(MainWindowProc(kOwner, message, wParam, 0), 0);
        ASSERT_EQ(dialogs.runs.size(), 1u);
        EXPECT_EQ(dialogs.runs[0].dialog->id, kAboutDialogId);
        EXPECT_EQ(dialogs.runs[0].owner, kOwner);
        // Neither message may fall through to the host's default handling.
        EXPECT_TRUE(host.defaultHandled.empty());
    }
}

}  // namespace
}  // namespace tav::test
