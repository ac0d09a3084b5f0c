// A DialogHost that keeps every control of a dialog in memory and lets the
// test drive a modal run with a script: the script runs after
// kWmInitDialog, clicks, selects and types the way a user would, and reads
// the controls back. A run the script does not end is cancelled, as the
// close button does.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_host.h"
#include "platform/messages.h"

namespace tav::test {

// Every dialog run stays in `runs`, and its handle is 0x7000 plus its index (the second run gets
// 0x7001). RunModal sends kWmInitDialog, runs the script, cancels if nothing has ended the dialog,
// then sends kWmDestroy. The control calls change only this in-memory state. Most of them do
// nothing for an unknown control id.
class FakeDialogHost final : public DialogHost {
  public:
    // A control copied from the template. Its rect turns the template's x, y, width and height
    // into left, top, right and bottom, so a control at 10,20 sized 30 by 5 becomes {10, 20, 40,
    // 25}.
    struct Control {
        int32_t id = 0;
        ControlKind kind = ControlKind::kLabel;
        uint32_t style = 0;
        std::u16string text;
        bool checked = false;
        std::vector<std::u16string> items;
        // -1 means no item is picked, and ComboReset puts it back to -1.
        int32_t selection = -1;
        int32_t limit = 0;  // 0: no limit
        // Unit positions in `text`. SetControlText resets both to 0, and EditSetSelection keeps
        // them within 0..text length.
        int32_t selStart = 0;
        int32_t selEnd = 0;
        SurfaceObject font = 0;
        SurfaceRect rect{};
        SurfaceRect mark{};  // a picture's MarkPicture
    };
    // One modal run. `ended` and `result` come from EndDialog, or from RunModal when the run is
    // cancelled.
    struct Dialog {
        const DialogTemplate* dialog = nullptr;
        WindowHandle owner = 0;
        DialogProc proc = nullptr;
        intptr_t param = 0;
        bool ended = false;
        intptr_t result = 0;
        uint32_t prepareFlags = 0;
        bool prepared = false;
        // Its rectangle on the screen: at first its template's size, a pixel
        // a unit, at the origin; then where MoveDialog put it.
        SurfaceRect place{};
        bool moved = false;
        int32_t focus = 0;
        std::vector<Control> controls;
        // One SetScrollInfo call, kept in argument order. Its last flag is dropped.
        struct Scroll {
            int32_t minimum, maximum, position, page;
        };
        std::vector<Scroll> scrolls;  // every SetScrollInfo, in order
    };

    // What the test chooses.
    Surface* surface = nullptr;  // the dialogs' own surface (GetDC)
    // What GetClientRect returns for every window, dialog or not.
    SurfaceRect client = {0, 0, 240, 294};
    // The rectangle on the screen of every window that owns a dialog; empty
    // by default, as for a dialog without an owner.
    SurfaceRect ownerRect{};
    int32_t scrollBarWidth = 13;
    // Packed as GetDialogBaseUnits returns it: 4 in the low 16 bits and 8 in the high 16 bits.
    uint32_t baseUnits = 4 | (8 << 16);
    int32_t pixelsPerInch = 96;
    int32_t edgeX = 2;
    int32_t edgeY = 2;
    // The font a control without a font of its own reports (the dialog's).
    LogicalFont dialogFont{};
    // Runs while the dialog is modal, after kWmInitDialog.
    std::function<void(WindowHandle dialog)> script;

    // What the test reads afterwards: every dialog run, in order.
    std::vector<Dialog> runs;
    // GetDC counts up only when it hands out a surface, and ReleaseDC counts down only for a
    // non-null one. After a test that released every DC it got, this is 0 again.
    int32_t dcsOut = 0;

