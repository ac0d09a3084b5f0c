#include "app/session.h"

#include <cstring>

#include "app/desktop.h"
#include "app/lesson_history.h"
#include "bookmarks/bookmark_list.h"
#include "platform/alloc.h"
#include "platform/constants.h"
#include "platform/platform.h"
#include "platform/text_writer.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/lesson_store.h"
#include "view/text_view.h"

namespace tav {

const char16_t kOutOfMemoryText[] = u"There is not enough memory, aborting";

namespace {

// The settings file is a text file that people edit and copy between
// machines: a value the program cannot use (a lesson it does not have, a
// letter base no font draws Hebrew at, a font size no screen shows) is read
// as its default, so the reader always opens readable. A usable value is
// never changed.
void KeepUsableValues() {
    if (gApp.lesson != 0 && !IsLessonNumber(gApp.lesson)) {
        // No such lesson: it cannot stand as a choice made by hand either.
        gApp.lesson = 0;
        gApp.lastPosition = 0;
        gApp.appFlags &= ~FlagManualLesson;
    }
    if (!IsLetterBase(gApp.font.asciiBase))
        gApp.font.asciiBase = kDefaultFontAsciiBase;
    if (!IsUsableFontHeight(gApp.font.height)) {
        // A size of 0 is never written at exit (it would keep the stored
        // one), so the repair is written here, with the program path.
        gApp.font.height = 0;
        WriteSettingDword(u"FontSize", 0);
    }
}

// The reader is ending: a box is the only way a reader started from the
// desktop learns that its lesson and place will not come back.
void TellSettingsNotSaved(const char16_t* problem) {
    char16_t text[512];
    TextWriter writer{text, sizeof text / sizeof text[0]};
    writer.Ascii("The settings could not be saved");
    if (problem != nullptr && problem[0] != 0) {
        writer.Ascii(" (");
        writer.Wide(problem);
        writer.Put(u')');
    }
    writer.Ascii(". The settings saved before are kept.");
    ShowMessageBox(0, text, u"Error", kMbOk | kMbIconExclamation);
}

}  // namespace

void AbortForLackOfMemory() {
    ShowMessageBox(0, kOutOfMemoryText, u"Error", kMbOk | kMbIconHand);
    SaveSettings();
}

void* AllocOrAbort(size_t size) {
    void* block = Alloc(size);
    if (block == nullptr)
        AbortForLackOfMemory();
    return block;
}

namespace {

// "SearchString" holds the pattern's bytes as they are matched, which do
// not tell Latin letters from Hebrew ones; "SearchText" beside it holds the
// pattern as the reader typed it. The text counts only while it still makes
// those very bytes: a copy of the earlier version, which writes the bytes
// alone, may have changed them since.
int32_t LoadSearchScript() {
    int32_t status = kOk;
    Owned<char16_t> text(ReadSettingString(u"SearchText", &status));
    if (status == kNoMemory)
        return kNoMemory;
    if (text != nullptr && text.get()[0] != 0) {
        char16_t typed[kSearchPatternSize] = {};
        for (int32_t i = 0; i < kMaxPatternLength && text.get()[i] != 0; ++i)
            typed[i] = text.get()[i];
        uint8_t made[kSearchPatternSize] = {};
        PatternScript script = PatternScript::kEveryRecord;
        if (PatternFromReadingText(typed, made, &script) != kOk)
            return kNoMemory;
        if (std::memcmp(made, gApp.searchPattern, kSearchPatternSize) == 0) {
            gApp.searchScript = script;
            return kOk;
        }
    }
    gApp.searchScript = ScriptOfStoredPattern(gApp.searchPattern);
    return kOk;
}

bool SaveSearchText() {
    char16_t text[kSearchPatternSize] = {};
    if (ReadingTextFromPattern(gApp.searchPattern, gApp.searchScript, text) != kOk)
        return false;
    return WriteSettingString(u"SearchText", text);
}

}  // namespace

void LoadSettings() {
    WriteProgramPath();

    int32_t status = kOk;
    Owned<char16_t> faceName(ReadSettingString(u"FontName", &status));
    if (status == kNoMemory) {
        // Nothing half-read is ever saved: the settings stay "not loaded".
        AbortForLackOfMemory();
        return;
    }
    if (faceName != nullptr && faceName.get()[0] != 0)
        CopyFaceName(gApp.font.faceName, faceName.get());

    ReadSettingByteString(u"SearchString", gApp.searchPattern, kSearchPatternSize, &status);
    if (status == kNoMemory || LoadSearchScript() != kOk) {
        AbortForLackOfMemory();
        return;
    }
    // Numbers stored as strings need a buffer too.
    const auto number = [&status](const char16_t* name, int32_t def) {
        int32_t read = kOk;
        const int32_t value = ReadSetting(name, def, &read);
        if (read == kNoMemory)
            status = kNoMemory;
        return value;
    };
    gApp.font.height = number(u"FontSize", 0);
    gApp.font.asciiBase = number(u"FontAsciiBase", kDefaultFontAsciiBase);
    gApp.lastPosition = static_cast<uint16_t>(number(u"LastPosition", 0));
    gApp.appFlags = static_cast<uint32_t>(number(u"Flags", static_cast<int32_t>(kDefaultAppFlags)));
    gApp.lesson = static_cast<uint16_t>(number(u"Lesson", 0));
    if (status == kNoMemory) {
        AbortForLackOfMemory();
        return;
    }
    KeepUsableValues();
    gApp.chosenFontHeight = gApp.font.height;
    LoadZoomSetting();
    LoadLineLength();
    LoadNightSetting();
    LoadReadingPlaces();

    // The outline's marker glyphs, and the bookmarks.
    for (int i = 0; i < kMarkerCount; ++i) {
        gApp.markerBitmaps[i] =
            gPlatform.bitmaps != nullptr
                ? gPlatform.bitmaps->LoadBitmap(static_cast<uint16_t>(kFirstMarkerBitmap + i))
                : 0;
    }
    if (LoadBookmarks(&gApp.bookmarks) != kOk) {
        AbortForLackOfMemory();
        return;
    }

    gApp.settingsLoaded = true;
    // "Program Path" creates the key at every start.
    if (gPlatform.registry != nullptr)
        gPlatform.registry->Flush();
}

void SaveSettings() {
    for (SurfaceObject& marker : gApp.markerBitmaps) {
        if (marker != 0 && gPlatform.bitmaps != nullptr)
            gPlatform.bitmaps->DeleteBitmap(marker);
        marker = 0;
    }

    // Written once: after AllocOrAbort gave up, the window's destruction
    // comes here again and finds the values already stored.
    // Without a settings store (the display-less modes) there is nothing to save.
    Registry* registry = gPlatform.registry;
    const bool write = gApp.settingsLoaded && !gApp.settingsSaved && registry != nullptr;
    // Every value is written, or the stored file is left whole and the user
    // told: never a file that mixes this session's values with the last one's.
    bool stored = true;
    if (write) {
        if (gApp.searchPattern[0] != 0) {
            // The pattern field always ends with its 0 byte, even if damaged.
            gApp.searchPattern[kSearchPatternSize - 1] = 0;
            stored &= WriteSettingByteString(u"SearchString", gApp.searchPattern);
            stored &= SaveSearchText();
        }
        if (gApp.font.faceName[0] != 0) {
            gApp.font.faceName[kFaceNameCapacity - 1] = 0;
            stored &= WriteSettingString(u"FontName", gApp.font.faceName);
        }
        // The size chosen in the font dialog; a zoom is stored apart.
        if (gApp.chosenFontHeight != 0)
            stored &= WriteSettingDword(u"FontSize", static_cast<uint32_t>(gApp.chosenFontHeight));
        stored &= SaveZoomSetting();
        if (gApp.font.asciiBase != 0)
            stored &=
                WriteSettingDword(u"FontAsciiBase", static_cast<uint32_t>(gApp.font.asciiBase));
        if (gApp.mainView != nullptr)
            stored &= WriteSettingDword(u"LastPosition", gApp.mainView->topRow);
        stored &= WriteSettingDword(u"Flags", gApp.appFlags);
        if (gApp.lesson != 0)
            stored &= WriteSettingDword(u"Lesson", gApp.lesson);
        stored &= SaveNightSetting();
        stored &= SaveReadingPlaces();
    }

    // From here on every handler finds no view and does nothing.
    DestroyTextView(gApp.mainView);
    gApp.mainView = nullptr;

    if (write)
        stored &= SaveBookmarks(gApp.bookmarks);
    FreeBookmarks(&gApp.bookmarks);

    if (write) {
        gApp.settingsSaved = true;
        if (!stored)
            TellSettingsNotSaved(u"a value could not be stored");
        else if (const int flushed = registry->Flush();
                 flushed != kRegistryOk && flushed != kRegistryReadOnly)
            TellSettingsNotSaved(registry->FlushProblem());
    }

    // Last, the quit request that ends the message loop (or, before the
    // window exists, start-up).
    gApp.quitRequested = true;
    if (gPlatform.window != nullptr)
        gPlatform.window->PostQuitMessage(0);
}

}  // namespace tav
