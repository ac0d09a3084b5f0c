// A WindowHost whose client area and surface the test chooses, recording
// what the window procedures ask of their window.
#pragma once

#include <map>
#include <vector>

#include "app/main_window.h"
#include "platform/messages.h"
#include "platform/window_host.h"

namespace tav::test {

struct ScrollInfo {
    int32_t minimum, maximum, position, page;
};

class FakeWindowHost final : public WindowHost {
  public:
    Surface* surface = nullptr;  // what GetDC hands out
    SurfaceRect client = {0, 0, 240, 294};
    std::map<uint16_t, bool> checks;  // menu check marks by command
    std::vector<ScrollInfo> scrolls;  // every SetScrollInfo, in order
    std::vector<uint32_t> defaultHandled;
    int32_t dcsOut = 0;  // surfaces handed out and not yet released
    int32_t destroyed = 0;
    std::vector<int32_t> quits;
    bool night = false;                  // as SetNight left it
    bool desktopDark = false;            // what DesktopPrefersDark answers
    std::vector<uint32_t> resultsShown;  // the counts ShowSearchResults was given
    bool resultsOnScreen = false;        // shown and not closed since

    Surface* GetDC(WindowHandle) override {
        if (surface != nullptr) {
            ++dcsOut;
        }
        return surface;
    }
    void ReleaseDC(WindowHandle, Surface* s) override {
        if (s != nullptr) {
            --dcsOut;
        }
    }
    void GetClientRect(WindowHandle, SurfaceRect* out) override { *out = client; }
    void SetMenuCheck(WindowHandle, uint16_t id, bool checked) override { checks[id] = checked; }
    bool GetMenuCheck(WindowHandle, uint16_t id) override { return checks[id]; }
    void SetScrollInfo(WindowHandle, int32_t minimum, int32_t maximum, int32_t position,
                       int32_t page, bool) override {
        scrolls.push_back(ScrollInfo{minimum, maximum, position, page});
    }
    // As on the desktop, the window procedure hears of its end before the
    // window is gone.
    void DestroyWindow(WindowHandle window) override {
        ++destroyed;
        MainWindowProc(window, kWmDestroy, 0, 0);
    }
    void PostQuitMessage(int32_t exitCode) override { quits.push_back(exitCode); }
    void SetNight(WindowHandle, bool on) override { night = on; }
    bool DesktopPrefersDark() override { return desktopDark; }
    void ShowSearchResults(WindowHandle, uint32_t count) override {
        resultsShown.push_back(count);
        resultsOnScreen = true;
    }
    bool SearchResultsShown(WindowHandle) override { return resultsOnScreen; }
    intptr_t DefWindowProc(WindowHandle, uint32_t message, uintptr_t, intptr_t) override {
        defaultHandled.push_back(message);
        return 0;
    }
};

}  // namespace tav::test
