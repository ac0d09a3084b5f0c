// An arbitrary settings file read by the reader as it starts (every value
// through the typed readers, numbers stored as text included, and the
// bookmarks) and written back as it ends: whatever the file holds, the
// reader must start on values it can use, and what it writes must read
// back to the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/session.h"
#include "fuzz_check.h"
#include "platform/file_registry.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "store/lesson_store.h"

namespace {

using tav::fuzz::Check;

// Starts as the reader does on `registry`; returns the values it read.
tav::AppState Start(tav::FileRegistry* registry) {
    tav::ResetAppState();
    tav::gPlatform.registry = registry;
    tav::LoadSettings();
    Check(tav::gApp.settingsLoaded);
    const tav::AppState& a = tav::gApp;
    Check(a.lesson == 0 || tav::IsLessonNumber(a.lesson));
    Check(a.font.asciiBase == 97 || a.font.asciiBase == 224 || a.font.asciiBase == 1488);
    Check(a.font.height >= -200 && a.font.height <= 200);
    Check(std::memchr(a.font.faceName, 0, sizeof a.font.faceName) != nullptr);
    Check(std::memchr(a.searchPattern, 0, sizeof a.searchPattern) != nullptr);
    for (uint32_t i = 0; i < a.bookmarks.count; ++i)
        Check(a.bookmarks.list[i] != 0);
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536)
        return 0;
    tav::FileRegistry registry;
    std::string reason;
    if (!registry.ReadBytes(std::string(reinterpret_cast<const char*>(data), size), &reason))
        return 0;
    tav::gPlatform = tav::Platform{};

    const tav::AppState first = Start(&registry);
    const uint16_t bookmarks = first.bookmarks.count;
    tav::SaveSettings();  // also releases the bookmarks

    // What was written reads back as the same values.
    tav::FileRegistry again;
    Check(again.ReadBytes(registry.Text(), &reason));
    const tav::AppState second = Start(&again);
    Check(second.lesson == first.lesson);
    Check(second.appFlags == first.appFlags);
    Check(second.font.height == first.font.height);
    Check(second.font.asciiBase == first.font.asciiBase);
    Check(std::memcmp(second.font.faceName, first.font.faceName, sizeof first.font.faceName) == 0 ||
          first.font.faceName[0] == 0);
    Check(std::strcmp(reinterpret_cast<const char*>(second.searchPattern),
                      reinterpret_cast<const char*>(first.searchPattern)) == 0);
    Check(second.bookmarks.count == bookmarks);
    tav::SaveSettings();
    tav::gPlatform = tav::Platform{};
    tav::ResetAppState();
    return 0;
}
