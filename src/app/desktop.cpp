/*
 * Adds desktop-only reading features on top of gApp: zoom in steps of about a tenth of the reading
 * font, night reading that follows the desktop's dark preference until the reader picks a side,
 * the window title and status line text, and a window placement kept on a screen area. Zoom lives
 * in gApp.font.height beside the height chosen in the font dialog, and each change goes through
 * ApplyMainViewFont. Stored settings are range-checked on load and fall back to defaults;
 * gApp.night holds -1 (follow the desktop), 0 or 1.
 */
#include "app/desktop.h"

#include <algorithm>
#include <cstdio>

#include "app/main_view.h"
#include "app/menu_checks.h"
#include "calendar/calendar.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/text_writer.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/text_view.h"

namespace tav {
namespace {

constexpr char16_t kProgramName[] = u"Tavrelon";
constexpr char16_t kZoomValue[] = u"ZoomedFontSize";

// Index 0 is empty so that Hebrew months 1 to 13 index directly; ReadingStatusText checks that
// range before use.
const char* const kHebrewMonths[14] = {
    "",       "Nisan",   "Iyyar",  "Sivan", "Tammuz", "Av",   "Elul",
    "Tishri", "Heshvan", "Kislev", "Tevet", "Shevat", "Adar", "Adar II",
};

// The reading size `height` (0 or less: none) laid out in the MainView.
void ZoomTo(WindowHandle window, int32_t height) {
    if (height <= 0 || height == gApp.font.height)
        return;
    gApp.font.height = height;
    ApplyMainViewFont(window);
}

void ZoomStepFrom(WindowHandle window, bool larger) {
    if (gApp.mainView == nullptr)
        return;
    // The step starts from the cell height laid out, not from the height asked for.
    int32_t height = ZoomStep(ReadingCellHeight(gApp.mainView), larger);
    // A font's cell can fall short of the height asked for (the largest size
    // that fits): asking for that height again would never grow the text.
    if (height == gApp.font.height)
        height = ZoomStep(height, larger);
    ZoomTo(window, height);
}

bool DesktopIsDark() {
    return gPlatform.window != nullptr && gPlatform.window->DesktopPrefersDark();
}

void ShowNight(WindowHandle window) {
    const bool on = NightReading(DesktopIsDark());
    if (gPlatform.window != nullptr)
        gPlatform.window->SetNight(window, on);
    SetCheckMark(window, kCmdNight, on);
}

}  // namespace

// Up adds a tenth of the height and down takes an eleventh, each at least 1, so the steps roughly
// undo each other: 30 goes up by 3 to 33, and 33 goes down by 3 back to 30; at 12 both steps are
// 1; the result is clamped to kSmallestZoom..kLargestZoom.
int32_t ZoomStep(int32_t cellHeight, bool larger) {
    int32_t next = cellHeight;
    if (larger)
        next = cellHeight + (cellHeight / 10 > 1 ? cellHeight / 10 : 1);
    else
        next = cellHeight - (cellHeight / 11 > 1 ? cellHeight / 11 : 1);
    if (next < kSmallestZoom)
        next = kSmallestZoom;
    if (next > kLargestZoom)
        next = kLargestZoom;
    return next;
}

bool NightReading(bool desktopIsDark) {
    // A night of -1 follows the desktop; 0 and 1 are the reader's own choice.
    return gApp.night < 0 ? desktopIsDark : gApp.night != 0;
}

void ZoomIn(WindowHandle window) {
    ZoomStepFrom(window, true);
}

void ZoomOut(WindowHandle window) {
    ZoomStepFrom(window, false);
}

void ZoomReset(WindowHandle window) {
    // Back to the size chosen in the font dialog (0: the desktop's default).
    if (gApp.mainView == nullptr || gApp.font.height == gApp.chosenFontHeight)
        return;
    gApp.font.height = gApp.chosenFontHeight;
    ApplyMainViewFont(window);
}

void ToggleNightReading(WindowHandle window) {
    // Stores the opposite of what is shown now, as 0 or 1, so from then on night reading no longer
    // follows the desktop.
    gApp.night = NightReading(DesktopIsDark()) ? 0 : 1;
    ShowNight(window);
    RepaintMainView(window);
}

void ShowDesktopState(WindowHandle window) {
    ShowNight(window);
}

size_t LessonName(char16_t* out, size_t capacity) {
    TextWriter w{out, capacity};
    // A terminator is written first and the length reset, so out reads as empty on the early
    // returns below.
    w.Put(0);
    w.length = 0;
    const TextView* view = gApp.mainView;
    if (view == nullptr || view->document == nullptr)
        return 0;
    HeaderField title{}, subtitle{};
    ReadDocumentHeader(view->document, &title, &subtitle);
    // The subtitle names the lesson when it has text; otherwise the title does.
    const HeaderField& name = subtitle.textLength != 0 ? subtitle : title;
    if (name.textLength == 0)
        return 0;
    // A Hebrew name is stored in display order: its reversal reads.
    Owned<char16_t> text(ToDisplayText(name.text, nullptr, name.textLength,
                                       ModeFor(name.attribute, kBaseUnicode, true)));
    if (text != nullptr)
        w.Wide(text.get(), name.textLength);
    return w.length;
}

size_t MainWindowTitle(char16_t* out, size_t capacity) {
    // A second writer picks up after the name, giving "Name – Tavrelon", or the program name alone
    // when there is no name.
    size_t length = LessonName(out, capacity);
    TextWriter w{out, capacity};
    w.length = length;
    if (length != 0)
        w.Wide(u" \u2013 ", 3);
    w.Wide(kProgramName, sizeof kProgramName / 2);
    return w.length;
}

size_t ReadingStatusText(char16_t* out, size_t capacity) {
    TextWriter w{out, capacity};
    w.Put(0);
    w.length = 0;
    char line[64];
    // The lesson part appears only while a lesson with a valid number is shown, then a dot
    // separates it from today's Hebrew date.
    if (gApp.mainView != nullptr && gApp.mainView->document != nullptr &&
        IsLessonNumber(gApp.lesson)) {
        std::snprintf(line, sizeof line, "Lesson %d of %d", gApp.lesson, kLastLesson);
        w.Ascii(line);
        w.Wide(u" \u00B7 ", 3);
    }
    DateRecord today{};
    TodayGregorian(&today);
    // Today's Gregorian date becomes a Hebrew one through the absolute day count.
    const DateRecord h =
        HebrewFromAbsolute(AbsoluteFromGregorian(today.month, today.day, today.year));
    const char* month = h.month >= 1 && h.month <= 13 ? kHebrewMonths[h.month] : "";
    std::snprintf(line, sizeof line, "today %d %s %d", h.day, month, h.year);
    w.Ascii(line);
    return w.length;
}

namespace {

// One axis of KeepFrameOnScreen: the client's start and length along it.
void KeepOnAxis(int32_t* start, int32_t* length, int32_t areaStart, int32_t areaLength,
                int32_t before, int32_t after, int32_t minimum) {
    // The length is cut to the room between the margins but never below the minimum, and the start
    // is clamped so the span fits: with area 0..1000, margins 8 and 8, length 1200 and minimum
    // 200, room is 984, length 984 and start 8; when the minimum exceeds the room, highest falls
    // back to lowest and the span runs past the far edge.
    const int32_t room = areaLength - before - after;
    *length = std::max(minimum, std::min(*length, room));
    const int32_t lowest = areaStart + before;
    const int32_t highest = std::max(lowest, areaStart + areaLength - after - *length);
    *start = std::clamp(*start, lowest, highest);
}

}  // namespace

WindowPlacement KeepFrameOnScreen(const WindowPlacement& wanted, const ScreenArea& area,
                                  const FrameMargins& frame, int32_t minWidth, int32_t minHeight) {
    WindowPlacement placed = wanted;
    KeepOnAxis(&placed.x, &placed.width, area.x, area.width, frame.left, frame.right, minWidth);
    KeepOnAxis(&placed.y, &placed.height, area.y, area.height, frame.top, frame.bottom, minHeight);
    return placed;
}

bool LoadWindowPlacement(WindowPlacement* out) {
    Owned<char16_t> text(ReadSettingString(u"WindowPlacement"));
    if (text == nullptr)
        return false;
    // Non-ASCII characters become '?', which sscanf then refuses; at most 63 characters are taken.
    char ascii[64] = {};
    for (size_t i = 0; i + 1 < sizeof ascii && text.get()[i] != 0; ++i) {
        const char16_t c = text.get()[i];
        ascii[i] = c < 128 ? static_cast<char>(c) : '?';
    }
    WindowPlacement p{};
    char rest = 0;
    // Exactly five numbers must match: the trailing %c catches leftover text, so "10 20 800 600 0"
    // gives 5, and "10 20 800 600 0x" gives 6 and is refused.
    if (std::sscanf(ascii, "%d %d %d %d %d %c", &p.x, &p.y, &p.width, &p.height, &p.state, &rest) !=
        5)
        return false;
    if (p.width <= 0 || p.height <= 0 || p.state < kPlacementNormal ||
        p.state > kPlacementFullScreen)
        return false;
    *out = p;
    return true;
}

void StoreWindowPlacement(const WindowPlacement& placement) {
    char ascii[64];
    // Writes the same five-field format LoadWindowPlacement reads back.
    std::snprintf(ascii, sizeof ascii, "%d %d %d %d %d", placement.x, placement.y, placement.width,
                  placement.height, placement.state);
    char16_t text[64] = {};
    for (size_t i = 0; i + 1 < sizeof text / 2 && ascii[i] != 0; ++i)
        text[i] = static_cast<char16_t>(ascii[i]);
    WriteSettingString(u"WindowPlacement", text);
}

void LoadLineLength() {
    const int32_t length = ReadSetting(u"LineLength", kDefaultLineLength);
    // 0 is kept as a value of its own; anything else outside the allowed range becomes the
    // default.
    gApp.lineLength = length == 0 || (length >= kShortestLineLength && length <= kLongestLineLength)
                          ? length
                          : kDefaultLineLength;
}

void LoadZoomSetting() {
    // A missing, zero or out-of-range value means no zoom, so gApp.chosenFontHeight must already
    // be set when this runs.
    const int32_t zoomed = ReadSetting(kZoomValue, 0);
    gApp.font.height =
        zoomed >= kSmallestZoom && zoomed <= kLargestZoom ? zoomed : gApp.chosenFontHeight;
}

bool SaveZoomSetting() {
    const bool zoomed = gApp.font.height != gApp.chosenFontHeight && gApp.font.height > 0;
    // No zoom is written as 0 only where a zoom was stored before, so a
    // reader who never zooms finds no such value.
    if (!zoomed && ReadSetting(kZoomValue, 0) == 0)
        return true;
    return WriteSettingDword(kZoomValue, zoomed ? static_cast<uint32_t>(gApp.font.height) : 0);
}

void LoadNightSetting() {
    const int32_t night = ReadSetting(u"Night", -1);
    gApp.night = night == 0 || night == 1 ? night : -1;
}

bool SaveNightSetting() {
    // With -1, following the desktop, nothing is written and the call reports success.
    if (gApp.night == 0 || gApp.night == 1)
        return WriteSettingDword(u"Night", static_cast<uint32_t>(gApp.night));
    return true;
}

}  // namespace tav
