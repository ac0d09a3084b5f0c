#include "app/search_dialog.h"

#include <cstring>

#include "app/search_command.h"
#include "app/search_results.h"
#include "app/session.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "search/matcher.h"
#include "search/search_keyboard.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav {
namespace {

const DialogControl kSearchControls[] = {
    {-1, ControlKind::kLabel, kStyleCentre, 7, 7, 112, 8, u"Search", 0},
    {kSearchEditId, ControlKind::kEdit, kStyleReadingOrder | kStyleAutoHScroll, 7, 21, 112, 43,
     nullptr, 0},
    // A picture takes its bitmap's size. Tab reaches it: the arrows move
    // over its keys and Space types the one they stand on.
    {kKeyboardId, ControlKind::kPicture, kStyleTabStop, kKeyboardX, kKeyboardY, 0, 0, nullptr,
     kKeyboardBitmap},
};

// What the open dialog holds: made by RunSearchDialog for one run and kept
// with the dialog (its DialogParam).
struct SearchDialogState {
    Surface* surface;    // the dialog's own, for the edit box's font
    SurfaceObject font;  // the edit box's font, deleted with the dialog
    uint32_t baseUnits;  // read once, for the keyboard's hit test
    int32_t key;         // the key the arrow keys stand on, typed by Space
};

// The first key of the keyboard, as Hebrew is read: the top row's right end.
constexpr int32_t kFirstKey = 1;

DialogHost* Host() {
    return gPlatform.dialogs;
}

SearchDialogState* StateOf(WindowHandle dialog) {
    return DialogState<SearchDialogState>(Host(), dialog);
}

void Close(WindowHandle dialog, intptr_t result) {
    // The handheld put its input panel away here; a desktop has none.
    Host()->EndDialog(dialog, result);
}

void InitDialog(WindowHandle dialog, SearchDialogState& state) {
    state = SearchDialogState{};
    // The pattern in reading order, as it was typed.
    char16_t text[kSearchPatternSize] = {};
    if (ReadingTextFromPattern(gApp.searchPattern, gApp.searchScript, text) != kOk) {
        AbortForLackOfMemory();
        Close(dialog, kIdCancel);
        return;
    }
    state.baseUnits = Host()->GetDialogBaseUnits();

    // The reader's face and height; everything else the platform's default.
    const FontSpec& shown = gApp.mainView != nullptr ? gApp.mainView->font : gApp.font;
    LogicalFont logical{};
    logical.height = shown.height;
    static_assert(sizeof(logical.faceName) == sizeof(shown.faceName));
    std::memcpy(logical.faceName, shown.faceName, sizeof(logical.faceName));
    logical.faceName[kFaceNameCapacity - 1] = 0;
    state.surface = Host()->GetDC(dialog);
    if (state.surface != nullptr)
        state.font = state.surface->CreateFontIndirect(logical);
    if (state.font != 0)
        Host()->SetControlFont(dialog, kSearchEditId, state.font);

    Host()->EditLimitText(dialog, kSearchEditId, kMaxPatternLength);
    Host()->SetControlText(dialog, kSearchEditId, text);
    // The box gets the focus with its text selected, as a dialog's first
    // edit box does, so the first key typed replaces the old pattern.
    Host()->SetFocus(dialog, kSearchEditId);
    Host()->EditSetSelection(dialog, kSearchEditId, 0, -1);
    state.key = kFirstKey;
    Host()->MarkPicture(dialog, kKeyboardId, KeyRect(state.key));
}

// A key pressed on the keyboard picture: the arrows move the mark over its
// keys. Returns 0 when the key was the picture's, 1 to leave it to the
// dialog (Enter searches, Escape cancels, Tab moves on).
intptr_t KeyOnKeyboard(WindowHandle dialog, SearchDialogState& state, uint32_t virtualKey) {
    int32_t across = 0;
    int32_t down = 0;
    switch (virtualKey) {
        case kVkLeft:
            across = -1;
            break;
        case kVkRight:
            across = 1;
            break;
        case kVkUp:
            down = -1;
            break;
        case kVkDown:
            down = 1;
            break;
        default:
            return 1;
    }
    state.key = KeyBeside(state.key, across, down);
    Host()->MarkPicture(dialog, kKeyboardId, KeyRect(state.key));
    return 0;
}

void Ok(WindowHandle dialog) {
    char16_t text[kSearchPatternSize] = {};
    Host()->GetControlText(dialog, kSearchEditId, text, kSearchPatternSize);
    uint8_t before[kSearchPatternSize];
    std::memcpy(before, gApp.searchPattern, sizeof(before));
    const PatternScript scriptBefore = gApp.searchScript;
    if (PatternFromReadingText(text, gApp.searchPattern, &gApp.searchScript) != kOk) {
        AbortForLackOfMemory();
        Close(dialog, kIdCancel);
        return;
    }
    // A results list on the screen lists the new pattern's matches, not the
    // last one's.
    if ((std::memcmp(before, gApp.searchPattern, sizeof(before)) != 0 ||
         scriptBefore != gApp.searchScript) &&
        gPlatform.window != nullptr && gPlatform.window->SearchResultsShown(gApp.mainWindow)) {
        ShowSearchResults(gApp.mainWindow);
        if (gApp.quitRequested) {
            Close(dialog, kIdCancel);
            return;
        }
    }
    if (gApp.searchPattern[0] == 0 || SearchAgain(dialog) == 1 || gApp.quitRequested) {
        Close(dialog, gApp.quitRequested ? kIdCancel : kIdOk);
        return;
    }
    // "Not Found!" has been shown: the text is ready to be typed over.
    Host()->SetFocus(dialog, kSearchEditId);
    Host()->EditSetSelection(dialog, kSearchEditId, 0, -1);
}

void Destroy(WindowHandle dialog, SearchDialogState& state) {
    if (state.font != 0) {
        Host()->SetControlFont(dialog, kSearchEditId, 0);
        state.surface->DeleteObject(state.font);
    }
    if (state.surface != nullptr)
        Host()->ReleaseDC(dialog, state.surface);
    state = SearchDialogState{};
}

}  // namespace

