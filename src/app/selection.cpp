/*
 * Keeps the main view's selection in step with the pointer and the selection keys. A press records
 * an anchor in the file's pointer state, a drag selects from that anchor to the position under the
 * pointer, and the release offers the result to the desktop. Shift, double and triple clicks,
 * select-all and line extension set the range directly. Every change goes through Select, which
 * stores the range in the view and repaints it. Each path but the drag then calls OfferSelection,
 * and the drag's release offers it instead. Select and SelectWord use gApp.mainView unchecked, so
 * their callers check it first.
 */
#include "app/selection.h"

#include "app/main_view.h"
#include "clipboard/copy_text.h"
#include "platform/alloc.h"
#include "platform/clipboard.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "view/paint.h"
#include "view/scrolling.h"
#include "view/text_view.h"

namespace tav {
namespace {

// The pointer between a press and its release: where a drag selects from.
// Only the user-interface thread touches it.
struct PointerState {
    // Set by a press that found a position and cleared on release; drags and releases do nothing
    // without it.
    bool pressed;
    // The drag's fixed end; before any press it is a zeroed position.
    DocumentPosition anchor;
};
PointerState gPointer{};

// Offers the selected text (as Copy renders it, without its reference) as
// the desktop's selection.
void OfferSelection() {
    TextView* view = gApp.mainView;
    Clipboard* clipboard = gPlatform.clipboard;
    if (view == nullptr || !view->hasSelection || clipboard == nullptr)
        return;
    const bool unicode = gApp.font.asciiBase > 256;
    const bool reverse = unicode ? !ReverseOption() : ReverseOption();
    CopyText copy{};
    // Rendered with LF line ends; an empty text offers nothing, and the copy is released either
    // way.
    if (MakeCopyTextOf(view->document, &view->selection,
                       ConversionMode{gApp.font.asciiBase, reverse}, LineEnds::kLf, &copy) == kOk &&
        copy.text[0] != 0)
        clipboard->SetSelectionText(copy.text);
    ReleaseCopyText(&copy);
}

void Select(WindowHandle window, DocumentPosition from, DocumentPosition to) {
    TextView* view = gApp.mainView;
    view->selection = DocumentRange{from, to};
    view->hasSelection = true;
    RepaintMainView(window);
}

// The word around `at`: the stored bytes that are no spaces on either side.
void SelectWord(WindowHandle window, DocumentPosition at) {
    DocumentRecord record{};
    if (!FindRecord(gApp.mainView->document, at.record, &record))
        return;
    // Clamped to the text, then widened to the nearest spaces: in "ab cd" at offset 4 it selects 3
    // to 5, "cd"; at the space, offset 2, it selects "ab" before it.
    uint32_t lo = at.offset < record.textLength ? at.offset : record.textLength;
    uint32_t hi = lo;
    while (lo > 0 && record.text[lo - 1] != ' ')
        --lo;
    while (hi < record.textLength && record.text[hi] != ' ')
        ++hi;
    const auto a = static_cast<uint16_t>(lo);
    const auto b = static_cast<uint16_t>(hi);
    // A Hebrew run reads from its higher offsets.
    if (IsHebrewRun(record.attribute))
        Select(window, DocumentPosition{at.record, b}, DocumentPosition{at.record, a});
    else
        Select(window, DocumentPosition{at.record, a}, DocumentPosition{at.record, b});
}

// The document offset of a position.
uint32_t OffsetOf(const uint8_t* document, DocumentPosition at) {
    DocumentRecord record{};
    // A record the document lacks gives offset 0.
    if (!FindRecord(document, at.record, &record))
        return 0;
    return static_cast<uint32_t>(record.text - document) + at.offset;
}

}  // namespace

void SelectionPress(WindowHandle window, int32_t x, int32_t y, uint32_t flags, uint32_t clicks) {
    TextView* view = gApp.mainView;
    DocumentPosition at{};
    if (view == nullptr || !PositionAtPoint(view, x, y, &at))
        return;
    gPointer.pressed = true;
    if ((flags & kSelectShift) != 0) {
        // Without a selection, Shift+click runs from the last anchor.
        if (!view->hasSelection)
            view->selection.from = gPointer.anchor;
        gPointer.anchor = view->selection.from;
        Select(window, view->selection.from, at);
        OfferSelection();
        return;
    }
    gPointer.anchor = at;
    if (clicks == 2) {
        SelectWord(window, at);
    } else if (clicks >= 3) {
        Select(window, ReadingStart(view->document, at.record),
               ReadingEnd(view->document, at.record));
    } else {
        // A single click only sets the anchor: the old selection stays until a drag replaces it.
        return;
    }
    // A drag that follows runs from the word's or paragraph's reading start, its `from`.
    gPointer.anchor = view->selection.from;
    OfferSelection();
}

void SelectionDrag(WindowHandle window, int32_t x, int32_t y) {
    TextView* view = gApp.mainView;
    if (view == nullptr || !gPointer.pressed)
        return;
    // Out of the view the text comes to the pointer, a row at a time.
    if (y < view->top)
        ScrollBy(view, -1);
    else if (y >= view->top + view->height)
        ScrollBy(view, 1);
    DocumentPosition at{};
    // Off the text, only the scroll happens.
    if (!PositionAtPoint(view, x, y, &at))
        return;
    Select(window, gPointer.anchor, at);
}

void SelectionRelease(WindowHandle) {
    if (!gPointer.pressed)
        return;
    gPointer.pressed = false;
    OfferSelection();
}

void SelectAll(WindowHandle window) {
    TextView* view = gApp.mainView;
    if (view == nullptr || view->document == nullptr)
        return;
    const uint16_t count = RecordCount(view->document);
    // An empty lesson selects nothing.
    if (count == 0)
        return;
    Select(window, ReadingStart(view->document, 0),
           ReadingEnd(view->document, static_cast<uint16_t>(count - 1)));
    OfferSelection();
}

bool ClearSelection(WindowHandle window) {
    TextView* view = gApp.mainView;
    if (view == nullptr || !view->hasSelection)
        return false;
    view->hasSelection = false;
    RepaintMainView(window);
    return true;
}

void ExtendSelectionByLines(WindowHandle window, int32_t lines) {
    TextView* view = gApp.mainView;
    if (view == nullptr || view->document == nullptr || view->lines == nullptr ||
        view->lineCount == 0)
        return;
    if (!view->hasSelection) {
        // From where the top visible line starts.
        DocumentPosition top{};
        int32_t rows = 0;
        uint16_t first = 0;
        while (first + 1 < view->lineCount && rows < view->topRow) {
            rows += HasGap(view->lines[first].attribute) ? 2 : 1;
            ++first;
        }
        if (!PositionOfOffset(view->document, view->lines[first].start, &top))
            return;
        // A Hebrew line reads from its higher offsets, so the start moves to its stored end.
        if (IsHebrewRun(view->lines[first].attribute))
            top.offset = static_cast<uint16_t>(top.offset + view->lines[first].length);
        view->selection = DocumentRange{top, top};
    }
    // The line that holds the selection's end, then the one `lines` away at
    // the same distance from its start.
    const uint32_t end = OffsetOf(view->document, view->selection.to);
    int32_t line = 0;
    // The last line is taken when none holds the end.
    while (line + 1 < view->lineCount && !(end >= view->lines[line].start &&
                                           end <= LineStoredEnd(view->document, view->lines[line])))
        ++line;
    const uint32_t into = end - view->lines[line].start;
    int32_t target = line + lines;
    // Moving past either end stops at the first or last line.
    if (target < 0)
        target = 0;
    if (target >= view->lineCount)
        target = view->lineCount - 1;
    const LineEntry& to = view->lines[target];
    // The distance into the line is kept, clamped to the target line: 10 bytes into a line, moved
    // to one of 6 bytes, lands at its start plus 6.
    const uint32_t offset = to.start + (into < to.length ? into : to.length);
    DocumentPosition at{};
    if (!PositionOfOffset(view->document, offset, &at))
        return;
    Select(window, view->selection.from, at);
    OfferSelection();
}

const DocumentRange* CurrentSelection() {
    const TextView* view = gApp.mainView;
    // A pointer into the view: it follows later changes and goes with the view.
    return view != nullptr && view->hasSelection ? &view->selection : nullptr;
}

}  // namespace tav
