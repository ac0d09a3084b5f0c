/*
 * Runs the window-free start-up steps and answers a later launch, all through the shared gApp.
 * BeginStartup clears it and fills it from the switches and the command line, and LoadSession
 * restores the settings and picks the lesson. The font question and the problem messages check
 * gApp.quitRequested, so nothing is asked once the reader is ending.
 */
#include "app/startup.h"

#include <cctype>
#include <cstddef>

#include "app/font_dialog.h"
#include "app/open_lesson.h"
#include "app/session.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace tav {

bool IsTodayCommandLine(const char16_t* commandLine) {
    if (commandLine == nullptr) {
        return false;
    }
    const char16_t kToday[] = u"/today";
    size_t i = 0;
    // The loop walks the pattern, not the argument: a shorter command line fails at its 0, which
    // equals no pattern unit, so nothing past it is read. Only A to Z are lowered, so "/TODAY"
    // matches, while "/today x" fails at the final check on the space.
    for (; kToday[i] != 0; ++i) {
        char16_t c = commandLine[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != kToday[i]) {
            return false;
        }
    }
    return commandLine[i] == 0;
}

void BeginStartup(const char16_t* commandLine) {
    // Cleared first, so the values set from the switches and the command line below are not wiped.
    ResetAppState();
    ReadSwitches(&gSwitches);
    gApp.menuBarMode = gSwitches.menuBarOnBottom;
    gApp.surroundingGutter = gSwitches.surroundingGutter;
    gApp.todayRequested = IsTodayCommandLine(commandLine) ? 1 : 0;
}

void LoadSession() {
    LoadSettings();
    // A reader who reads day by day may have asked for today's lesson at
    // every start, as the command line's "/today" asks once.
    SelectLessonForDate(0, gApp.todayRequested != 0 || gApp.todayAtStart ? 1 : 0);
}

void AskForFontAtFirstStart(WindowHandle mainWindow) {
    if (gApp.quitRequested || gApp.font.faceName[0] != 0)
        return;
    ChooseMainViewFont(mainWindow, FontLayout::kAlways);
}

void TellStartupProblems(WindowHandle mainWindow, const std::string& settingsProblem,
                         const std::string& refusedAlmanac) {
    if (gApp.quitRequested)
        return;
    if (!settingsProblem.empty()) {
        std::string text = settingsProblem + ".";
        // Only the first byte is upper-cased, cast through unsigned char as std::toupper requires:
        // "cannot open x" is shown as "Cannot open x.".
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        ShowMessageBox(mainWindow, Utf8ToUtf16(text).c_str(), u"Tavrelon",
                       kMbOk | kMbIconExclamation);
    }
    if (!refusedAlmanac.empty()) {
        const std::string text =
            "The almanac " + refusedAlmanac + ". The built-in almanac is shown instead.";
        ShowMessageBox(mainWindow, Utf8ToUtf16(text).c_str(), u"Tavrelon",
                       kMbOk | kMbIconExclamation);
    }
}

SecondLaunch AnswerSecondLaunch(bool ending, WindowHandle mainWindow, WindowHandle activeWindow) {
    // Ending is tested first, so nothing is taken over even with the main window in front; an
    // activeWindow of 0 means another program has the focus.
    if (ending)
        return SecondLaunch::kEnding;
    if (activeWindow == mainWindow)
        return SecondLaunch::kToday;
    return activeWindow != 0 ? SecondLaunch::kLeave : SecondLaunch::kRaise;
}

}  // namespace tav
