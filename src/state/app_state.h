// The program's one state record, AppState (gApp), and the machine-behaviour
// switches read at start (gSwitches).
//
// This layer stands just below the application: the record is made of the
// types of the layers under it (the view's FontSpec and TextView, the
// bookmark list, the outline's marker bitmaps, the search pattern, the
// settings' flag word and switches), and only the application layer and
// the Qt layer read or write it. The layers below are handed what they
// need as parameters and never see it.
//
// Start-up clears AppState to zeros; the application's parts each read and
// write their own fields.
#pragma once

#include <cstdint>

#include "bookmarks/bookmark_list.h"
#include "outline/outline_view.h"
#include "platform/constants.h"
#include "platform/surface.h"
#include "search/match_list.h"
#include "search/matcher.h"
#include "settings/app_flags.h"
#include "settings/settings.h"
#include "state/reading_places.h"
#include "view/display_font.h"

namespace tav {

struct TextView;

struct AppState {
    FontSpec font;  // as the MainView shows it: its height a zoom step or more from the chosen one
    uint16_t lastPosition;  // the MainView's top row, in rows
    uint32_t appFlags;
    uint16_t lesson;                            // 1..163; 0 before the first choice
    uint8_t searchPattern[kSearchPatternSize];  // 0-terminated; empty = no pattern
    PatternScript searchScript;                 // the records the pattern may match
    // Every match of the pattern when the results list was last filled;
    // its block is released by ResetAppState (and reused by the next fill).
    MatchList searchResults;

    // Set once LoadSettings has restored everything above: until then the
    // fields hold zeros and defaults, and SaveSettings must not write them
    // over the stored values.
    bool settingsLoaded;
    // Set once SaveSettings has written them: a later call (a window
    // destroyed after AllocOrAbort gave up) writes nothing again.
    bool settingsSaved;
    // Set when SaveSettings has asked the message loop to end: from then on
    // the program only finishes.
    bool quitRequested;

    // The main window and what it holds (set while the window exists).
    TextView* mainView;         // owned by the main window: created with it, destroyed on exit
    int32_t menuBarMode;        // 1: the bar sits below the view; 0: above it
    int32_t surroundingGutter;  // margin in pixels around the view
    // The desktop keeps the text off the window's edges: a margin of half a
    // line of the reading font inside the gutter (the handheld had none).
    // pageMargin is the margin the MainView stands in now, in pixels.
    bool pageMargins;
    int32_t pageMargin;
    // The longest line, in average characters of the reading font: a wide
    // window keeps its text in a centred column of that measure. 0: the
    // text runs the window's whole width ("LineLength").
    int32_t lineLength;
    WindowHandle menuBarWindow;
    WindowHandle mainWindow;
    int32_t todayRequested;  // 1 when the command line asked for today's lesson

    // Night reading, light on dark: 1 on, 0 off, -1 as the desktop's colour
    // scheme is (nothing chosen yet).
    int32_t night;

    // The size chosen in the font dialog, stored as "FontSize" (0: the
    // desktop's default); zoom changes only font.height, and Normal Text
    // Size returns to this.
    int32_t chosenFontHeight;

    // Where the reader was in the lessons read lately (stored), the lessons
    // visited in this run for Back and Forward, and whether every start
    // opens today's lesson (stored; off: a lesson chosen by hand stays).
    ReadingPlaces places;
    VisitHistory visits;
    bool todayAtStart;

    // Loaded by LoadSettings, deleted by SaveSettings; 0 when not loaded.
    SurfaceObject markerBitmaps[kMarkerCount];
    BookmarkList bookmarks;  // owned
    // Set by answering Cancel to "Remove Bookmark?": later removals in this
    // run are not asked. Never stored.
    bool skipRemovePrompt;
};

extern AppState gApp;

// Whether the Reverse option is on.
inline bool ReverseOption() {
    return (gApp.appFlags & FlagReverse) != 0;
}

// The switches as read at start (ReadSwitches).
extern Switches gSwitches;

// Clears gApp to zeros, as start-up does, releasing the bookmark list it
// holds.
void ResetAppState();

// Clears gApp and gSwitches: a process that has not started yet.
void ResetProgramState();

}  // namespace tav
