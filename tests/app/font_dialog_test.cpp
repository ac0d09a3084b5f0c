// The Choose Font dialog driven through the fake dialog host as a user
// drives it: what it opens with, the Hebrew rule on the radio buttons, the
// size and face lists, the layout, the preview font and the FaceList's
// blocks; then the Font command and the first start in the main window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/font_dialog.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/fake_registry.h"
#include "fakes/main_view_fixture.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "settings/settings.h"

namespace tav::test {
namespace {

// The fake shell's date, 1 January 2000, is 23 Tevet 5760: lesson 66.
constexpr uint16_t kTodaysLesson = 66;

// Builds one enumerated family for the fake surface. The value-initialised struct leaves every
// unused unit of faceName zero. That zero ends any name shorter than the 31 units copied, because
// u16string::copy adds no terminator of its own.
FontFamily Family(const std::u16string& name, uint8_t charset) {
    FontFamily family{};
    name.copy(family.faceName, 31);
    family.charset = charset;
    return family;
}

// The 27 letters as the sample shows them: the last one first.
std::u16string Letters(int32_t base) {
    // Counts down from base + 26 to base, so the string is 27 units long. For example, base 1488
    // puts code 1514 first and 1488 last, which is the order the dialog's sample text is compared
    // in.
    std::u16string letters;
    for (int32_t code = base + 26; code >= base; --code)
        letters.push_back(static_cast<char16_t>(code));
    return letters;
}

// Writes each kFontSizes entry as decimal text, in table order. The digits are ASCII, so each char
// widens unchanged into a char16_t. This is the size list the dialog should show when the stored
// height adds no item of its own.
std::vector<std::u16string> TableSizes() {
    std::vector<std::u16string> sizes;
    for (int32_t size : kFontSizes) {
        std::string text = std::to_string(size);
        sizes.emplace_back(text.begin(), text.end());
    }
    return sizes;
}

// Two surfaces are kept apart: the main window's `surface` enumerates the families, while
// dialogSurface holds only the dialog's preview fonts. Preview fonts can then be counted and
// leak-checked on their own.
class FontDialogTest : public MainViewTest {
  protected:
    FakeDialogHost dialogs;
    RecordingSurface dialogSurface;  // the dialog's own: preview fonts are made here
    FakeRegistry registry;
    FontSpec edited{};

    // The base SetUp runs first, then the fake host and registry are installed in gPlatform so
    // that every dialog and setting goes through them. gSwitches is reset so no earlier test's
    // switches carry over. The families are deliberately unsorted, so the alphabetical face list
    // asserted later shows that the dialog sorts.
    void SetUp() override {
        MainViewTest::SetUp();
        dialogs.surface = &dialogSurface;
        gPlatform.dialogs = &dialogs;
        gPlatform.registry = &registry;
        gSwitches = Switches{};
        // Enumerated on the main window's surface, in the desktop's order.
        surface.families = {Family(u"Miriam CLM", kHebrewCharset), Family(u"Arial", kAnsiCharset),
                            Family(u"David CLM", kHebrewCharset),
                            Family(u"Courier New", kAnsiCharset)};
    }

    // These checks run before the base TearDown, while both fakes still hold their counts. The
    // misuse message is streamed only when the expectation fails, so front() is read only on a
    // non-empty list.
    void TearDown() override {
        EXPECT_EQ(dialogs.dcsOut, 0) << "the dialog's surface was handed back";
        EXPECT_EQ(dialogSurface.LiveObjects(), 0) << "no preview font outlives the dialog";
        EXPECT_TRUE(dialogSurface.misuse.empty()) << dialogSurface.misuse.front();
        MainViewTest::TearDown();
    }

    // Fills the FontSpec that Run hands to the dialog; the name goes through CopyFaceName rather
    // than a raw copy.
    void Store(const char16_t* face, int32_t height, int32_t base) {
        CopyFaceName(edited.faceName, face);
        edited.height = height;
        edited.asciiBase = base;
    }

