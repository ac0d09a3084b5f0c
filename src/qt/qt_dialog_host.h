// The DialogHost of the Qt layer: dialogs built from the program's
// templates, with Qt widgets for their controls, run modally; Qt's events
// become the program's messages to the dialog procedure.
//
// Window handles of the Qt layer are widget addresses, so a dialog's handle
// is its QDialog's and message boxes can be owned by it. Dialog units follow
// the dialog font's metrics as on the handheld (a quarter of the average
// character width across, an eighth of the line height down). A dialog
// without controls draws its whole client area itself, on a back buffer
// beside a vertical scroll bar, the way the main window's view does.
#pragma once

#include <QDialog>
#include <QPointer>
#include <map>
#include <memory>
#include <set>

#include "platform/dialog_host.h"
#include "qt/qt_surface.h"

class QDialogButtonBox;
class QScrollBar;
class QWidget;

namespace tav::qt {

// What the host tells of its widgets to the rest of the Qt layer: the
// template ID of the dialog `widget` is or stands in (0 outside a dialog),
// the bitmap of a picture control (0 for anything else), and whether it is
// the client area of a dialog that draws it itself.
uint16_t DialogTemplateOf(const QWidget* widget);
uint16_t PictureBitmapOf(const QWidget* widget);
bool IsDrawnClient(const QWidget* widget);

class QtDialogHost final : public DialogHost {
  public:
    QtDialogHost();
    ~QtDialogHost() override;
    QtDialogHost(const QtDialogHost&) = delete;
    QtDialogHost& operator=(const QtDialogHost&) = delete;

    // The dialog shown at the moment, or nullptr (for tests that drive it).
    QDialog* ActiveDialog() const;

    intptr_t RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                      intptr_t param) override;
    void EndDialog(WindowHandle dialog, intptr_t result) override;
    intptr_t DialogParam(WindowHandle dialog) override;
    WindowHandle GetOwner(WindowHandle dialog) override;
    void PrepareDialog(WindowHandle dialog, uint32_t flags) override;
    void GetWindowRect(WindowHandle window, SurfaceRect* out) override;
    void MoveDialog(WindowHandle dialog, const SurfaceRect& place) override;
    Surface* GetDC(WindowHandle dialog) override;
    void ReleaseDC(WindowHandle dialog, Surface* surface) override;
    void GetClientRect(WindowHandle dialog, SurfaceRect* out) override;
    int32_t ScrollBarWidth() override { return 0; }
    void SetScrollInfo(WindowHandle dialog, int32_t minimum, int32_t maximum, int32_t position,
                       int32_t page, bool redraw) override;
    uint32_t GetDialogBaseUnits() override;
    int32_t PixelsPerInchY() override;
    void EdgeSize(int32_t* cx, int32_t* cy) override;
    bool HasControl(WindowHandle dialog, int32_t id) override;
    void SetControlText(WindowHandle dialog, int32_t id, const char16_t* text) override;
    int32_t GetControlText(WindowHandle dialog, int32_t id, char16_t* buffer,
                           int32_t capacity) override;
    void SetControlFont(WindowHandle dialog, int32_t id, SurfaceObject font) override;
    void GetControlFont(WindowHandle dialog, int32_t id, LogicalFont* out) override;
    void MoveControl(WindowHandle dialog, int32_t id, int32_t x, int32_t y, int32_t width,
                     int32_t height) override;
    void GetControlRect(WindowHandle dialog, int32_t id, SurfaceRect* out) override;
    void SetFocus(WindowHandle dialog, int32_t id) override;
    void MarkPicture(WindowHandle dialog, int32_t id, const SurfaceRect& part) override;
    bool GetCheck(WindowHandle dialog, int32_t id) override;
    void SetCheck(WindowHandle dialog, int32_t id, bool checked) override;
    void ComboReset(WindowHandle dialog, int32_t id) override;
    int32_t ComboAdd(WindowHandle dialog, int32_t id, const char16_t* text) override;
    int32_t ComboSelectPrefix(WindowHandle dialog, int32_t id, const char16_t* prefix) override;
    int32_t ComboSelection(WindowHandle dialog, int32_t id) override;
    int32_t ComboCount(WindowHandle dialog, int32_t id) override;
    int32_t ComboItemText(WindowHandle dialog, int32_t id, int32_t index, char16_t* buffer,
                          int32_t capacity) override;
    void EditLimitText(WindowHandle dialog, int32_t id, int32_t units) override;
    void EditSetSelection(WindowHandle dialog, int32_t id, int32_t start, int32_t end) override;
    void EditGetSelection(WindowHandle dialog, int32_t id, int32_t* start, int32_t* end) override;
    void EditReplaceSelection(WindowHandle dialog, int32_t id, const char16_t* text) override;

    class Dialog;
    class Control;

  private:
    Dialog* Find(WindowHandle dialog) const;
    // The control `id` of the open dialog `dialog`, or nullptr.
    Control* ControlOf(WindowHandle dialog, int32_t id) const;

    std::map<WindowHandle, Dialog*> open_;     // the dialogs being run
    std::map<WindowHandle, intptr_t> params_;  // what RunModal was given for each
    std::set<WindowHandle> prepared_;          // those PrepareDialog was asked for
};

}  // namespace tav::qt