    // Get(handle) is looked up again after each call into `proc`. A procedure that opens another
    // dialog pushes onto `runs`, and that can move every Dialog, so a reference kept across the
    // call could dangle.
    intptr_t RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                      intptr_t param) override {
        Dialog run;
        run.dialog = &dialog;
        run.owner = owner;
        run.proc = proc;
        run.place = SurfaceRect{0, 0, dialog.width, dialog.height};
        run.param = param;
        for (int32_t i = 0; i < dialog.controlCount; ++i) {
            const DialogControl& c = dialog.controls[i];
            Control control;
            control.id = c.id;
            control.kind = c.kind;
            control.style = c.style;
            // A control without template text gets an empty string, so reads never meet null.
            control.text = c.text != nullptr ? c.text : u"";
            control.rect = SurfaceRect{c.x, c.y, c.x + c.width, c.y + c.height};
            run.controls.push_back(control);
        }
        // The run is pushed before kWmInitDialog, so the procedure can already reach its controls
        // through the handle.
        runs.push_back(run);
        const WindowHandle handle = HandleOf(runs.size() - 1);
        proc(handle, kWmInitDialog, 0, param);
        // A dialog that ended during kWmInitDialog never sees the script.
        if (script && !Get(handle).ended)
            script(handle);
        if (!Get(handle).ended)
            proc(handle, kWmCommand, kIdCancel, 0);  // the user closes it
        Dialog& done = Get(handle);
        // A procedure that ignores the cancel still ends here, with kIdCancel as the result.
        if (!done.ended) {
            done.ended = true;
            done.result = kIdCancel;
        }
        proc(handle, kWmDestroy, 0, 0);
        // After the run, DialogParam for this handle answers 0.
        Get(handle).param = 0;  // the run is over
        return Get(handle).result;
    }

    // Sends `message` to the open dialog's procedure.
    intptr_t Send(WindowHandle dialog, uint32_t message, uintptr_t wParam = 0,
                  intptr_t lParam = 0) {
        return Get(dialog).proc(dialog, message, wParam, lParam);
    }
    // A click on a button: radio buttons check themselves and clear the
    // others, then the procedure hears of it.
    void Click(WindowHandle dialog, int32_t id) {
        // Every radio button in the dialog is one group: clicking one checks it and clears all the
        // others, whatever their ids. The procedure then hears of the click.
        Control* c = Find(dialog, id);
        if (c != nullptr && c->kind == ControlKind::kRadioButton) {
            for (Control& other : Get(dialog).controls)
                if (other.kind == ControlKind::kRadioButton)
                    other.checked = other.id == id;
        }
        // The id goes in the low word and the notification in the high word, as MakeWord packs
        // them.
        Send(dialog, kWmCommand, Command(id, kNotifyClicked));
    }
    // The user picks item `index` of a list.
    void Pick(WindowHandle dialog, int32_t id, int32_t index) {
        if (Control* c = Find(dialog, id))
            c->selection = index;
        Send(dialog, kWmCommand, Command(id, kNotifySelChange));
    }
    static uintptr_t Command(int32_t id, uint32_t notification) {
        return MakeWord(static_cast<uint32_t>(id), notification);
    }

    // There is no bounds check, so the handle must be one that this host handed out.
    Dialog& Get(WindowHandle dialog) { return runs[static_cast<size_t>(dialog - kFirstHandle)]; }
    Control* Find(WindowHandle dialog, int32_t id) {
        for (Control& c : Get(dialog).controls)
            if (c.id == id)
                return &c;
        return nullptr;
    }
    static WindowHandle HandleOf(size_t run) { return kFirstHandle + run; }