    // Runs the dialog over the main window on `edited`; `script` acts while it
    // is open, and a run it does not end is cancelled.
    intptr_t Run(std::function<void(WindowHandle)> script) {
        // The script is installed before RunFontDialog because the fake host calls it while the
        // dialog is open. The live block count is taken first, so any FaceList block allocated
        // during the run and still live on return shows up as a difference.
        dialogs.script = std::move(script);
        const int64_t live = AllocLiveBlocks();
        const intptr_t result = RunFontDialog(kMainWindow, &edited);
        EXPECT_EQ(AllocLiveBlocks(), live) << "the FaceList is released";
        return result;
    }

    // When a control is missing, the failure is recorded and a shared static blank Control is
    // returned so the caller can go on without dereferencing null. Writes to that blank persist
    // across calls.
    FakeDialogHost::Control& Get(WindowHandle dialog, int32_t id) {
        FakeDialogHost::Control* c = dialogs.Find(dialog, id);
        EXPECT_NE(c, nullptr) << "no control " << id;
        static FakeDialogHost::Control none;
        return c != nullptr ? *c : none;
    }
    // A negative selection maps to the text "(none)", which the case tables use as their expected
    // value for no selection.
    std::u16string Selected(WindowHandle dialog, int32_t id) {
        const FakeDialogHost::Control& c = Get(dialog, id);
        return c.selection < 0 ? u"(none)" : c.items[static_cast<size_t>(c.selection)];
    }
    // The radio button checked: kBase224Id, kBase1488Id or 0.
    int32_t CheckedBase(WindowHandle dialog) {
        // Both buttons are read first, so a state with both checked is reported instead of being
        // hidden by the ternary's order.
        const bool b224 = Get(dialog, kBase224Id).checked;
        const bool b1488 = Get(dialog, kBase1488Id).checked;
        EXPECT_FALSE(b224 && b1488) << "one radio button at a time";
        return b224 ? kBase224Id : b1488 ? kBase1488Id : 0;
    }
    // Matches the first equal item and picks it by index through the host, so the dialog receives
    // the same selection notification a user's pick would send. An absent item is a test failure,
    // not a silent no-op.
    void Pick(WindowHandle dialog, int32_t id, const std::u16string& item) {
        const std::vector<std::u16string>& items = Get(dialog, id).items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == item) {
                dialogs.Pick(dialog, id, static_cast<int32_t>(i));
                return;
            }
        }
        ADD_FAILURE() << "no such item";
    }
    // The notification that follows the opening, when the face list takes
    // the focus.
    void FocusFaceList(WindowHandle dialog) {
        dialogs.Send(dialog, kWmCommand, FakeDialogHost::Command(kFaceListId, kNotifySetFocus));
    }
    // Sends kIdOk as a command, the way the OK button would.
    void Ok(WindowHandle dialog) { dialogs.Send(dialog, kWmCommand, kIdOk); }

    // Start-up as far as the shown main window.
    void StartReader() {
        // The order matters: the lesson must exist before start-up, and the session is loaded
        // before kWmCreate builds the main view that the tests then read through gApp.mainView.
        AddLesson(kTodaysLesson, 80);
        BeginStartup(u"");
        LoadSession();
        ASSERT_EQ(MainWindowProc(kMainWindow, kWmCreate, 0, 0), 0);
        ASSERT_NE(gApp.mainView, nullptr);
    }
};

