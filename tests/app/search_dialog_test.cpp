// The search dialog and its on-screen keyboard: which key a tap hits, what
// each key types and where the caret goes, and what OK and Cancel do with
// the pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/main_view.h"
#include "app/main_window.h"
#include "app/search_dialog.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "search/search_keyboard.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

class SearchDialogTest : public MainViewTest {
  protected:
    FakeDialogHost dialogs;

    void SetUp() override {
        MainViewTest::SetUp();
        gPlatform.dialogs = &dialogs;
        dialogs.surface = &surface;
        gApp.mainWindow = kMainWindow;
        std::memcpy(gApp.font.faceName, u"Reading Face", 26);
        gApp.font.height = 21;
        AddLesson(10, 40);
        gApp.lesson = 10;
        ASSERT_EQ(CreateMainView(kMainWindow), 0);
        resources.asked.clear();
    }

    // A pattern as stored (display order for Hebrew) with its script.
    void SetPattern(const std::string& bytes, PatternScript script = PatternScript::kHebrew) {
        std::memset(gApp.searchPattern, 0, sizeof(gApp.searchPattern));
        std::memcpy(gApp.searchPattern, bytes.data(), bytes.size());
        gApp.searchScript = script;
    }
    std::string Pattern() const { return reinterpret_cast<const char*>(gApp.searchPattern); }

    // Runs the dialog as the Search command does, with `script` as the user.
    intptr_t Run(std::function<void(WindowHandle)> script) {
        dialogs.script = std::move(script);
        EXPECT_EQ(MainWindowProc(kMainWindow, kWmCommand, kCmdSearch, 0), 0);
        EXPECT_FALSE(dialogs.runs.empty());
        return dialogs.runs.empty() ? 0 : dialogs.runs.back().result;
    }

    FakeDialogHost::Control& Edit(WindowHandle dialog) {
        return *dialogs.Find(dialog, kSearchEditId);
    }
    intptr_t Tap(WindowHandle dialog, int32_t x, int32_t y) {
        return dialogs.Send(
            dialog, kWmLButtonDown, 0,
            static_cast<intptr_t>(MakeWord(static_cast<uint32_t>(x), static_cast<uint32_t>(y))));
    }
    // Taps the middle of key `key` (base units 4 and 8: one pixel a unit
    // across, the picture at 7, 71).
    void TapKey(WindowHandle dialog, int32_t key) {
        if (key == kSpaceKey) {
            EXPECT_EQ(Tap(dialog, 7 + 60, 71 + 85), 0);
            return;
        }
        const int32_t row = (key - 1) / kKeysPerRow;
        const int32_t column = (row + 1) * kKeysPerRow - key;
        EXPECT_EQ(Tap(dialog, 7 + column * kKeyWidth + 8, 71 + row * kKeyHeight + 12), 0);
    }
    void Ok(WindowHandle dialog) { dialogs.Send(dialog, kWmCommand, kIdOk); }
};

TEST(SearchKeyboard, EachKeyTypesItsLetter) {
    struct {
        int32_t key;
        char16_t character;
    } const cases[] = {
        {1, u'\u05D0'},  {9, u'\u05D8'},  {10, u'\u05D9'}, {11, u'\u05DB'}, {12, u'\u05DA'},
        {13, u'\u05DC'}, {14, u'\u05DE'}, {15, u'\u05DD'}, {16, u'\u05E0'}, {17, u'\u05DF'},
        {20, u'\u05E4'}, {21, u'\u05E3'}, {22, u'\u05E6'}, {23, u'\u05E5'}, {27, u'\u05EA'},
        {0, u' '},       {28, 0},         {-1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyCharacter(c.key, 1488), c.character);
    }
    EXPECT_EQ(KeyCharacter(27, 224), u'\u00FA');
    EXPECT_EQ(KeyCharacter(11, 97), u'l');
}

