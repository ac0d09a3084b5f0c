// The reader's main window: the Qt counterpart of the handheld's window
// with its command bar, scroll bar and client area.
//
// It owns nothing of the program's behaviour: it builds the bar, the menu
// and the shortcuts from the command table, turns Qt's events into the program's messages
// for MainWindowProc, and implements the WindowHost the core reaches back
// through. The view's pixels live in a QtSurface back buffer that the core
// paints and the view widget shows.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "platform/window_host.h"
#include "qt/qt_surface.h"

class QAction;

namespace tav::qt {

class ResultsPane;

class ReaderWindow;

// The client area: shows the back buffer and reports keys, taps, the wheel
// and its size to the window.
class ViewWidget : public QWidget {
  public:
    explicit ViewWidget(ReaderWindow* owner);
    QtSurface& surface() { return *surface_; }

    // Makes the next paint event ask the program to paint first (after a
    // new size, or once the window is created); other paint events only
    // show what the program painted last.
    void RequestProgramPaint() { programPaint_ = true; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab stays a key

  private:
    ReaderWindow* owner_;
    std::unique_ptr<QtSurface> surface_;
    int wheelRemainder_ = 0;
    int zoomRemainder_ = 0;
    bool programPaint_ = true;
    bool firstFrameDrawn_ = false;
    // The left button's press: where, how many clicks it counts (a press
    // soon after a double click is the third), whether it extends with
    // Shift, and whether it has become a drag.
    QPoint pressAt_;
    int clicks_ = 0;
    bool extends_ = false;
    bool dragging_ = false;
    QElapsedTimer lastDoubleClick_;
    QPoint lastPointer_;
    QTimer autoScroll_;  // drags again while the pointer is outside the view
    void SendPress(QMouseEvent* event, int clicks);
};

// The program's virtual key (kVkReturn ...) for the Qt key `key`, or 0 for
// keys the program does not know.
uint32_t VirtualKeyOf(int key);

// The program's scroll-bar code (kSbLineUp ...) for a QAbstractSlider
// action; false for an action the program has no code for.
bool ScrollCodeOf(int action, uint32_t* code);

// The parameter of a tap at `p` (a coordinate left of or above the widget
// as 0), and of a size message for `widget`'s size.
intptr_t PointParameter(QPoint p);
// The parameter of a drag to `p`, which may lie outside the widget: x and y
// as signed 16-bit words.
intptr_t DragParameter(QPoint p);
intptr_t SizeParameter(const QWidget* widget);

// The whole wheel notches (120 units each, positive up) that `delta` adds
// to the turn `*remainder` kept from smooth wheels; keeps what is left over.
int WheelNotches(int* remainder, int delta);

class ReaderWindow : public QMainWindow, public WindowHost {
  public:
    ReaderWindow();
    ~ReaderWindow() override;

    WindowHandle handle() const { return reinterpret_cast<WindowHandle>(this); }
    ViewWidget* view() { return view_; }
    // The search results list, once the Search Results command showed it.
    ResultsPane* results() { return results_; }
    QScrollBar* scrollBar() { return scrollBar_; }
    QAction* action(uint16_t command) const;
    // The "Go" menu, which F10, Alt+G, the menu key and a right click open.
    QMenu* goMenu() { return goMenu_; }
    void OpenGoMenu(const QPoint& globalPos);
    void ToggleFullScreen();
    // Shows in the frame and the Today button what the program now shows
    // (after every message; tests call it after changing the lesson directly).
    void ShowWhereTheReaderIs();
    // Enables the menu items, keys and buttons of the commands that can run
    // now (after every message; tests call it after changing state directly).
    void UpdateCommandStates();
    // Shows the window where it was at the end of the last run (size,
    // place, maximised or full screen), its frame kept within the screens
    // there are now; where nothing is stored, as it is. With
    // `forceFullScreen` (the FullScreen switch) full screen whatever was
    // stored: the stored place is only where leaving full screen goes, and
    // the end of the run does not store the forced place as the user's.
    void ShowAtStoredPlace(bool forceFullScreen = false);

    // Sends the creation message and the first size once the window is
    // laid out; the core then creates the MainView in the client area.
    void Create();