// Each case opens the dialog on a stored base and checks the radio buttons and sample it opens
// with. The script never ends the run, so each run ends in Cancel.
TEST_F(FontDialogTest, OpensOnTheStoredLetterBase) {
    struct Case {
        int32_t stored;
        int32_t checked;  // radio button, 0 for none
        int32_t base;     // what the sample shows and the FontSpec holds after Cancel
        const char* why;
    };
    const Case cases[] = {
        {0, kBase1488Id, 1488, "no base yet: 1488, in the caller's FontSpec even on Cancel"},
        {97, 0, 97, "97 has no radio button in the dialog"},
        {224, kBase224Id, 224, "the code page's letters"},
        {1488, kBase1488Id, 1488, "Unicode's letters"},
    };
    // runs is cleared on every pass, so runs[0] is always this case's own run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Store(u"Arial", 12, c.stored);
        dialogs.runs.clear();
        EXPECT_EQ(Run([&](WindowHandle dialog) {
                      EXPECT_EQ(Get(dialog, kSampleId).text, Letters(c.base));
                      EXPECT_EQ(CheckedBase(dialog), c.checked);
                      EXPECT_EQ(dialogs.Find(dialog, kBase97Id), nullptr);
                  }),
                  kIdCancel);
        // Even on Cancel, the caller's asciiBase holds the opening base: a stored 0 comes back as
        // 1488, and 97, 224 and 1488 come back unchanged.
        EXPECT_EQ(edited.asciiBase, c.base);
        ASSERT_EQ(dialogs.runs.size(), 1u);
        const FakeDialogHost::Dialog& run = dialogs.runs[0];
        EXPECT_EQ(run.dialog->id, kFontDialogId);
        EXPECT_EQ(run.owner, kMainWindow);
        EXPECT_EQ(run.prepareFlags, 0x1Eu) << "the full-screen preparation";
        // The face list holds the focus when the dialog opens.
        EXPECT_EQ(run.focus, kFaceListId);
    }

    // A stored 97 stays on OK unless another base is checked meanwhile.
    Store(u"Arial", 12, 97);
    // No radio button is checked for 97, and the focus notification alone does not change the
    // base, so OK writes 97 back.
    EXPECT_EQ(Run([&](WindowHandle dialog) {
                  FocusFaceList(dialog);
                  Ok(dialog);
              }),
              kIdOk);
    EXPECT_EQ(edited.asciiBase, 97);
    // A click on 224 both redraws the sample and becomes the base that OK commits.
    EXPECT_EQ(Run([&](WindowHandle dialog) {
                  dialogs.Click(dialog, kBase224Id);
                  EXPECT_EQ(Get(dialog, kSampleId).text, Letters(224));
                  Ok(dialog);
              }),
              kIdOk);
    EXPECT_EQ(edited.asciiBase, 224);
}

// The rule is applied on selection notifications: whenever the chosen face has the Hebrew charset,
// 1488 is checked. The rule is not applied by the radio click itself or by OK.
TEST_F(FontDialogTest, AHebrewFaceChecks1488AndTheNextNotificationUndoes224) {
    // Starting from Arial with 224 shows that a non-Hebrew face leaves the stored base alone.
    Store(u"Arial", 12, 224);
    EXPECT_EQ(Run([&](WindowHandle dialog) {
                  FocusFaceList(dialog);
                  EXPECT_EQ(CheckedBase(dialog), kBase224Id) << "Arial is not a Hebrew face";

                  Pick(dialog, kFaceListId, u"David CLM");
                  EXPECT_EQ(CheckedBase(dialog), kBase1488Id);
                  EXPECT_EQ(Get(dialog, kSampleId).text, Letters(1488));

                  dialogs.Click(dialog, kBase224Id);
                  EXPECT_EQ(CheckedBase(dialog), kBase224Id);
                  EXPECT_EQ(Get(dialog, kSampleId).text, Letters(224));
                  // Picking a size sends another notification, which re-applies the rule. David
                  // CLM is still chosen, so the earlier click on 224 is undone.
                  Pick(dialog, kSizeListId, u"16");
                  EXPECT_EQ(CheckedBase(dialog), kBase1488Id) << "the face is still Hebrew";
                  EXPECT_EQ(Get(dialog, kSampleId).text, Letters(1488));

                  // Another kind of face switches nothing.
                  Pick(dialog, kFaceListId, u"Courier New");
                  dialogs.Click(dialog, kBase224Id);
                  Pick(dialog, kSizeListId, u"18");
                  EXPECT_EQ(CheckedBase(dialog), kBase224Id);
                  EXPECT_EQ(Get(dialog, kSampleId).text, Letters(224));

                  // OK itself applies no rule: 224 chosen last with a
                  // Hebrew face stands.
                  Pick(dialog, kFaceListId, u"Miriam CLM");
                  dialogs.Click(dialog, kBase224Id);
                  Ok(dialog);
              }),
              kIdOk);
    // The committed values gather from the whole session: the face picked last, the size 18 picked
    // while Courier New was chosen, and the 224 clicked last.
    EXPECT_EQ(std::u16string(edited.faceName), u"Miriam CLM");
    EXPECT_EQ(edited.height, 18);
    EXPECT_EQ(edited.asciiBase, 224);
}