TEST(SearchKeyboard, KeysAreNumberedFromTheRight) {
    struct {
        int32_t x, y, key;
    } const cases[] = {
        {0, 0, 9},     {16, 24, 9},  {17, 0, 8},    {152, 0, 1},   {153, 0, -1},  // the border
        {152, 25, 10}, {0, 25, 18},  {0, 50, 27},   {152, 74, 19}, {34, 75, 0},
        {118, 94, 0},  {33, 80, -1}, {119, 80, -1},  // beside the space bar
        {0, 95, -1},   {-1, 0, -1},  {0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(KeyAt(c.x, c.y), c.key);
    }
}

// A key's rectangle is exactly where a tap finds it: every pixel of the
// picture agrees, and no key is missing or takes another's pixels.
TEST(SearchKeyboard, EachKeysRectangleIsWhereATapFindsIt) {
    SurfaceRect rects[kLetterKeys + 1];
    for (int32_t key = 0; key <= kLetterKeys; ++key) {
        rects[key] = KeyRect(key);
        ASSERT_LT(rects[key].left, rects[key].right) << key;
        ASSERT_LT(rects[key].top, rects[key].bottom) << key;
    }
    for (const int32_t none : {-1, kLetterKeys + 1}) {
        const SurfaceRect r = KeyRect(none);
        EXPECT_TRUE(r.left == r.right || r.top == r.bottom) << none;
    }
    for (int32_t y = 0; y < kKeyboardHeight; ++y) {
        for (int32_t x = 0; x < kKeyboardWidth; ++x) {
            int32_t inside = -1;
            for (int32_t key = 0; key <= kLetterKeys; ++key) {
                const SurfaceRect& r = rects[key];
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    ASSERT_EQ(inside, -1) << "keys " << inside << " and " << key << " overlap";
                    inside = key;
                }
            }
            ASSERT_EQ(KeyAt(x, y), inside) << x << "," << y;
        }
    }
}

TEST_F(SearchDialogTest, TapsFindTheirKeysThroughTheBaseUnits) {
    struct {
        int32_t x, y;
        intptr_t result;
        std::u16string text;
    } const cases[] = {
        {7, 71, 0, u"\u05D8"},    // the keyboard's top-left pixel: key 9
        {159, 71, 0, u"\u05D0"},  // key 1
        {160, 71, 1, u""},        // the right border column
        {7, 166, 1, u""},         // below the picture
        {47, 151, 0, u" "},       // the space bar
        {27, 151, 1, u""},        // the bottom band beside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Run([&](WindowHandle dialog) { EXPECT_EQ(Tap(dialog, c.x, c.y), c.result); });
        EXPECT_EQ(dialogs.runs.back().controls[1].text, c.text);
    }
    // Other base units move the picture: 6 and 12 put it at 10, 106.
    dialogs.baseUnits = 6 | (12 << 16);
    Run([&](WindowHandle dialog) {
        EXPECT_EQ(Tap(dialog, 9, 106), 1);
        EXPECT_EQ(Tap(dialog, 10, 106), 0);
        EXPECT_EQ(Edit(dialog).text, u"\u05D8");
    });
}

// The arrow keys on the keyboard picture go where the eye expects on the
// picture as drawn, whatever the keys' numbers.
TEST(SearchKeyboard, ArrowsMoveOverTheKeysAsDrawn) {
    struct {
        int32_t key, across, down, to;
    } const cases[] = {
        {1, -1, 0, 2},  {2, 1, 0, 1},   {1, 1, 0, 1},     // the top row's right end
        {9, -1, 0, 9},  {9, 0, -1, 9},  {1, 0, 1, 10},    // edges stay
        {10, 0, -1, 1}, {18, 0, 1, 27}, {23, 0, 1, 0},    // down to the space bar
        {19, 0, 1, 0},  {0, 0, -1, 23}, {0, -1, 0, 0},    // up to the middle key
        {0, 1, 0, 0},   {0, 0, 1, 0},   {14, -1, -1, 6},  // a step both ways
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " by " + std::to_string(c.across) + "," +
                     std::to_string(c.down));
        EXPECT_EQ(KeyBeside(c.key, c.across, c.down), c.to);
    }
}

TEST_F(SearchDialogTest, TheKeyboardPictureByArrowsAndSpace) {
    SetPattern("");
    Run([&](WindowHandle dialog) {
        const auto mark = [&] { return dialogs.Find(dialog, kKeyboardId)->mark; };
        const auto key = [&](uint32_t message, uintptr_t which) {
            return dialogs.Send(dialog, message, which, kKeyboardId);
        };
        EXPECT_EQ(mark().right, KeyRect(1).right) << "the mark starts on the first letter";
        EXPECT_EQ(key(kWmKeyDown, kVkLeft), 0);
        EXPECT_EQ(mark().left, KeyRect(2).left);
        EXPECT_EQ(key(kWmChar, u' '), 0);
        EXPECT_EQ(Edit(dialog).text, u"\u05D1");
        for (int i = 0; i < 3; ++i)
            key(kWmKeyDown, kVkDown);
        EXPECT_EQ(key(kWmChar, u' '), 0);
        EXPECT_EQ(Edit(dialog).text, u"\u05D1 ");
        // Keys that are not the picture's go on to the dialog.
        EXPECT_EQ(key(kWmKeyDown, kVkReturn), 1);
        EXPECT_EQ(key(kWmChar, u'a'), 1);
        EXPECT_EQ(dialogs.Send(dialog, kWmChar, u' ', 0), 1) << "not from the picture";
        EXPECT_EQ(Edit(dialog).text, u"\u05D1 ");
        Ok(dialog);
    });
}