    // DialogHost
    void EndDialog(WindowHandle dialog, intptr_t result) override {
        Get(dialog).ended = true;
        Get(dialog).result = result;
    }
    intptr_t DialogParam(WindowHandle dialog) override {
        const size_t run = static_cast<size_t>(dialog - kFirstHandle);
        // Unlike Get, this checks both ends of the range. An unknown handle gives 0 instead of
        // indexing past `runs`.
        return dialog >= kFirstHandle && run < runs.size() ? runs[run].param : 0;
    }
    WindowHandle GetOwner(WindowHandle dialog) override { return Get(dialog).owner; }
    void PrepareDialog(WindowHandle dialog, uint32_t flags) override {
        Get(dialog).prepared = true;
        Get(dialog).prepareFlags = flags;
    }
    // A window that owns a dialog gets `ownerRect`, but the loop goes on, so a dialog's own handle
    // found later still wins. A window that matches nothing gets an empty rect.
    void GetWindowRect(WindowHandle window, SurfaceRect* out) override {
        *out = SurfaceRect{};
        for (size_t i = 0; i < runs.size(); ++i) {
            if (HandleOf(i) == window) {
                *out = runs[i].place;
                return;
            }
            if (runs[i].owner == window)
                *out = ownerRect;
        }
    }
    void MoveDialog(WindowHandle dialog, const SurfaceRect& place) override {
        Get(dialog).place = place;
        Get(dialog).moved = true;
    }
    Surface* GetDC(WindowHandle) override {
        if (surface != nullptr)
            ++dcsOut;
        return surface;
    }
    void ReleaseDC(WindowHandle, Surface* s) override {
        if (s != nullptr)
            --dcsOut;
    }
    void GetClientRect(WindowHandle, SurfaceRect* out) override { *out = client; }
    int32_t ScrollBarWidth() override { return scrollBarWidth; }
    void SetScrollInfo(WindowHandle dialog, int32_t minimum, int32_t maximum, int32_t position,
                       int32_t page, bool) override {
        Get(dialog).scrolls.push_back(Dialog::Scroll{minimum, maximum, position, page});
    }
    uint32_t GetDialogBaseUnits() override { return baseUnits; }
    int32_t PixelsPerInchY() override { return pixelsPerInch; }
    void EdgeSize(int32_t* cx, int32_t* cy) override {
        *cx = edgeX;
        *cy = edgeY;
    }
    bool HasControl(WindowHandle dialog, int32_t id) override {
        return Find(dialog, id) != nullptr;
    }
    void SetControlText(WindowHandle dialog, int32_t id, const char16_t* text) override {
        if (Control* c = Find(dialog, id)) {
            c->text = text != nullptr ? text : u"";
            // New text puts the caret at the start, as a real edit control does after its text is
            // set.
            c->selStart = c->selEnd = 0;
        }
    }
    int32_t GetControlText(WindowHandle dialog, int32_t id, char16_t* buffer,
                           int32_t capacity) override {
        const Control* c = Find(dialog, id);
        return Copy(c != nullptr ? c->text : std::u16string(), buffer, capacity);
    }
    void SetControlFont(WindowHandle dialog, int32_t id, SurfaceObject font) override {
        if (Control* c = Find(dialog, id))
            c->font = font;
    }
    // Every control reports the dialog's font, `dialogFont`.
    void GetControlFont(WindowHandle dialog, int32_t id, LogicalFont* out) override {
        // SetControlFont is not reflected here. A known control reports `dialogFont`, and an
        // unknown one reports a default LogicalFont.
        const Control* c = Find(dialog, id);
        *out = c == nullptr ? LogicalFont{} : dialogFont;
    }
    void MoveControl(WindowHandle dialog, int32_t id, int32_t x, int32_t y, int32_t width,
                     int32_t height) override {
        if (Control* c = Find(dialog, id))
            c->rect = SurfaceRect{x, y, x + width, y + height};
    }
    void GetControlRect(WindowHandle dialog, int32_t id, SurfaceRect* out) override {
        const Control* c = Find(dialog, id);
        *out = c != nullptr ? c->rect : SurfaceRect{};
    }
    void SetFocus(WindowHandle dialog, int32_t id) override {
        if (Find(dialog, id) != nullptr)
            Get(dialog).focus = id;
    }
    void MarkPicture(WindowHandle dialog, int32_t id, const SurfaceRect& part) override {
        if (Control* c = Find(dialog, id))
            c->mark = part;
    }
    bool GetCheck(WindowHandle dialog, int32_t id) override {
        const Control* c = Find(dialog, id);
        return c != nullptr && c->checked;
    }
    void SetCheck(WindowHandle dialog, int32_t id, bool checked) override {
        if (Control* c = Find(dialog, id))
            c->checked = checked;
    }
    void ComboReset(WindowHandle dialog, int32_t id) override {
        if (Control* c = Find(dialog, id)) {
            c->items.clear();
            c->selection = -1;
        }
    }
    int32_t ComboAdd(WindowHandle dialog, int32_t id, const char16_t* text) override {
        Control* c = Find(dialog, id);
        // A sorted list inserts after any equal items, comparing with ASCII case folded. With
        // "apple" and "Cherry" present, adding "banana" goes to index 1, and that index is
        // returned.
        if (c == nullptr)
            return -1;
        const std::u16string item = text != nullptr ? text : u"";
        size_t at = c->items.size();
        if ((c->style & kStyleSorted) != 0) {
            at = 0;
            // Using <= keeps items that fold equal in the order they were added.
            while (at < c->items.size() && Fold(c->items[at]) <= Fold(item))
                ++at;
        }
        c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return static_cast<int32_t>(at);
    }
    // The first item whose folded start matches is selected. An empty prefix picks item 0 if the
    // list has any item, and nothing matching leaves the selection as it was.
    int32_t ComboSelectPrefix(WindowHandle dialog, int32_t id, const char16_t* prefix) override {
        Control* c = Find(dialog, id);
        if (c == nullptr || prefix == nullptr)
            return -1;
        const std::u16string wanted = Fold(prefix);
        for (size_t i = 0; i < c->items.size(); ++i) {
            if (Fold(c->items[i]).compare(0, wanted.size(), wanted) == 0) {
                c->selection = static_cast<int32_t>(i);
                return c->selection;
            }
        }
        return -1;
    }
    int32_t ComboSelection(WindowHandle dialog, int32_t id) override {
        const Control* c = Find(dialog, id);
        return c != nullptr ? c->selection : -1;
    }
    int32_t ComboCount(WindowHandle dialog, int32_t id) override {
        const Control* c = Find(dialog, id);
        return c != nullptr ? static_cast<int32_t>(c->items.size()) : 0;
    }
    int32_t ComboItemText(WindowHandle dialog, int32_t id, int32_t index, char16_t* buffer,
                          int32_t capacity) override {
        const Control* c = Find(dialog, id);
        if (c == nullptr || index < 0 || index >= static_cast<int32_t>(c->items.size()))
            return Copy(std::u16string(), buffer, capacity);
        return Copy(c->items[static_cast<size_t>(index)], buffer, capacity);
    }
    void EditLimitText(WindowHandle dialog, int32_t id, int32_t units) override {
        if (Control* c = Find(dialog, id))
            c->limit = units;
    }
    void EditSetSelection(WindowHandle dialog, int32_t id, int32_t start, int32_t end) override {
        if (Control* c = Find(dialog, id)) {
            const auto length = static_cast<int32_t>(c->text.size());
            // A position below 0 or past the end becomes the text length. With text "abc", (0, -1)
            // selects units 0..3.
            c->selStart = start < 0 || start > length ? length : start;
            c->selEnd = end < 0 || end > length ? length : end;
        }
    }
    void EditGetSelection(WindowHandle dialog, int32_t id, int32_t* start, int32_t* end) override {
        const Control* c = Find(dialog, id);
        *start = c != nullptr ? c->selStart : 0;
        *end = c != nullptr ? c->selEnd : 0;
    }
    void EditReplaceSelection(WindowHandle dialog, int32_t id, const char16_t* text) override {
        Control* c = Find(dialog, id);
        if (c == nullptr || text == nullptr)
            return;
        // The selection may run backwards, so its two ends are ordered first.
        const int32_t from = std::min(c->selStart, c->selEnd);
        const int32_t to = std::max(c->selStart, c->selEnd);
        std::u16string insert = text;
        const auto kept = static_cast<int32_t>(c->text.size()) - (to - from);
        // Text beyond the limit is cut from the insert. With a limit of 5, text "abcd" and
        // selection 1..2, three units are kept, so "xyz" shrinks to "xy", giving "axycd" with the
        // caret at 3.
        if (c->limit > 0 && kept + static_cast<int32_t>(insert.size()) > c->limit)
            insert.resize(static_cast<size_t>(std::max(0, c->limit - kept)));
        c->text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), insert);
        c->selStart = c->selEnd = from + static_cast<int32_t>(insert.size());
    }

  private:
    static constexpr WindowHandle kFirstHandle = 0x7000;

    // Only ASCII A-Z are folded. Hebrew and other letters compare as they are.
    static std::u16string Fold(std::u16string s) {
        for (char16_t& ch : s)
            if (ch >= u'A' && ch <= u'Z')
                ch = static_cast<char16_t>(ch - u'A' + u'a');
        return s;
    }
    // Writes at most capacity-1 units plus a 0 and returns the count without the 0. "hello" into a
    // capacity of 3 gives "he" and returns 2. A null buffer or a capacity of 0 or less writes
    // nothing and returns 0.
    static int32_t Copy(const std::u16string& text, char16_t* buffer, int32_t capacity) {
        if (buffer == nullptr || capacity <= 0)
            return 0;
        const auto n =
            static_cast<int32_t>(std::min(text.size(), static_cast<size_t>(capacity - 1)));
        text.copy(buffer, static_cast<size_t>(n));
        buffer[n] = 0;
        return n;
    }
};

}  // namespace tav::test