    // Hands one message to the main window procedure, then shows whatever
    // it painted. Messages after the window's destruction are dropped.
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool destroyed() const { return destroyed_; }
    // Whether the page is read light on dark (SetNight); dialogs follow it.
    bool night() const { return night_; }
    // Whether the program asked its message loop to end, and with what code.
    // A request made before the loop runs (or inside a nested loop, such as
    // a message box's) is kept here so the loop is never entered afterwards.
    bool quitRequested() const { return quitRequested_; }
    // The window is gone or going: the reader is on its way out.
    bool ending() const { return destroyed_ || quitRequested_; }
    int32_t exitCode() const { return exitCode_; }

    // Ends the reader the orderly way (as message 0x3FF does); once the
    // window is gone, only ends the loop.
    void RequestQuit();

    // What can wait until the window has shown its first frame (the icon),
    // done from the loop once that frame is drawn.
    void AfterFirstFrame();
    // Makes the reader end the orderly way, instead of going on, once its
    // first frame is drawn (bench/run.sh times start-ups to that point).
    // `check`: before ending, the page on the display is compared with the
    // page painted afresh, and the count of pixels apart told on stderr
    // (-1 when the display's pixels cannot be read).
    void EndAfterFirstFrame(bool check) {
        endAfterFirstFrame_ = true;
        checkFirstFrame_ = check;
    }
    bool created() const { return created_; }

    // Carries out the program's answer to a second launch (AnswerSecondLaunch)
    // and says what it did: "today" after the Today command, "busy" for a
    // dialog in front, "raised" after bringing the window to the front,
    // "ending" when the window is gone.
    QByteArray AnswerLaunch();

    // WindowHost
    Surface* GetDC(WindowHandle window) override;
    void ReleaseDC(WindowHandle window, Surface* surface) override;
    void GetClientRect(WindowHandle window, SurfaceRect* out) override;
    void SetMenuCheck(WindowHandle window, uint16_t id, bool checked) override;
    bool GetMenuCheck(WindowHandle window, uint16_t id) override;
    void SetScrollInfo(WindowHandle window, int32_t minimum, int32_t maximum, int32_t position,
                       int32_t page, bool redraw) override;
    void SetNight(WindowHandle window, bool on) override;
    bool DesktopPrefersDark() override;
    void ShowSearchResults(WindowHandle window, uint32_t count) override;
    bool SearchResultsShown(WindowHandle window) override;
    void DestroyWindow(WindowHandle window) override;
    void PostQuitMessage(int32_t exitCode) override;
    intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The mouse's back and forward buttons, anywhere in the window.
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildBar();
    // `wanted` moved and shrunk so that the window's frame lies on the
    // screen it is (mostly) on, with the frame's widths as known now.
    WindowPlacement OnScreen(const WindowPlacement& wanted) const;
    void OnScrollAction(int action);
    void OnCommand(uint16_t id);
    // Runs command `id` when `action` is triggered, and keeps its enabled
    // state with IsCommandAvailable.
    void AddCommand(uint16_t id, QAction* action);

    ViewWidget* view_;
    // Pixels of the view on the display that differ from the page painted
    // afresh, or -1 when the display's cannot be read.
    int FirstFramePixelsApart();
    QScrollBar* scrollBar_;
    QToolBar* bar_;
    QMenu* goMenu_ = nullptr;
    QToolButton* goButton_ = nullptr;
    ResultsPane* results_ = nullptr;
    QAction* todayButton_ = nullptr;
    std::map<uint16_t, QAction*> actions_;  // menu items and tool buttons by command
    std::vector<std::pair<uint16_t, QAction*>> commandActions_;  // every one of them
    std::map<uint16_t, bool> checks_;  // the check marks as the program set them
    int32_t scrollPosition_ = 0;
    bool created_ = false;
    bool destroyed_ = false;
    bool night_ = false;
    bool quitRequested_ = false;
    bool endAfterFirstFrame_ = false;
    bool checkFirstFrame_ = false;
    bool placeForced_ = false;         // full screen by the switch: not the user's place
    bool checkFrameOnScreen_ = false;  // once the desktop has framed a restored window
    int32_t exitCode_ = 0;
    // The lesson assistive technology was last told about.
    const void* announcedDocument_ = nullptr;
    uint16_t announcedLesson_ = 0;
};

}  // namespace tav::qt