// The box holds the pattern in reading order: keys type where the caret is,
// as a keyboard does, and OK turns the Hebrew into stored display order.
TEST_F(SearchDialogTest, KeysTypeInReadingOrder) {
    SetPattern("");
    Run([&](WindowHandle dialog) {
        for (int32_t key : {1, 2, 3})
            TapKey(dialog, key);
        EXPECT_EQ(Edit(dialog).text, u"\u05D0\u05D1\u05D2");
        EXPECT_EQ(Edit(dialog).selStart, 3);
        Ok(dialog);
    });
    EXPECT_EQ(Pattern(), "cba");
    EXPECT_EQ(gApp.searchScript, PatternScript::kHebrew);
}

TEST_F(SearchDialogTest, AKeyReplacesTheSelection) {
    SetPattern("abcd");  // stored display order: read as U+05D3..U+05D0
    Run([&](WindowHandle dialog) {
        EXPECT_EQ(Edit(dialog).text, u"\u05D3\u05D2\u05D1\u05D0");
        // The old pattern comes selected: the first key replaces it.
        EXPECT_EQ(Edit(dialog).selStart, 0);
        EXPECT_EQ(Edit(dialog).selEnd, 4);
        dialogs.EditSetSelection(dialog, kSearchEditId, 1, 3);
        TapKey(dialog, kSpaceKey);
        EXPECT_EQ(Edit(dialog).text, u"\u05D3 \u05D0");
        EXPECT_EQ(Edit(dialog).selStart, 2);
        EXPECT_EQ(Edit(dialog).selEnd, 2);
    });
    EXPECT_EQ(Pattern(), "abcd") << "cancelled: the pattern stays";
}

