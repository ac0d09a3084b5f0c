#include "app/font_dialog.h"

#include <cstring>

#include "app/main_view.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "store/display_text.h"
#include "store/document.h"
#include "view/text_view.h"

namespace tav {

namespace {

// The margin around the controls, in pixels.
constexpr int32_t kMargin = 7;

// Units a size is read with, its 0 included.
constexpr int32_t kSizeTextCapacity = 8;

// In the order Tab visits them: the face, the letter base under its label,
// the size, then the sample, which is read and selected but never typed
// into (a Tab there moves on instead of landing in it). The lists carry
// their names for screen readers as their text.
constexpr DialogControl kFontControls[] = {
    {kFaceListId, ControlKind::kDropDownList, kStyleSorted | kStyleVerticalScroll, 7, 7, 107, 94,
     u"Font", 0},
    {kBaseLabelId, ControlKind::kLabel, 0, 116, 7, 29, 10, u"Letter base", 0},
    {kBase224Id, ControlKind::kRadioButton, 0, 116, 19, 29, 10, u"224", 0},
    {kBase1488Id, ControlKind::kRadioButton, 0, 116, 31, 29, 10, u"5D0", 0},
    {kSizeListId, ControlKind::kSimpleCombo, kStyleSorted | kStyleVerticalScroll, 120, 44, 25, 56,
     u"Size", 0},
    {kSampleLabelId, ControlKind::kLabel, 0, 7, 95, 100, 10, u"Sample", 0},
    {kSampleId, ControlKind::kEdit, kStyleMultiLine | kStyleRight | kStyleReadOnly, 7, 106, 138, 50,
     nullptr, 0},
};

// `value` in decimal ("%d").
struct Decimal {
    char16_t text[12];
};

Decimal FormatDecimal(int32_t value) {
    char16_t reversed[12];
    int32_t n = 0;
    // Digits from the magnitude in unsigned arithmetic, so INT32_MIN too.
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        reversed[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    Decimal out{};
    int32_t at = 0;
    if (value < 0)
        out.text[at++] = u'-';
    while (n > 0)
        out.text[at++] = reversed[--n];
    out.text[at] = 0;
    return out;
}

constexpr int32_t kMaxParsedSize = 99999;

// The size an item of the size list names: its leading digits. Digits past
// any size a screen shows are not counted, so a strange item can never
// overflow the number.
int32_t ParseSize(const char16_t* text) {
    int32_t value = 0;
    for (; *text >= u'0' && *text <= u'9' && value <= kMaxParsedSize / 10; ++text)
        value = value * 10 + (*text - u'0');
    return value;
}

bool IsTableSize(int32_t height) {
    for (int32_t size : kFontSizes)
        if (size == height)
            return true;
    return false;
}

bool SameFace(const char16_t* a, const char16_t* b) {
    size_t i = 0;
    for (; i < kFaceNameCapacity && a[i] == b[i]; ++i) {
        if (a[i] == 0)
            return true;
    }
    return i == kFaceNameCapacity;
}

// Deletes a preview font the sample no longer uses.
void DeletePreviewFont(const FontDialogState& state, SurfaceObject font) {
    if (font != 0 && state.surface != nullptr)
        state.surface->DeleteObject(font);
}

void MoveControl(DialogHost* host, WindowHandle dialog, int32_t id, int32_t x, int32_t y,
                 int32_t width, int32_t height) {
    host->MoveControl(dialog, id, x, y, width > 0 ? width : 0, height > 0 ? height : 0);
}

// Everything the open dialog holds goes: the preview font (after the sample
// has given it back), the FaceList and the dialog's surface.
void CloseFontDialog(WindowHandle dialog, FontDialogState* state) {
    DialogHost* host = gPlatform.dialogs;
    if (state->preview != 0) {
        host->SetControlFont(dialog, kSampleId, 0);
        DeletePreviewFont(*state, state->preview);
        state->preview = 0;
    }
    FreeFaceList(state);
    if (state->surface != nullptr)
        host->ReleaseDC(dialog, state->surface);
    ResetFaceList(state);
}

int32_t BaseOfRadio(int32_t id) {
    switch (id) {
        case kBase97Id:
            return kBaseLatin;
        case kBase224Id:
            return kBaseCodePage;
        default:
            return kBaseUnicode;
    }
}

}  // namespace

const DialogTemplate kFontDialog = {
    kFontDialogId,
    u"Choose Font",
    152,
    167,
    true,
    kFontControls,
    static_cast<int32_t>(sizeof(kFontControls) / sizeof(kFontControls[0]))};

intptr_t RunFontDialog(WindowHandle owner, FontSpec* edited, int32_t readingHeight) {
    if (gPlatform.dialogs == nullptr || edited == nullptr)
        return kIdCancel;
    FontDialogState state;
    ResetFaceList(&state);
    state.edited = edited;
    state.readingHeight = readingHeight;
    return gPlatform.dialogs->RunModal(kFontDialog, owner, FontDialogProc,
                                       reinterpret_cast<intptr_t>(&state));
}

FontDialogState* FontDialogOf(WindowHandle dialog) {
    return DialogState<FontDialogState>(gPlatform.dialogs, dialog);
}

void ResetFaceList(FontDialogState* state) {
    *state = FontDialogState{};
    state->tail = &state->head;
}

void FreeFaceList(FontDialogState* state) {
    // A block is released once the walk has left it: its nodes come one
    // after another in the list, the first one marked.
    FaceNode* block = nullptr;
    for (FaceNode* node = state->head; node != nullptr;) {
        FaceNode* next = node->next;
        if (node->blockStart != 0) {
            Free(block);
            block = node;
        }
        node = next;
    }
    Free(block);
    state->head = nullptr;
    state->tail = &state->head;
    state->nextFree = nullptr;
    state->freeNodes = 0;
}

bool AddFaceNode(const FontFamily& family, void* context) {
    if (context == nullptr)
        return false;
    FontDialogState& state = *static_cast<FontDialogState*>(context);
    if (state.tail == nullptr)
        state.tail = &state.head;
    if (state.freeNodes == 0) {
        auto* block = AllocArray<FaceNode>(kFaceBlockNodes);
        if (block == nullptr)
            return false;
        std::memset(block, 0, sizeof(FaceNode) * kFaceBlockNodes);
        block[0].blockStart = 1;
        state.nextFree = block;
        state.freeNodes = kFaceBlockNodes;
    }
    FaceNode* node = state.nextFree++;
    --state.freeNodes;
    CopyFaceName(node->faceName, family.faceName);
    node->charset = family.charset;
    *state.tail = node;
    state.tail = &node->next;
    return true;
}

void ShowLetterSample(WindowHandle dialog, int32_t base) {
    if (gPlatform.dialogs == nullptr)
        return;
    char16_t sample[kLetterCount + 1];
    for (int32_t i = 0; i < kLetterCount; ++i)
        sample[i] = LetterToUnit(static_cast<uint8_t>(kLastLetter - i), base);
    sample[kLetterCount] = 0;
    gPlatform.dialogs->SetControlText(dialog, kSampleId, sample);
}

void FillFontDialog(WindowHandle dialog, FontSpec* edited) {
    DialogHost* host = gPlatform.dialogs;
    FontDialogState* state = FontDialogOf(dialog);
    if (host == nullptr || edited == nullptr || state == nullptr)
        return;
    // The families are enumerated on the owner's surface, where the view
    // that will draw with them lives.
    const WindowHandle owner = host->GetOwner(dialog);
    WindowHost* window = gPlatform.window;
    Surface* ownerSurface = window != nullptr ? window->GetDC(owner) : nullptr;
    host->PrepareDialog(dialog, kPrepareFullScreen);

    const int32_t readingHeight = state->readingHeight;
    ResetFaceList(state);
    state->edited = edited;
    state->readingHeight = readingHeight;
    state->surface = host->GetDC(dialog);
    if (edited->asciiBase == 0)
        edited->asciiBase = kBaseUnicode;
    ShowLetterSample(dialog, edited->asciiBase);
    switch (edited->asciiBase) {
        case kBaseLatin:
            host->SetCheck(dialog, kBase97Id, true);
            break;
        case kBaseCodePage:
            host->SetCheck(dialog, kBase224Id, true);
            break;
        case kBaseUnicode:
            host->SetCheck(dialog, kBase1488Id, true);
            break;
        default:
            break;
    }

    Surface* enumerating = ownerSurface != nullptr ? ownerSurface : state->surface;
    if (state->head == nullptr && enumerating != nullptr)
        enumerating->EnumFontFamilies(AddFaceNode, state);
    if (ownerSurface != nullptr)
        window->ReleaseDC(owner, ownerSurface);

    host->ComboReset(dialog, kFaceListId);
    for (const FaceNode* node = state->head; node != nullptr; node = node->next)
        host->ComboAdd(dialog, kFaceListId, node->faceName);
    host->ComboSelectPrefix(dialog, kFaceListId, edited->faceName);

    host->ComboReset(dialog, kSizeListId);
    // Without a stored height the size being read is shown, and offered
    // even when the table lacks it: OK then keeps the text as it looks.
    const bool reading = edited->height == 0 && readingHeight > 0;
    const int32_t height = reading ? readingHeight : edited->height;
    // A stored height below the smallest size is offered as it is; a
    // negative one (a character height from an edited settings file) is
    // not, since the list reads back only digits.
    if ((height > 0 && height < kFontSizes[0]) || (reading && !IsTableSize(height)))
        host->ComboAdd(dialog, kSizeListId, FormatDecimal(height).text);
    for (int32_t size : kFontSizes)
        host->ComboAdd(dialog, kSizeListId, FormatDecimal(size).text);
    if (height != 0)
        host->ComboSelectPrefix(dialog, kSizeListId, FormatDecimal(height).text);

    host->SetFocus(dialog, kFaceListId);
}

void ApplyFontChoice(WindowHandle dialog, FontChoice choice) {
    DialogHost* host = gPlatform.dialogs;
    FontDialogState* open = FontDialogOf(dialog);
    if (host == nullptr || open == nullptr)
        return;
    FontDialogState& state = *open;
    const int32_t face = host->ComboSelection(dialog, kFaceListId);
    if (face >= 0)
        host->ComboItemText(dialog, kFaceListId, face, state.working.faceName,
                            static_cast<int32_t>(kFaceNameCapacity));
    const int32_t size = host->ComboSelection(dialog, kSizeListId);
    if (size >= 0) {
        char16_t text[kSizeTextCapacity];
        host->ComboItemText(dialog, kSizeListId, size, text, kSizeTextCapacity);
        state.working.height = ParseSize(text);
    }
    // The old preview goes once the sample has something else to show.
    const SurfaceObject oldPreview = state.preview;
    state.preview = 0;

    if (choice == FontChoice::kPreviewNewFace && state.working.faceName[0] != 0 &&
        state.head != nullptr) {
        for (const FaceNode* node = state.head; node != nullptr; node = node->next) {
            if (!SameFace(node->faceName, state.working.faceName))
                continue;
            if (node->charset == kHebrewCharset && !host->GetCheck(dialog, kBase1488Id)) {
                host->SetCheck(dialog, kBase224Id, false);
                host->SetCheck(dialog, kBase97Id, false);
                host->SetCheck(dialog, kBase1488Id, true);
                ShowLetterSample(dialog, kBaseUnicode);
            }
            break;
        }
    }

    if (choice == FontChoice::kCommit) {
        if (oldPreview != 0)
            host->SetControlFont(dialog, kSampleId, 0);
        DeletePreviewFont(state, oldPreview);
        FontSpec* edited = state.edited;
        if (edited == nullptr)
            return;
        if (state.working.height != 0)
            edited->height = state.working.height;
        if (host->GetCheck(dialog, kBase224Id))
            edited->asciiBase = kBaseCodePage;
        else if (host->GetCheck(dialog, kBase97Id))
            edited->asciiBase = kBaseLatin;
        else if (host->GetCheck(dialog, kBase1488Id))
            edited->asciiBase = kBaseUnicode;
        if (state.working.faceName[0] != 0)
            CopyFaceName(edited->faceName, state.working.faceName);
        return;
    }
    // A font that cannot be made leaves the sample in its own font.
    state.preview = state.surface != nullptr ? state.surface->CreateFontIndirect(state.working) : 0;
    host->SetControlFont(dialog, kSampleId, state.preview);
    DeletePreviewFont(state, oldPreview);
}

void LayOutFontDialog(WindowHandle dialog, int32_t width, int32_t height) {
    DialogHost* host = gPlatform.dialogs;
    if (host == nullptr)
        return;
    const int32_t inner = width - 2 * kMargin;
    const int32_t a = 2 * inner / 3;
    const int32_t b = 2 * (height - 2 * kMargin) / 3;
    const int32_t right = a + kMargin;  // where the right third begins
    MoveControl(host, dialog, kFaceListId, kMargin, kMargin, a - kMargin, b - kMargin);
    MoveControl(host, dialog, kSizeListId, right, 59, inner - a, b - 59);
    MoveControl(host, dialog, kSampleId, kMargin, b, inner, (height - 2 * kMargin) - b);
    // The radio buttons, 17 pixels apart above the size list; the label
    // that names them stands where a third one (97) would.
    MoveControl(host, dialog, kBaseLabelId, right, 7, inner - a, 10);
    MoveControl(host, dialog, kBase97Id, right, 7, inner - a, 10);
    MoveControl(host, dialog, kBase224Id, right, 24, inner - a, 10);
    MoveControl(host, dialog, kBase1488Id, right, 41, inner - a, 10);
}

intptr_t FontDialogProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    DialogHost* host = gPlatform.dialogs;
    FontDialogState* state = FontDialogOf(dialog);
    if (host == nullptr || state == nullptr)
        return 0;
    switch (message) {
        case kWmInitDialog:
            FillFontDialog(dialog, state->edited);
            return 0;
        case kWmCommand: {
            const auto id = static_cast<int32_t>(LowWord(wParam));
            switch (id) {
                case kIdOk:
                    ApplyFontChoice(dialog, FontChoice::kCommit);
                    FreeFaceList(state);
                    host->EndDialog(dialog, kIdOk);
                    return 1;
                case kIdCancel:
                    FreeFaceList(state);
                    host->EndDialog(dialog, kIdCancel);
                    return 1;
                case kFaceListId:
                case kSizeListId:
                    ApplyFontChoice(dialog, FontChoice::kPreviewNewFace);
                    return 0;
                case kBase97Id:
                case kBase224Id:
                case kBase1488Id:
                    ShowLetterSample(dialog, BaseOfRadio(id));
                    ApplyFontChoice(dialog, FontChoice::kPreview);
                    return 0;
                default:
                    return 0;
            }
        }
        case kWmSize: {
            const auto size = static_cast<uintptr_t>(lParam);
            LayOutFontDialog(dialog, static_cast<int32_t>(LowWord(size)),
                             static_cast<int32_t>(HighWord(size)));
            return 0;
        }
        case kWmActivate:
            // The handheld hid its task bar again here; a desktop has none.
            return 0;
        case kWmDestroy:
            // However the dialog ended, nothing it held outlives it.
            CloseFontDialog(dialog, state);
            return 1;
        default:
            return 0;
    }
}

intptr_t ChooseMainViewFont(WindowHandle window, FontLayout layout) {
    // The dialog offers the size chosen in it, not one a zoom made; a size
    // chosen now ends the zoom.
    FontSpec edited = gApp.font;
    edited.height = gApp.chosenFontHeight;
    // Without a chosen size the view reads in the desktop's, at a zoom's
    // step or not: the dialog offers the desktop's own.
    const int32_t readingHeight = edited.height == 0 ? DesktopCellHeight(gApp.mainView) : 0;
    const intptr_t result = RunFontDialog(window, &edited, readingHeight);
    const int32_t shown = gApp.font.height;
    gApp.font = edited;
    if (result == kIdOk)
        gApp.chosenFontHeight = edited.height;
    else
        gApp.font.height = shown;
    if ((result == kIdOk || layout == FontLayout::kAlways) && !gApp.quitRequested) {
        // Laid out again with the page's margin and measure of the new font,
        // the rows and the scroll bar following.
        ApplyMainViewFont(window);
    }
    return result;
}

}  // namespace tav
