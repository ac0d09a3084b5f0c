#include "app/about_box.h"

#include <cstddef>

#include "app/update_check.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"

#ifndef TAVRELON_HOME_PAGE
#error "the build passes TAVRELON_HOME_PAGE (CMakeLists.txt)"
#endif

namespace tav {

constexpr char16_t kHomePage[] = u"" TAVRELON_HOME_PAGE;

namespace {

// Where an address's host begins: after "://", or at its start.
constexpr size_t AfterScheme(const char16_t* address) {
    for (size_t i = 0; address[i] != 0; ++i) {
        if (address[i] == u':' && address[i + 1] == u'/' && address[i + 2] == u'/')
            return i + 3;
    }
    return 0;
}

// The link reads as the address people type.
constexpr const char16_t* kLinkText = kHomePage + AfterScheme(kHomePage);

// Units of the link text the button is read with, its 0 included.
constexpr int32_t kLinkTextCapacity = 101;

constexpr bool FitsLinkText(const char16_t* text) {
    int32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n < kLinkTextCapacity;
}
static_assert(FitsLinkText(kLinkText), "the home page is too long for the link button");

constexpr DialogControl kAboutControls[] = {
    {-1, ControlKind::kLabel, 0, 7, 7, 81, 8, u"Tavrelon", 0},
    {-1, ControlKind::kPicture, 0, 88, 7, 47, 20, nullptr, kAboutPictureId},
    // As wide as the name above it: a desktop font needs more room than 45
    // units for the version.
    {-1, ControlKind::kLabel, 0, 7, 24, 78, 8, u"Version " TAVRELON_VERSION_TEXT, 0},
    {-1, ControlKind::kLabel, 0, 7, 41, 80, 8, u"\u00A9 Kestrovan", 0},
    {kLinkButtonId, ControlKind::kOwnerDrawButton, 0, 7, 58, 100, 8, kLinkText, 0},
};

// A character height of 10 points on a screen of `pixelsPerInch`.
int32_t TenPointHeight(int32_t pixelsPerInch) {
    return pixelsPerInch * -10 / 72;
}

// Gives the link font back: the button returns to the dialog's font, the
// font is deleted and the dialog's surface handed back. Safe to repeat.
void ReleaseLinkFont(WindowHandle dialog, AboutBoxState* state) {
    DialogHost* host = gPlatform.dialogs;
    if (state->linkFont != 0) {
        if (host != nullptr)
            host->SetControlFont(dialog, kLinkButtonId, 0);
        state->surface->DeleteObject(state->linkFont);
    }
    if (state->surface != nullptr && host != nullptr)
        host->ReleaseDC(dialog, state->surface);
    *state = AboutBoxState{};
}

}  // namespace

const DialogTemplate kAboutDialog = {
    kAboutDialogId,
    u"Tavrelon",
    130,
    85,
    true,
    kAboutControls,
    static_cast<int32_t>(sizeof(kAboutControls) / sizeof(kAboutControls[0]))};

intptr_t ShowAboutBox(WindowHandle owner) {
    if (gPlatform.dialogs == nullptr)
        return kIdCancel;
    AboutBoxState state{};
    return gPlatform.dialogs->RunModal(kAboutDialog, owner, AboutDialogProc,
                                       reinterpret_cast<intptr_t>(&state));
}

AboutBoxState* AboutBoxOf(WindowHandle dialog) {
    return DialogState<AboutBoxState>(gPlatform.dialogs, dialog);
}

SurfaceObject SizeLinkButton(WindowHandle dialog, Surface* surface) {
    DialogHost* host = gPlatform.dialogs;
    if (host == nullptr || surface == nullptr)
        return 0;
    LogicalFont font{};
    host->GetControlFont(dialog, kLinkButtonId, &font);
    font.underline = true;
    if (font.faceName[0] == 0)
        CopyFaceName(font.faceName, u"Tahoma");
    if (font.height == 0)
        font.height = TenPointHeight(host->PixelsPerInchY());
    font.weight = 800;
    const SurfaceObject link = surface->CreateFontIndirect(font);
    if (link == 0)
        return 0;

    const SurfaceObject previous = surface->SelectObject(link);
    char16_t text[kLinkTextCapacity];
    const int32_t length = host->GetControlText(dialog, kLinkButtonId, text, kLinkTextCapacity);
    host->SetControlFont(dialog, kLinkButtonId, link);
    TextSize size{};
    surface->GetTextExtentExPoint(text, length, INT32_MAX, nullptr, &size);
    surface->SelectObject(previous);

    int32_t edgeX = 0;
    int32_t edgeY = 0;
    host->EdgeSize(&edgeX, &edgeY);
    SurfaceRect at{};
    host->GetControlRect(dialog, kLinkButtonId, &at);
    host->MoveControl(dialog, kLinkButtonId, at.left, at.top, size.cx + 2 * edgeX,
                      size.cy + 2 * edgeY);
    return link;
}

void DrawLinkButton(WindowHandle dialog, const DrawItem& item) {
    DialogHost* host = gPlatform.dialogs;
    Surface* surface = item.surface;
    if (host == nullptr || surface == nullptr)
        return;
    char16_t text[kLinkTextCapacity];
    const int32_t length = host->GetControlText(dialog, item.controlId, text, kLinkTextCapacity);
    int32_t edgeX = 0;
    int32_t edgeY = 0;
    host->EdgeSize(&edgeX, &edgeY);

    // The item's surface carries the button's font; when it is the surface
    // the link font was made on, the font is selected here to be sure.
    const AboutBoxState* state = AboutBoxOf(dialog);
    const bool ownFont = state != nullptr && surface == state->surface && state->linkFont != 0;
    const SurfaceObject previousFont = ownFont ? surface->SelectObject(state->linkFont) : 0;
    const Colour previousText = surface->SetTextColor(kBlue);
    const Colour previousBack = surface->SetBkColor(kWhite);
    // The whole item turns white and the text stands half an edge in.
    surface->ExtTextOut(item.rect.left + edgeX / 2, item.rect.top, kEtoOpaque, &item.rect, text,
                        length);
    surface->SetBkColor(previousBack);
    surface->SetTextColor(previousText);
    if (ownFont)
        surface->SelectObject(previousFont);
}

intptr_t AboutDialogProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    DialogHost* host = gPlatform.dialogs;
    AboutBoxState* state = AboutBoxOf(dialog);
    if (host == nullptr || state == nullptr)
        return 0;
    switch (message) {
        case kWmInitDialog:
            state->surface = host->GetDC(dialog);
            state->linkFont = SizeLinkButton(dialog, state->surface);
            return 0;
        case kWmDrawItem:
            if (lParam != 0)
                DrawLinkButton(dialog, *reinterpret_cast<const DrawItem*>(lParam));
            return 0;
        case kWmCommand: {
            const uint32_t id = LowWord(wParam);
            if (id == kIdOk || id == kIdCancel) {
                host->EndDialog(dialog, static_cast<intptr_t>(id));
                ReleaseLinkFont(dialog, state);
                return 1;
            }
            if (id == kLinkButtonId)
                OpenWebPage(dialog, kHomePage);
            return 0;
        }
        case kWmDestroy:
            // However the box was closed, its font goes with it.
            ReleaseLinkFont(dialog, state);
            return 0;
        default:
            return 0;
    }
}

}  // namespace tav