// Whatever built it, the keyboard, typing or a paste, the box's text makes
// the same pattern; Latin letters are kept apart and in lower case.
TEST_F(SearchDialogTest, TypedPastedAndTappedTextMakeOnePattern) {
    struct {
        const char* why;
        std::u16string text;
        std::string pattern;
        PatternScript script;
        std::u16string shown;  // in the box when the dialog opens again
    } const cases[] = {
        {"Hebrew in reading order", u"\u05D0\u05DC\u05D4\u05D9\u05DD", "njema",
         PatternScript::kHebrew, u"\u05D0\u05DC\u05D4\u05D9\u05DD"},
        {"Latin, capitals lowered", u"L10 R33", "l10 r33", PatternScript::kLatin, u"l10 r33"},
        {"no letters", u"1?3", "1?3", PatternScript::kEveryRecord, u"1?3"},
        {"both scripts: found nowhere, shown as Hebrew", u"a\u05D0", "aa", PatternScript::kNowhere,
         u"\u05D0\u05D0"},
        {"points of a pasted word dropped", u"\u05D0\u05B8\u05D1", "ba", PatternScript::kHebrew,
         u"\u05D0\u05D1"},
        {"brackets of a Hebrew pattern mirrored", u"(\u05D0", "a)", PatternScript::kHebrew,
         u"(\u05D0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SetPattern("");
        Run([&](WindowHandle dialog) {
            dialogs.EditReplaceSelection(dialog, kSearchEditId, c.text.c_str());
            Ok(dialog);
            dialogs.EndDialog(dialog, kIdCancel);
        });
        EXPECT_EQ(Pattern(), c.pattern);
        EXPECT_EQ(gApp.searchScript, c.script);
        Run([&](WindowHandle dialog) { EXPECT_EQ(Edit(dialog).text, c.shown); });
        shell.boxes.clear();
    }
}

TEST_F(SearchDialogTest, TheBoxTakesAtMost33Characters) {
    SetPattern("");
    Run([&](WindowHandle dialog) {
        EXPECT_EQ(Edit(dialog).limit, 33);
        for (int i = 0; i < 40; ++i)
            TapKey(dialog, 1 + i % 27);
        EXPECT_EQ(Edit(dialog).text.size(), 33u);
        // Full: a key changes nothing, and the caret stays.
        dialogs.EditSetSelection(dialog, kSearchEditId, 20, 20);
        const std::u16string before = Edit(dialog).text;
        TapKey(dialog, 5);
        EXPECT_EQ(Edit(dialog).text, before);
        EXPECT_EQ(Edit(dialog).selStart, 20);
    });
}

TEST_F(SearchDialogTest, OkWithAnEmptyBoxEmptiesThePatternWithoutSearching) {
    SetPattern("abc");
    Run([&](WindowHandle dialog) {
        dialogs.SetControlText(dialog, kSearchEditId, u"");
        Ok(dialog);
    });
    EXPECT_EQ(dialogs.runs.back().result, kIdOk);
    EXPECT_EQ(Pattern(), "");
    EXPECT_TRUE(resources.asked.empty());
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(SearchDialogTest, OkFindsAndClosesOrStaysOpenWithTheTextSelected) {
    // "L10 r33" is in the lesson shown; the keyboard has no Latin keys, so
    // the text is typed as on a real keyboard.
    SetPattern("");
    WindowHandle asked = 0;
    Run([&](WindowHandle dialog) {
        asked = dialog;
        dialogs.EditReplaceSelection(dialog, kSearchEditId, u"nowhere");
        Ok(dialog);
        EXPECT_FALSE(dialogs.Get(dialog).ended) << "not found: the dialog stays";
        EXPECT_EQ(Edit(dialog).selStart, 0);
        EXPECT_EQ(Edit(dialog).selEnd, 7);
        dialogs.EditReplaceSelection(dialog, kSearchEditId, u"L10 r33");
        Ok(dialog);
    });
    EXPECT_EQ(dialogs.runs.back().result, kIdOk);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, u"Not Found!");
    EXPECT_EQ(shell.boxes[0].owner, asked) << "owned by the dialog";
    EXPECT_EQ(dialogs.runs.back().owner, kMainWindow);
    EXPECT_EQ(Pattern(), "l10 r33") << "Latin letters match in either case";
    EXPECT_EQ(gApp.searchScript, PatternScript::kLatin);
    const TextView* view = gApp.mainView;
    EXPECT_EQ(view->highlightEnd - view->highlightStart, 7);
}

// A results list on the screen follows the pattern the dialog sets: a new
// one lists its matches (none for a pattern found nowhere), the same one
// leaves the list alone, and a list the reader closed is not opened again.
TEST_F(SearchDialogTest, AResultsListOnTheScreenFollowsANewPattern) {
    const struct {
        const char* what;
        bool onScreen;
        const char* before;
        const char16_t* typed;
        std::vector<uint32_t> listed;
    } cases[] = {
        {"a new pattern", true, "", u"L10 r33", {1}},
        {"found nowhere", true, "l10 r33", u"nowhere", {0}},
        {"the same pattern", true, "l10 r33", u"L10 r33", {}},
        {"the list closed", false, "", u"L10 r33", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetPattern(c.before, PatternScript::kLatin);
        host.resultsShown.clear();
        host.resultsOnScreen = c.onScreen;
        Run([&](WindowHandle dialog) {
            dialogs.SetControlText(dialog, kSearchEditId, c.typed);
            Ok(dialog);
            if (!dialogs.Get(dialog).ended)
                dialogs.Send(dialog, kWmCommand, kIdCancel);
        });
        EXPECT_EQ(host.resultsShown, c.listed);
        if (!c.listed.empty()) {
            EXPECT_EQ(gApp.searchResults.count, c.listed.back());
        }
    }
}

// The Reverse option turns the lesson's Hebrew lines around, never the
// pattern: OK without a change keeps it as it was.
TEST_F(SearchDialogTest, TheReverseOptionLeavesThePatternAlone) {
    gApp.appFlags |= FlagReverse;
    SetPattern("ab");
    for (int run = 0; run < 2; ++run) {
        Run([&](WindowHandle dialog) {
            EXPECT_EQ(Edit(dialog).text, u"\u05D1\u05D0");
            Ok(dialog);
        });
        EXPECT_EQ(Pattern(), "ab");
    }
}

TEST_F(SearchDialogTest, TheEditBoxUsesTheReadersFaceAndHeightForTheDialogsLife) {
    SetPattern("a");
    SurfaceObject font = 0;
    Run([&](WindowHandle dialog) {
        font = Edit(dialog).font;
        ASSERT_NE(font, 0u);
        const LogicalFont logical = surface.FontOf(font);
        EXPECT_EQ(std::u16string(logical.faceName), u"Reading Face");
        EXPECT_EQ(logical.height, 21);
        EXPECT_EQ(logical.weight, 0);
    });
    EXPECT_EQ(Edit(FakeDialogHost::HandleOf(0)).font, 0u) << "taken back before it is deleted";
    EXPECT_EQ(dialogs.dcsOut, 0);
    EXPECT_TRUE(surface.misuse.empty());
    // Only the MainView's own fonts are left.
    bool deleted = false;
    for (const SurfaceCall& c : surface.CallsOf(SurfaceOp::Delete))
        deleted = deleted || c.object == font;
    EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace tav::test
