/*
 * Static tables of the Go menu's items and the tool buttons, each pairing a command ID with its
 * label. The counts come from the arrays' sizes, so adding or removing an entry needs no other
 * change here. Entries of {0, nullptr} carry neither a command nor text.
 */
#include "app/menu.h"

#include "platform/messages.h"

namespace tav {

const MenuItem kGoMenu[] = {
    {kCmdAbout, u"&About"},
    {kCmdCheckForUpdates, u"Check For &Updates"},
    {0, nullptr},
    {kCmdFont, u"F&ont\u0008Ctrl+F"},
    {kCmdZoomIn, u"&Larger Text\u0008Ctrl++"},
    {kCmdZoomOut, u"S&maller Text\u0008Ctrl+-"},
    {kCmdZoomReset, u"Normal Text &Size\u0008Ctrl+0"},
    {kCmdReverse, u"Re&verse"},
    {kCmdNight, u"Nig&ht Reading\u0008Ctrl+N"},
    {0, nullptr},
    {kCmdToday, u"&Today\u0008Ctrl+Home"},
    {0, nullptr},
    {kCmdIndex, u"&Index\u0008Ctrl+D"},
    {kCmdBookmark, u"&Bookmark"},
    {kCmdPrevious, u"&Previous Article"},
    {kCmdNext, u"&Next Article"},
    {0, nullptr},
    {kCmdSearch, u"&Search\u0008Alt+F3"},
    {kCmdSearchAgain, u"Search A&gain\u0008F3"},
    {0, nullptr},
    {kCmdCopy, u"&Copy\u0008Ctrl+C"},
    {kCmdAppend, u"&Append to ClipBoard\u0008Ctrl+E"},
    {0, nullptr},
    {kCmdExit, u"E&xit\u0008Ctrl+Q"},
};
const int kGoMenuCount = sizeof(kGoMenu) / sizeof(kGoMenu[0]);

const char16_t kGoMenuText[] = u"Go";

// The first field runs from 0 to 6 in table order. Previous, Today and Next reuse the menu's
// commands under day labels.
const ToolButton kToolButtons[] = {
    {0, kCmdPrevious, u"Previous Day"},
    {1, kCmdToday, u"Today"},
    {2, kCmdNext, u"Next Day"},
    {3, kCmdFont, u"Choose Font"},
    {4, kCmdSearch, u"Search"},
    {5, kCmdSearchAgain, u"Search Again"},
    {6, kCmdChooseArticle, u"Choose Article"},
};
const int kToolButtonCount = sizeof(kToolButtons) / sizeof(kToolButtons[0]);

}  // namespace tav
