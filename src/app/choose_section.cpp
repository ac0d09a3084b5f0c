#include "app/choose_section.h"

#include <algorithm>

#include "app/session.h"
#include "bookmarks/bookmarks_page.h"
#include "outline/outline_expansion.h"
#include "outline/outline_keys.h"
#include "outline/outline_paint.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "store/lesson_store.h"
#include "view/paint.h"
#include "view/scrolling.h"

namespace tav {

const DialogTemplate kChooseSectionDialog{118, u"Choose Section", 160, 160, true, nullptr, 0};

namespace {

// The widest the outline is made over a wide window: a line of it reads
// best at about this many pixels.
constexpr int32_t kReadableWidth = 440;

DialogHost* Host() {
    return gPlatform.dialogs;
}

// The client rectangle less what the scroll bar covers of it.
SurfaceRect ClientBesideScrollBar(WindowHandle dialog) {
    SurfaceRect client{};
    Host()->GetClientRect(dialog, &client);
    client.right -= Host()->ScrollBarWidth();
    return client;
}

// Memory ran out while the dialog worked: the program ends in order, and the
// dialog with it, choosing nothing.
void GiveUp(ChooseSectionState* s) {
    AbortForLackOfMemory();
    s->result = 0;
    Host()->EndDialog(s->dialog, kIdCancel);
}

// Stands the dialog over its owner (ChooseSectionPlace); without an owner
// it stays where the host puts it.
void PlaceOverOwner(WindowHandle dialog) {
    SurfaceRect owner{};
    Host()->GetWindowRect(Host()->GetOwner(dialog), &owner);
    if (owner.right <= owner.left || owner.bottom <= owner.top)
        return;
    SurfaceRect place{};
    Host()->GetWindowRect(dialog, &place);
    Host()->MoveDialog(dialog, ChooseSectionPlace(owner, place));
}

void OnSize(ChooseSectionState& s, uint32_t width, uint32_t height) {
    int32_t status = 0;
    uint16_t* saved = SaveOutlineExpansion(s.view, &status);
    if (status == kNoMemory) {
        GiveUp(&s);
        return;
    }
    s.client = ClientBesideScrollBar(s.dialog);
    // The view stays clear of the part of the client area the scroll bar covers.
    const int32_t result =
        SetOutlineSize(s.view, static_cast<int32_t>(width) - Host()->ScrollBarWidth(),
                       static_cast<int32_t>(height));
    RestoreOutlineExpansion(s.view, saved);
    Free(saved);
    if (result == kNoMemory) {
        GiveUp(&s);
        return;
    }
    if (s.view->lastTopLine == 0)
        s.view->topLine = 0;
    PaintOutline(s.view);
    SyncOutlineScrollBar(s);
}

}  // namespace

SurfaceRect ChooseSectionPlace(const SurfaceRect& owner, const SurfaceRect& dialog) {
    const int32_t ownerWidth = owner.right - owner.left;
    const int32_t ownerHeight = owner.bottom - owner.top;
    const int32_t width =
        std::max(dialog.right - dialog.left, std::min(ownerWidth * 3 / 4, kReadableWidth));
    const int32_t height = std::max(dialog.bottom - dialog.top, ownerHeight * 9 / 10);
    const int32_t left = owner.left + (ownerWidth - width) / 2;
    const int32_t top = owner.top + (ownerHeight - height) / 2;
    return SurfaceRect{left, top, left + width, top + height};
}

uint16_t RunChooseSection(WindowHandle owner, uint16_t currentLesson, const FontSpec& font) {
    if (Host() == nullptr)
        return 0;
    ChooseSectionState state{};
    state.font = &font;
    state.result = currentLesson;
    Host()->RunModal(kChooseSectionDialog, owner, ChooseSectionProc,
                     reinterpret_cast<intptr_t>(&state));
    return state.result;
}

ChooseSectionState* ChooseSectionOf(WindowHandle dialog) {
    return DialogState<ChooseSectionState>(Host(), dialog);
}

int32_t LoadOutline(ChooseSectionState* state) {
    ChooseSectionState& s = *state;
    // The loader and the page take a lack of memory for an outline or a page
    // that is not there; the dialog would show less without a word.
    const int64_t failures = AllocFailures();
    IndexDocument outline{};
    outline.bytes = LoadLesson(kOutlineLesson, nullptr, &outline.size);
    outline = BuildBookmarksPage(outline, gApp.bookmarks);
    if (AllocFailures() != failures) {
        Free(outline.bytes);
        return kNoMemory;
    }
    if (s.surface == nullptr) {
        // Nothing to draw on: the dialog stays empty.
        Free(outline.bytes);
        return 0;
    }
    s.view = CreateOutlineView(s.surface, s.client, *s.font, 100);
    if (s.view == nullptr) {
        Free(outline.bytes);
        return kNoMemory;
    }
    s.view->reverse = ReverseOption();
    s.view->markers = gApp.markerBitmaps;
    const int32_t result = LayoutOutline(s.view, outline);
    if (s.view->document.bytes != outline.bytes)
        Free(outline.bytes);  // refused: the view shows nothing
    if (result == kNoMemory)
        return kNoMemory;
    // The lesson shown is selected, among the other lessons of its group.
    SelectOutlineLesson(s.view, s.result);
    SyncOutlineScrollBar(s);
    return kOk;
}

void SyncOutlineScrollBar(const ChooseSectionState& s) {
    if (s.view == nullptr || Host() == nullptr)
        return;
    Host()->SetScrollInfo(s.dialog, 0, s.view->lastTopLine, s.view->topLine, 0, true);
}

intptr_t ChooseSectionProc(WindowHandle dialog, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
    ChooseSectionState* open = ChooseSectionOf(dialog);
    if (open == nullptr)
        return 0;
    ChooseSectionState& s = *open;
    switch (message) {
        case kWmInitDialog:
            s.dialog = dialog;
            s.surface = Host()->GetDC(dialog);
            s.client = ClientBesideScrollBar(dialog);
            if (LoadOutline(&s) == kNoMemory) {
                GiveUp(&s);
                return 0;
            }
            Host()->PrepareDialog(dialog, kPrepareFullScreen);
            PlaceOverOwner(dialog);
            return 0;
        case kWmSize:
            // Until the view exists there is nothing to resize.
            if (s.view != nullptr) {
                const auto size = static_cast<uintptr_t>(lParam);
                OnSize(s, LowWord(size), HighWord(size));
            }
            return 0;
        case kWmPaint:
            PaintOutline(s.view);
            return 0;
        case kWmEraseBkgnd: {
            // The surface comes with the message; the paint that follows draws.
            Surface* surface = wParam != 0 ? reinterpret_cast<Surface*>(wParam) : s.surface;
            if (surface != nullptr)
                FillViewRect(surface, s.client.left, s.client.top, s.client.right - s.client.left,
                             s.client.bottom - s.client.top, kWhiteBrush);
            return 1;
        }
        case kWmActivate:
            // The handheld hid its task bar again here; a desktop has none.
            return 0;
        case kWmKeyDown:
        case kWmChar: {
            const int32_t answer = message == kWmKeyDown
                                       ? OutlineKey(s.view, static_cast<uint32_t>(wParam))
                                       : OutlineTyped(s.view, static_cast<char16_t>(wParam));
            if (answer == kOutlineKeyUnused)
                return 1;
            if (answer > 0) {
                s.result = static_cast<uint16_t>(answer);
                Host()->EndDialog(dialog, kIdOk);
                return 0;
            }
            SyncOutlineScrollBar(s);
            return 0;
        }
        case kWmVScroll: {
            // A page is as many lines as were painted.
            const int32_t delta =
                s.view != nullptr ? ScrollRequestRows(wParam, s.view->topLine, s.view->paintedCount)
                                  : 0;
            if (delta != 0) {
                ScrollOutline(s.view, delta);
                SyncOutlineScrollBar(s);
            }
            return 1;
        }
        case kWmLButtonDown: {
            const auto position = static_cast<uintptr_t>(lParam);
            const int32_t hit = HitTestOutline(s.view, static_cast<int32_t>(LowWord(position)),
                                               static_cast<int32_t>(HighWord(position)));
            if (hit > 0) {
                s.result = static_cast<uint16_t>(hit);
                Host()->EndDialog(dialog, kIdOk);
            } else if (hit < 0) {
                SyncOutlineScrollBar(s);
            }
            return 0;
        }
        case kWmCommand:
            if (LowWord(wParam) == kIdOk) {
                // The lesson selected; with a group selected, the one it came with.
                const int32_t selected = SelectedOutlineEntry(s.view);
                if (selected >= 0) {
                    const OutlineEntry& entry = s.view->entries[selected];
                    if ((entry.id & (kIndexGroup | kIndexLesson)) == kIndexLesson)
                        s.result = entry.id & kIndexNumber;
                }
                Host()->EndDialog(dialog, kIdOk);
                return 1;
            }
            if (LowWord(wParam) == kIdCancel) {
                s.result = 0;
                Host()->EndDialog(dialog, kIdCancel);
                return 1;
            }
            return 0;
        case kWmDestroy:
            if (s.surface != nullptr)
                Host()->ReleaseDC(dialog, s.surface);
            s.surface = nullptr;
            DestroyOutlineView(s.view);
            s.view = nullptr;
            return 0;
        default:
            return 0;
    }
}

}  // namespace tav