// Covers how the stored height shapes the size list and its selection, and that OK without a pick
// leaves the height untouched.
TEST_F(FontDialogTest, TheSizeListOffersItsSizesAndSelectsTheStoredOne) {
    const std::vector<std::u16string> table = TableSizes();
    struct Case {
        int32_t stored;
        std::u16string extra;     // an item beyond the table, "" for none
        std::u16string selected;  // "(none)" for no selection
        bool extraFirst;          // the list sorts as text
        const char* why;
    };
    const Case cases[] = {
        {0, u"", u"(none)", false, "no size yet"},
        {12, u"", u"12", false, "a size of the table"},
        {8, u"8", u"8", false, "below the table: listed as it is, after \"72\""},
        {1, u"1", u"1", true, "below the table: before \"10\""},
        {30, u"", u"(none)", false, "not in the table: listed nowhere"},
        {100, u"", u"(none)", false, "above the table"},
        {-12, u"", u"(none)", false, "a character height from an edited settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Store(u"Arial", c.stored, 1488);
        // Because the list sorts as text, a stored 8 lands after "72" ('8' follows '7'), while a
        // stored 1 lands before "10".
        std::vector<std::u16string> expected = table;
        if (!c.extra.empty())
            expected.insert(c.extraFirst ? expected.begin() : expected.end(), c.extra);
        EXPECT_EQ(Run([&](WindowHandle dialog) {
                      EXPECT_EQ(Get(dialog, kSizeListId).items, expected);
                      EXPECT_EQ(Selected(dialog, kSizeListId), c.selected);
                      FocusFaceList(dialog);
                      Ok(dialog);
                  }),
                  kIdOk);
        // This holds for every case, including 30, 100 and -12, none of which appear as items.
        EXPECT_EQ(edited.height, c.stored) << "OK keeps a height no item was picked for";
    }
    // A size picked replaces any of them.
    Store(u"Arial", -12, 1488);
    Run([&](WindowHandle dialog) {
        Pick(dialog, kSizeListId, u"52");
        Ok(dialog);
    });
    EXPECT_EQ(edited.height, 52);
}

// Matching is a case-insensitive prefix test taken in list order, so the first sorted face that
// begins with the stored name is selected.
TEST_F(FontDialogTest, TheFaceListSelectsTheFirstFaceBeginningWithTheStoredName) {
    struct Case {
        const char16_t* stored;
        std::u16string selected;
        std::u16string committed;  // the face name after OK
    };
    const Case cases[] = {
        {u"David CLM", u"David CLM", u"David CLM"},
        {u"david", u"David CLM", u"David CLM"},  // a prefix, in any case
        {u"Nowhere", u"(none)", u"Nowhere"},     // no selection changes nothing
        {u"", u"Arial", u"Arial"},               // every name begins with the empty one
    };
    for (const Case& c : cases) {
        // The committed names are ASCII, so narrowing them one unit per char gives readable trace
        // text.
        SCOPED_TRACE(std::string(c.committed.begin(), c.committed.end()));
        Store(c.stored, 0, 1488);
        Run([&](WindowHandle dialog) {
            // The four families come back in alphabetical order, not in the order they were
            // enumerated in SetUp.
            EXPECT_EQ(Get(dialog, kFaceListId).items,
                      (std::vector<std::u16string>{u"Arial", u"Courier New", u"David CLM",
                                                   u"Miriam CLM"}));
            EXPECT_EQ(Selected(dialog, kFaceListId), c.selected);
            Ok(dialog);
        });
        EXPECT_EQ(std::u16string(edited.faceName), c.committed);
        // Height 0 was stored and no size was picked, so OK leaves it at 0.
        EXPECT_EQ(edited.height, 0) << "no size picked";
    }
}

TEST_F(FontDialogTest, TheControlsFollowTheClientArea) {
    Store(u"Arial", 12, 1488);
    Run([&](WindowHandle dialog) {
        // 240 x 294: a = 150, b = 186.
        dialogs.Send(dialog, kWmSize, 0, static_cast<intptr_t>(MakeWord(240, 294)));
        struct Expected {
            int32_t id, x, y, width, height;
        };
        for (const Expected& e :
             {Expected{kFaceListId, 7, 7, 143, 179}, Expected{kSizeListId, 157, 59, 76, 127},
              Expected{kSampleId, 7, 186, 226, 94}, Expected{kBase224Id, 157, 24, 76, 10},
              Expected{kBase1488Id, 157, 41, 76, 10}}) {
            SCOPED_TRACE(e.id);
            const SurfaceRect r = Get(dialog, e.id).rect;
            EXPECT_EQ(r.left, e.x);
            EXPECT_EQ(r.top, e.y);
            EXPECT_EQ(r.right - r.left, e.width);
            EXPECT_EQ(r.bottom - r.top, e.height);
        }
        // A client area smaller than the margins gives no control a
        // negative size.
        dialogs.Send(dialog, kWmSize, 0, static_cast<intptr_t>(MakeWord(20, 30)));
        // Every control is checked, not only the five listed above.
        for (const FakeDialogHost::Control& c : dialogs.Get(dialog).controls) {
            EXPECT_GE(c.rect.right, c.rect.left) << c.id;
            EXPECT_GE(c.rect.bottom, c.rect.top) << c.id;
        }
    });
}

// Each preview font is made on dialogSurface and replaces the one before it. The run is ended once
// with OK and once with Cancel, to show that neither ending leaves a font alive.
TEST_F(FontDialogTest, ThePreviewFollowsTheChoiceAndNoFontOutlivesTheDialog) {
    for (const intptr_t end : {kIdOk, kIdCancel}) {
        SCOPED_TRACE(end);
        Store(u"Arial", 12, 1488);
        Run([&](WindowHandle dialog) {
            EXPECT_EQ(Get(dialog, kSampleId).font, 0u)
                << "no preview before the first notification";
            FocusFaceList(dialog);
            // The first preview uses the stored face and height, not a default.
            const SurfaceObject first = Get(dialog, kSampleId).font;
            ASSERT_NE(first, 0u);
            EXPECT_EQ(std::u16string(dialogSurface.FontOf(first).faceName), u"Arial");
            EXPECT_EQ(dialogSurface.FontOf(first).height, 12);

            Pick(dialog, kFaceListId, u"David CLM");
            Pick(dialog, kSizeListId, u"20");
            const SurfaceObject chosen = Get(dialog, kSampleId).font;
            EXPECT_EQ(std::u16string(dialogSurface.FontOf(chosen).faceName), u"David CLM");
            EXPECT_EQ(dialogSurface.FontOf(chosen).height, 20);
            EXPECT_EQ(dialogSurface.FontOf(chosen).weight, 0) << "all else 0";
            EXPECT_EQ(dialogSurface.LiveObjects(), 1) << "each preview replaces the last";

            // A font that cannot be made leaves the sample its own font.
            dialogSurface.failFonts = true;
            dialogs.Click(dialog, kBase224Id);
            // When font creation fails, the sample has no font and the previous preview is already
            // gone, so nothing stays live.
            EXPECT_EQ(Get(dialog, kSampleId).font, 0u);
            EXPECT_EQ(dialogSurface.LiveObjects(), 0);
            dialogSurface.failFonts = false;
            // With creation working again, the next click makes exactly one new preview.
            dialogs.Click(dialog, kBase1488Id);
            EXPECT_EQ(dialogSurface.LiveObjects(), 1);
            dialogs.Send(dialog, kWmCommand, static_cast<uintptr_t>(end));
        });
        EXPECT_EQ(dialogSurface.LiveObjects(), 0);
        // Only OK commits the face picked during the run; Cancel leaves the stored Arial.
        EXPECT_EQ(std::u16string(edited.faceName), end == kIdOk ? u"David CLM" : u"Arial");
    }
}

// The 26 faces fill one block of 25 nodes and start a second block, so one failing allocation can
// cut the list at a block boundary.
TEST_F(FontDialogTest, TheFaceListIsCarvedFromBlocksOf25) {
    surface.families.clear();
    for (int i = 0; i < 26; ++i) {
        const std::string name = "Face " + std::to_string(100 + i);
        surface.families.push_back(Family(std::u16string(name.begin(), name.end()), kAnsiCharset));
    }
    struct Case {
        int32_t failAfter;  // allocations that succeed before one fails; -1 none
        size_t listed;
        int blocks;
    };
    // The cases are: no failure gives all 26 faces in 2 blocks; failing the second allocation
    // keeps the first block's 25 faces; failing the first gives an empty list with no block.
    for (const Case& c : {Case{-1, 26, 2}, Case{1, 25, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.failAfter);
        // "Face 125" is the 26th face, so it is the only one held in the second block.
        Store(u"Face 125", 0, 1488);
        const int64_t before = AllocLiveBlocks();
        AllocFailAfter(c.failAfter);
        Run([&](WindowHandle dialog) {
            // The failure is switched off as soon as the dialog is open, so it affects only the
            // face-list building.
            AllocFailAfter(-1);
            EXPECT_EQ(Get(dialog, kFaceListId).items.size(), c.listed);
            EXPECT_EQ(AllocLiveBlocks() - before, c.blocks);
            size_t nodes = 0;
            int starts = 0;
            // Walks the dialog's node list from head. Nodes marked as block starts are counted,
            // and the count must equal the number of blocks allocated.
            for (const FaceNode* node = FontDialogOf(dialog)->head; node != nullptr;
                 node = node->next) {
                ++nodes;
                starts += node->blockStart;
            }
            EXPECT_EQ(nodes, c.listed);
            EXPECT_EQ(starts, c.blocks);
            Ok(dialog);
        });
        EXPECT_EQ(AllocLiveBlocks(), before) << "every block released once";
        // Without "Face 125" in the list, the stored name stays.
        EXPECT_EQ(std::u16string(edited.faceName), u"Face 125");
    }
}

TEST_F(FontDialogTest, TheFontCommandAppliesTheChoiceOnlyOnOk) {
    WriteSettingString(u"FontName", u"Arial");
    StartReader();
    // Gives height 16 its own metrics on the main surface; the line height of 20 checked below
    // follows from them.
    surface.metricsByHeight[16] = FakeMetrics{10, 20, 14, 16};
    const TextView* view = gApp.mainView;
    const uint16_t rowsBefore = view->rowCount;
    const int32_t lineHeight = view->lines[0].height;

    // This script never presses OK, so the Font command's dialog ends in Cancel.
    dialogs.script = [&](WindowHandle dialog) {
        Pick(dialog, kFaceListId, u"David CLM");
        Pick(dialog, kSizeListId, u"16");
    };
    // The command returns 0 whether the dialog was confirmed or cancelled.
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmCommand, kCmdFont, 0), 0);
    ASSERT_EQ(dialogs.runs.size(), 1u);
    EXPECT_EQ(dialogs.runs[0].owner, kMainWindow);
    EXPECT_EQ(std::u16string(gApp.font.faceName), u"Arial") << "Cancel changes nothing";
    EXPECT_EQ(view->lines[0].height, lineHeight);

    // Clears the scroll records so that only the re-layout after OK is seen.
    host.scrolls.clear();
    dialogs.script = [&](WindowHandle dialog) {
        Pick(dialog, kFaceListId, u"David CLM");
        Pick(dialog, kSizeListId, u"16");
        Ok(dialog);
    };
    MainWindowProc(kMainWindow, kWmCommand, kCmdFont, 0);
    EXPECT_EQ(std::u16string(gApp.font.faceName), u"David CLM");
    EXPECT_EQ(gApp.font.height, 16);
    EXPECT_EQ(std::u16string(view->font.faceName), u"David CLM");
    EXPECT_EQ(view->lines[0].height, 20) << "laid out again in the new size";
    // The new size changes the line height but not the row count, and the scroll maximum is reset
    // to the view's lastTopRow.
    EXPECT_EQ(view->rowCount, rowsBefore);
    ASSERT_FALSE(host.scrolls.empty()) << "the scroll bar follows the new rows";
    EXPECT_EQ(host.scrolls.back().maximum, view->lastTopRow);
}

