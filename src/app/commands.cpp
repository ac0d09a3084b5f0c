/*
 * Maps each reader command ID to its handler, its "Go" menu item and its tool button through the
 * constant table kCommands. Most handlers are one-line wrappers that pass the window, or a fixed
 * argument, to functions kept elsewhere. FindCommand and ToolButtonAt scan the table in order.
 * IsCommandAvailable asks a row's optional enabled function, and HandleCommand runs the row only
 * after that check passes. Two compile-time checks refuse a table with a repeated ID, a row
 * without a handler, or tool images that are shared or skipped.
 */
#include "app/commands.h"

#include "app/about_box.h"
#include "app/choose_section.h"
#include "app/desktop.h"
#include "app/font_dialog.h"
#include "app/lesson_history.h"
#include "app/main_window.h"
#include "app/menu_checks.h"
#include "app/open_lesson.h"
#include "app/search_command.h"
#include "app/search_dialog.h"
#include "app/search_results.h"
#include "app/selection.h"
#include "app/session.h"
#include "app/update_check.h"
#include "bookmarks/bookmark_list.h"
#include "clipboard/copy_lesson.h"
#include "state/app_state.h"
#include "view/paint.h"

namespace tav {
namespace {

void About(WindowHandle window) {
    ShowAboutBox(window);
}

void ChooseFont(WindowHandle window) {
    ChooseMainViewFont(window, FontLayout::kIfChosen);
}

void Reverse(WindowHandle window) {
    ToggleReverse(window);
    // Repainted at once; the scroll bar is not touched.
    PaintView(gApp.mainView, Background::kErase);
}

void Today(WindowHandle window) {
    OpenLesson(window, 0);
}

void ChooseSection(WindowHandle window) {
    // RunChooseSection gives 0 on cancel and the current lesson on a plain OK, so both leave the
    // page alone; only a different lesson, tapped or selected, is opened.
    const uint16_t chosen = RunChooseSection(window, gApp.lesson, gApp.font);
    if (chosen != 0 && chosen != gApp.lesson)
        OpenLesson(window, chosen);
}

void Bookmark(WindowHandle window) {
    // IsBookmarked is read before the toggle, so ToggleBookmark is told the state the lesson had;
    // skipRemovePrompt is passed by address, so the call may change it.
    ToggleBookmark(window, IsBookmarked(gApp.bookmarks, gApp.lesson), &gApp.bookmarks, gApp.lesson,
                   &gApp.skipRemovePrompt);
    // Runs after the toggle so the menu's check mark shows the bookmark list as it now is.
    ShowBookmarkCheck(window);
}

void Previous(WindowHandle window) {
    StepLesson(window, -1);
}

void Next(WindowHandle window) {
    StepLesson(window, +1);
}

void Back(WindowHandle window) {
    GoBack(window);
}

void Forward(WindowHandle window) {
    GoForward(window);
}

void Search(WindowHandle window) {
    RunSearchDialog(window);
}

void FindAgain(WindowHandle window) {
    SearchAgain(window);
}

void FindBack(WindowHandle window) {
    SearchBack(window);
}

// A copy without memory for its text would be a copy with a lesson missing:
// the program gives up in order instead.
// The selection with its reference, or the whole lesson when nothing is
// selected.
void CopyOrAppend(ClipboardAction action) {
    const TextView* view = gApp.mainView;
    // Without a main view no lesson is shown and nothing is copied.
    if (view == nullptr)
        return;
    const CopySource source{view->document,  CurrentSelection(), gApp.font.asciiBase,
                            ReverseOption(), gApp.font.faceName, gApp.mainWindow};
    // Only kNoMemory ends the program; any other result returns quietly.
    if (CopyToClipboard(source, action) == kNoMemory)
        AbortForLackOfMemory();
}

// The window argument goes unused: the copy source already carries gApp.mainWindow.
void Copy(WindowHandle) {
    CopyOrAppend(ClipboardAction::kCopy);
}

void Append(WindowHandle) {
    CopyOrAppend(ClipboardAction::kAppend);
}

void SelectEverything(WindowHandle window) {
    SelectAll(window);
}

// Escape takes away whatever marks the page: the selection, the search
// highlight and its banner.
void ClearMarks(WindowHandle window) {
    ClearSelection(window);
    ClearSearchHighlight(window);
}

void ExtendUp(WindowHandle window) {
    ExtendSelectionByLines(window, -1);
}

void ExtendDown(WindowHandle window) {
    ExtendSelectionByLines(window, 1);
}

// In the order of the "Go" menu; the tool bar's order is its images'.
constexpr CommandRow kCommands[] = {
    {.id = kCmdAbout, .menuText = u"&About", .run = About},
    {.id = kCmdCheckForUpdates, .menuText = u"Check For &Updates", .run = CheckForUpdates},
    {.id = kCmdFont,
     .menuText = u"F&ont",
     .shortcut = u"Ctrl+F",
     .separatorAbove = true,
     .toolImage = 3,
     .tooltip = u"Choose Font",
     .run = ChooseFont},
    // Ctrl+= is Ctrl++ on keyboards where + needs Shift.
    {.id = kCmdZoomIn,
     .menuText = u"&Larger Text",
     .shortcut = u"Ctrl++",
     .otherShortcut = u"Ctrl+=",
     .run = ZoomIn},
    {.id = kCmdZoomOut, .menuText = u"S&maller Text", .shortcut = u"Ctrl+-", .run = ZoomOut},
    {.id = kCmdZoomReset,
     .menuText = u"Normal Text &Size",
     .shortcut = u"Ctrl+0",
     .run = ZoomReset},
    {.id = kCmdReverse, .menuText = u"Re&verse", .checkable = true, .run = Reverse},
    {.id = kCmdNight,
     .menuText = u"Nig&ht Reading",
     .shortcut = u"Ctrl+N",
     .checkable = true,
     .run = ToggleNightReading},
    {.id = kCmdToday,
     .menuText = u"&Today",
     .shortcut = u"Ctrl+Home",
     .separatorAbove = true,
     .toolImage = 1,
     .tooltip = u"Today",
     .run = Today},
    {.id = kCmdTodayAtStart,
     .menuText = u"Today's Lesson at Every Sta&rt",
     .checkable = true,
     .run = ToggleTodayAtStart},
    {.id = kCmdIndex,
     .menuText = u"&Index",
     .shortcut = u"Ctrl+D",
     .separatorAbove = true,
     .run = ChooseSection},
    {.id = kCmdChooseArticle, .toolImage = 6, .tooltip = u"Choose Article", .run = ChooseSection},
    {.id = kCmdBookmark, .menuText = u"&Bookmark", .checkable = true, .run = Bookmark},
    {.id = kCmdPrevious,
     .menuText = u"&Previous Article",
     .toolImage = 0,
     .tooltip = u"Previous Day",
     .run = Previous},
    {.id = kCmdNext,
     .menuText = u"&Next Article",
     .toolImage = 2,
     .tooltip = u"Next Day",
     .run = Next},
    {.id = kCmdBack,
     .menuText = u"Bac&k",
     .shortcut = u"Alt+Left",
     .run = Back,
     .enabled = CanGoBack},
    {.id = kCmdForward,
     .menuText = u"For&ward",
     .shortcut = u"Alt+Right",
     .run = Forward,
     .enabled = CanGoForward},
    {.id = kCmdSearch,
     .menuText = u"&Search",
     .shortcut = u"Alt+F3",
     .separatorAbove = true,
     .toolImage = 4,
     .tooltip = u"Search",
     .run = Search},
    {.id = kCmdSearchAgain,
     .menuText = u"Search A&gain",
     .shortcut = u"F3",
     .toolImage = 5,
     .tooltip = u"Search Again",
     .run = FindAgain},
    {.id = kCmdSearchBack, .menuText = u"S&earch Back", .shortcut = u"Shift+F3", .run = FindBack},
    {.id = kCmdSearchResults,
     .menuText = u"&Find All",
     .shortcut = u"Ctrl+Shift+F",
     .run = ShowSearchResults},
    {.id = kCmdCopy,
     .menuText = u"&Copy",
     .shortcut = u"Ctrl+C",
     .separatorAbove = true,
     .run = Copy},
    {.id = kCmdAppend, .menuText = u"&Append to ClipBoard", .shortcut = u"Ctrl+E", .run = Append},
    {.id = kCmdSelectAll, .shortcut = u"Ctrl+A", .run = SelectEverything},
    {.id = kCmdClearSelection, .shortcut = u"Esc", .run = ClearMarks},
    {.id = kCmdExtendUp, .shortcut = u"Shift+Up", .run = ExtendUp},
    {.id = kCmdExtendDown, .shortcut = u"Shift+Down", .run = ExtendDown},
    {.id = kCmdExit,
     .menuText = u"E&xit",
     .shortcut = u"Ctrl+Q",
     .separatorAbove = true,
     .run = CloseMainWindow},
};

// Each image of the strip is one button's.
constexpr bool ToolImagesAreOneEach() {
    // Counts the rows that have a button; in this table seven do (images 0 to 6), so places 0 to 6
    // must each have exactly one holder, and an image 8 among seven button rows would leave place
    // 7 with none and fail.
    int images = 0;
    for (const CommandRow& row : kCommands)
        images += row.toolImage >= 0 ? 1 : 0;
    for (int place = 0; place < images; ++place) {
        int holders = 0;
        for (const CommandRow& row : kCommands)
            holders += row.toolImage == place ? 1 : 0;
        // A count of 0 means a skipped image, 2 or more a shared one; either stops the build
        // through the static_assert below.
        if (holders != 1)
            return false;
    }
    return true;
}
static_assert(ToolImagesAreOneEach(), "two tool buttons share an image, or an image is skipped");

constexpr bool IdsAreOneEach() {
    // Each row meets itself in the inner loop, so holders is at least 1 and any more means a
    // repeated ID; the quadratic scan costs nothing at run time.
    for (const CommandRow& a : kCommands) {
        int holders = 0;
        for (const CommandRow& b : kCommands)
            holders += a.id == b.id ? 1 : 0;
        // A non-null run is what lets HandleCommand call it without a check.
        if (holders != 1 || a.run == nullptr)
            return false;
    }
    return true;
}
static_assert(IdsAreOneEach(), "a command ID has two rows, or a row has no handler");

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const CommandRow> Commands() {
    return kCommands;
}

const CommandRow* FindCommand(uint16_t id) {
    // IDs are unique by the check above, so the first match is the only one.
    for (const CommandRow& row : kCommands) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

const CommandRow* ToolButtonAt(int place) {
    for (const CommandRow& row : kCommands) {
        // The toolImage >= 0 test keeps a place of -1 from matching the rows without a button; a
        // place past the last image finds no row.
        if (row.toolImage >= 0 && row.toolImage == place)
            return &row;
    }
    return nullptr;
}

bool IsCommandAvailable(uint16_t id) {
    const CommandRow* row = FindCommand(id);
    // An unknown ID is unavailable; a row without an enabled function is always available.
    return row != nullptr && (row->enabled == nullptr || row->enabled());
}

bool HandleCommand(WindowHandle window, uint16_t id) {
    if (!IsCommandAvailable(id))
        return false;
    // FindCommand cannot be null here, as IsCommandAvailable just found the row, and run is
    // non-null by the compile-time check.
    FindCommand(id)->run(window);
    return true;
}

}  // namespace tav