const DialogTemplate kSearchDialog = {
    115,
    u"Tavrelon",
    126,
    131,
    true,
    kSearchControls,
    static_cast<int32_t>(sizeof(kSearchControls) / sizeof(kSearchControls[0])),
};

intptr_t SearchDialogProc(WindowHandle dialog, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) {
    SearchDialogState* state = StateOf(dialog);
    if (state == nullptr)
        return 0;
    switch (message) {
        case kWmInitDialog:
            InitDialog(dialog, *state);
            return 1;
        case kWmCommand:
            switch (LowWord(wParam)) {
                case kIdOk:
                    Ok(dialog);
                    return 1;
                case kIdCancel:
                    Close(dialog, kIdCancel);
                    return 1;
                default:
                    return 0;
            }
        case kWmDestroy:
            Destroy(dialog, *state);
            return 1;
        case kWmKeyDown:
            return lParam == kKeyboardId ? KeyOnKeyboard(dialog, *state, wParam) : 1;
        case kWmChar:
            // Space on the keyboard picture types the key it stands on.
            if (lParam != kKeyboardId || wParam != u' ')
                return 1;
            InsertKey(dialog, state->key, kBaseUnicode);
            return 0;
        case kWmLButtonDown: {
            const auto point = static_cast<uintptr_t>(lParam);
            // The box holds Unicode Hebrew, whatever the reader's letter
            // base: the same letters a keyboard types or a paste brings.
            return KeyFromPoint(dialog, state->baseUnits, kBaseUnicode,
                                static_cast<int32_t>(LowWord(point)),
                                static_cast<int32_t>(HighWord(point)));
        }
        default:
            // Activation showed the handheld's input-panel button and hid
            // its task bar again; a desktop has neither.
            return 0;
    }
}

void RunSearchDialog(WindowHandle owner) {
    if (Host() == nullptr)
        return;
    SearchDialogState state{};
    Host()->RunModal(kSearchDialog, owner, SearchDialogProc, reinterpret_cast<intptr_t>(&state));
}

}  // namespace tav