// The question is asked only when no face is stored, and the view is laid out in the FontSpec even
// when the question is cancelled. The settings are read back after kWmQuitReader.
TEST_F(FontDialogTest, TheFirstStartAsksAndSetsTheFontWhateverTheAnswer) {
    // A face stored: nothing is asked.
    WriteSettingString(u"FontName", u"Arial");
    StartReader();
    // With FontName stored, AskForFontAtFirstStart opens no dialog.
    AskForFontAtFirstStart(kMainWindow);
    EXPECT_TRUE(dialogs.runs.empty());
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);

    // None stored, and the dialog cancelled: the view is laid out and
    // painted in the FontSpec all the same, and the next start asks again.
    registry.values.clear();
    StartReader();
    // The call and scroll records are cleared so the checks below see only what the cancelled
    // dialog led to.
    surface.calls.clear();
    host.scrolls.clear();
    AskForFontAtFirstStart(kMainWindow);
    ASSERT_EQ(dialogs.runs.size(), 1u);
    EXPECT_EQ(dialogs.runs[0].owner, kMainWindow);
    // No script is installed for this run, so it ends in Cancel.
    EXPECT_EQ(dialogs.runs[0].result, kIdCancel);
    EXPECT_FALSE(surface.CallsOf(SurfaceOp::FillRect).empty()) << "painted with erase";
    EXPECT_FALSE(host.scrolls.empty());
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    // No FontName is written after a cancelled first start, which makes the next start ask again.
    EXPECT_EQ(registry.Get(kSettingsKey, u"FontName"), nullptr);

    // Chosen: what was chosen is what the reader keeps.
    registry.values.clear();
    StartReader();
    dialogs.script = [&](WindowHandle dialog) {
        Pick(dialog, kFaceListId, u"Miriam CLM");
        Pick(dialog, kSizeListId, u"14");
        Ok(dialog);
    };
    AskForFontAtFirstStart(kMainWindow);
    EXPECT_EQ(std::u16string(gApp.mainView->font.faceName), u"Miriam CLM");
    EXPECT_EQ(gApp.mainView->font.height, 14);
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    const FakeRegistry::Value* face = registry.Get(kSettingsKey, u"FontName");
    ASSERT_NE(face, nullptr);
    // The stored bytes are read as a terminated UTF-16 string.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(face->bytes.data())), u"Miriam CLM");
    ASSERT_NE(registry.Get(kSettingsKey, u"FontSize"), nullptr);
    // The first stored byte of FontSize holds the 14 picked in the dialog.
    EXPECT_EQ(registry.Get(kSettingsKey, u"FontSize")->bytes[0], 14);
    EXPECT_NE(registry.Get(kSettingsKey, u"FontAsciiBase"), nullptr);
}

}  // namespace
}  // namespace tav::test
