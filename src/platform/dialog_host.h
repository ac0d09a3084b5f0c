// DialogHost: what the program's dialog procedures ask of their dialogs.
//
// A dialog is described by a template (its caption, its size in dialog
// units and its controls, each with a numeric ID), run modally by the host,
// and driven by a procedure of the program that takes the program's own
// messages (messages.h): kWmInitDialog first, then commands from its
// controls, size, paint, keys, the scroll bar and taps for dialogs that draw
// their own client area, kWmDestroy last. The procedure reaches its controls
// only through this interface, by ID; an operation on an ID the dialog does
// not have finds nothing and does nothing (reads give empty text, no
// selection, not checked).
//
// The Qt layer builds the dialogs from the templates; tests use a fake that
// keeps every control's state in memory and lets a script drive the dialog.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/surface.h"

namespace tav {

// Kinds of control a template can hold.
enum class ControlKind : uint8_t {
    kLabel,            // static text
    kPicture,          // static bitmap: `bitmap` names the picture, shown at its own size
    kEdit,             // one line of editable text (kStyleMultiLine: several)
    kDropDownList,     // combo box: a list that opens below a field showing the selection
    kSimpleCombo,      // combo box: an edit field over a list that is always open
    kRadioButton,      // automatic radio button: checking one clears its group's others
    kOwnerDrawButton,  // a button the procedure draws (kWmDrawItem)
};

// Style bits of a control, as the program's templates give them.
constexpr uint32_t kStyleCentre = 0x0001;          // labels: centred text
constexpr uint32_t kStyleRight = 0x0002;           // edits: right-aligned text
constexpr uint32_t kStyleMultiLine = 0x0004;       // edits: several lines
constexpr uint32_t kStyleReadingOrder = 0x0008;    // edits: text in reading order, aligned by
                                                   // its direction (else display order)
constexpr uint32_t kStyleReadOnly = 0x0010;        // edits: read and selected, never typed into
constexpr uint32_t kStyleTabStop = 0x0020;         // pictures: Tab reaches them; their keys go
                                                   // to the procedure (kWmKeyDown, kWmChar
                                                   // with the picture's ID in lParam)
constexpr uint32_t kStyleSorted = 0x0100;          // combo boxes: items kept in text order
constexpr uint32_t kStyleAutoHScroll = 0x0080;     // edits: the text scrolls sideways
constexpr uint32_t kStyleVerticalScroll = 0x0040;  // lists and edits: a vertical scroll bar

// PrepareDialog's flags for the dialogs that filled the handheld's screen
// (Choose Font, Choose Section): sized to it, full screen, input panel
// down, no menu bar.
constexpr uint32_t kPrepareFullScreen = 0x1E;

struct DialogControl {
    int32_t id;  // -1 for controls the procedure never addresses
    ControlKind kind;
    uint32_t style;
    int32_t x, y, width, height;  // dialog units
    const char16_t* text;         // its text, or nullptr
    uint16_t bitmap;              // kPicture: the picture's resource ID
};

struct DialogTemplate {
    uint16_t id;  // the dialog's resource ID
    const char16_t* caption;
    int32_t width, height;  // dialog units
    bool okButton;          // an OK button (the handheld had it in the caption bar)
    const DialogControl* controls;
    int32_t controlCount;
};

// A dialog procedure: the program's messages in, a result out. For
// kWmInitDialog lParam is the parameter RunModal was given; the dialog
// keeps it (DialogParam), so a procedure holds the state of its run there
// rather than in a global.
using DialogProc = intptr_t (*)(WindowHandle dialog, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

// What kWmDrawItem's lParam points to: an owner-drawn control to paint.
struct DrawItem {
    int32_t controlId;
    Surface* surface;  // draws on the control; valid during the message
    SurfaceRect rect;  // the control's area on that surface
};

// Control notifications, in the high word of kWmCommand's wParam (the
// control's ID is in the low word).
constexpr uint32_t kNotifyClicked = 0;     // a button was pressed
constexpr uint32_t kNotifySelChange = 1;   // a list's selection changed
constexpr uint32_t kNotifySetFocus = 3;    // a list got the keyboard focus
constexpr uint32_t kNotifyEditChange = 5;  // an edit field's text changed

class DialogHost {
  public:
    virtual ~DialogHost() = default;

    // Runs `dialog` modally over `owner` and returns the result the
    // procedure gave EndDialog (kIdCancel when the user closed it otherwise).
    virtual intptr_t RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                              intptr_t param) = 0;
    // Ends the modal run of `dialog` with `result`; kWmDestroy follows.
    virtual void EndDialog(WindowHandle dialog, intptr_t result) = 0;
    // The parameter RunModal was given for `dialog`, from before
    // kWmInitDialog to after kWmDestroy; 0 for a handle that is no open
    // dialog.
    virtual intptr_t DialogParam(WindowHandle dialog) = 0;
    // The window that owns `dialog`.
    virtual WindowHandle GetOwner(WindowHandle dialog) = 0;

    // The full-screen preparation of the dialogs that fill the screen: with
    // the FullScreen switch the dialog covers the screen once shown (whatever
    // MoveDialog set), otherwise it stays a normal dialog, of its template's
    // size unless its procedure moves it. `flags` as the program passes them.
    virtual void PrepareDialog(WindowHandle dialog, uint32_t flags) = 0;
    // A window's rectangle on the screen, its frame left out: an open
    // dialog's, or that of the window owning one (GetOwner); empty for any
    // other window.
    virtual void GetWindowRect(WindowHandle window, SurfaceRect* out) = 0;
    // Moves and sizes the open dialog `dialog` to `place`, a rectangle on
    // the screen as GetWindowRect gives them.
    virtual void MoveDialog(WindowHandle dialog, const SurfaceRect& place) = 0;

    // The dialog's own client area, for dialogs that draw it themselves:
    // a surface (valid until ReleaseDC), its rectangle, and the dialog's
    // vertical scroll bar beside it.
    virtual Surface* GetDC(WindowHandle dialog) = 0;
    virtual void ReleaseDC(WindowHandle dialog, Surface* surface) = 0;
    virtual void GetClientRect(WindowHandle dialog, SurfaceRect* out) = 0;
    // How much of the client area a vertical scroll bar covers (0 where it
    // stands beside the client area).
    virtual int32_t ScrollBarWidth() = 0;
    virtual void SetScrollInfo(WindowHandle dialog, int32_t minimum, int32_t maximum,
                               int32_t position, int32_t page, bool redraw) = 0;

    // Dialog base units: the horizontal in the low word, the vertical in
    // the high word; a dialog unit is a quarter (across) and an eighth
    // (down) of them.
    virtual uint32_t GetDialogBaseUnits() = 0;

    // The screen's pixels per inch down (96 on an ordinary desktop), and the
    // width and height of a control's sunken edge in pixels.
    virtual int32_t PixelsPerInchY() = 0;
    virtual void EdgeSize(int32_t* cx, int32_t* cy) = 0;

    // Controls by ID.
    virtual bool HasControl(WindowHandle dialog, int32_t id) = 0;
    virtual void SetControlText(WindowHandle dialog, int32_t id, const char16_t* text) = 0;
    // Copies at most capacity - 1 units of the control's text and a 0 into
    // `buffer`; returns the number of units copied (0 for no control).
    virtual int32_t GetControlText(WindowHandle dialog, int32_t id, char16_t* buffer,
                                   int32_t capacity) = 0;
    // Draws the control's text in `font`, a font made on the dialog's own
    // surface (GetDC); 0 gives the control its default font back. The font
    // stays the caller's to delete, after the control no longer uses it.
    virtual void SetControlFont(WindowHandle dialog, int32_t id, SurfaceObject font) = 0;
    // The control's font as a logical font (out); all 0 for the default.
    virtual void GetControlFont(WindowHandle dialog, int32_t id, LogicalFont* out) = 0;
    virtual void MoveControl(WindowHandle dialog, int32_t id, int32_t x, int32_t y, int32_t width,
                             int32_t height) = 0;
    // The control's rectangle in the dialog's client coordinates (out).
    virtual void GetControlRect(WindowHandle dialog, int32_t id, SurfaceRect* out) = 0;
    virtual void SetFocus(WindowHandle dialog, int32_t id) = 0;
    // Marks `part` of picture `id` (pixels from the picture's top-left) as
    // where the keyboard stands on it, shown while the picture has the
    // focus; an empty rectangle takes the mark away.
    virtual void MarkPicture(WindowHandle dialog, int32_t id, const SurfaceRect& part) = 0;

    // Buttons.
    virtual bool GetCheck(WindowHandle dialog, int32_t id) = 0;
    virtual void SetCheck(WindowHandle dialog, int32_t id, bool checked) = 0;

    // Combo boxes. Items are added in text order when the control is sorted.
    virtual void ComboReset(WindowHandle dialog, int32_t id) = 0;
    // Returns the new item's index, or -1.
    virtual int32_t ComboAdd(WindowHandle dialog, int32_t id, const char16_t* text) = 0;
    // Selects the first item (from the top) whose text begins with `prefix`,
    // ignoring case; returns its index, or -1 with the selection unchanged.
    virtual int32_t ComboSelectPrefix(WindowHandle dialog, int32_t id, const char16_t* prefix) = 0;
    // The selected item's index, or -1.
    virtual int32_t ComboSelection(WindowHandle dialog, int32_t id) = 0;
    virtual int32_t ComboCount(WindowHandle dialog, int32_t id) = 0;
    // Copies item `index`'s text as GetControlText does; 0 for no such item.
    virtual int32_t ComboItemText(WindowHandle dialog, int32_t id, int32_t index, char16_t* buffer,
                                  int32_t capacity) = 0;

    // Edit fields. Positions count UTF-16 units; a selection end of -1 means
    // the end of the text.
    virtual void EditLimitText(WindowHandle dialog, int32_t id, int32_t units) = 0;
    virtual void EditSetSelection(WindowHandle dialog, int32_t id, int32_t start, int32_t end) = 0;
    virtual void EditGetSelection(WindowHandle dialog, int32_t id, int32_t* start,
                                  int32_t* end) = 0;
    // Replaces the selection (or inserts at the caret) with `text`; the
    // caret then stands after it.
    virtual void EditReplaceSelection(WindowHandle dialog, int32_t id, const char16_t* text) = 0;
};

// The state record of type T that a procedure keeps with its open `dialog`
// (the parameter RunModal was given: the address of that record); nullptr
// without a host or for a handle that is no open dialog.
template <typename T>
T* DialogState(DialogHost* host, WindowHandle dialog) {
    return host != nullptr ? reinterpret_cast<T*>(host->DialogParam(dialog)) : nullptr;
}

}  // namespace tav
