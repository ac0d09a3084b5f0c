#include "qt/reader_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "app/commands.h"
#include "app/desktop.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "qt/png_picture.h"
#include "qt/reader_style.h"
#include "qt/results_pane.h"
#include "qt/single_instance.h"
#include "qt/view_accessible.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav::qt {
namespace {

// Rows moved per notch of a mouse wheel, as desktop readers do.
constexpr int kRowsPerWheelNotch = 3;

// The scroll bar beside the page: a thumb that stands out from its track in
// any desktop style (some draw it a shade away from white), light on dark
// in night reading.
PageBarColours ScrollBarColours(bool night) {
    return night ? PageBarColours{QColor(0x26, 0x26, 0x26), QColor(0x8a, 0x8a, 0x8a),
                                  QColor(0xb0, 0xb0, 0xb0)}
                 : PageBarColours{QColor(0xee, 0xee, 0xee), QColor(0x8c, 0x8c, 0x8c),
                                  QColor(0x5f, 0x5f, 0x5f)};
}

QString Text(const char16_t* text) {
    return QString::fromUtf16(text);
}

}  // namespace

bool ScrollCodeOf(int action, uint32_t* code) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            *code = kSbLineUp;
            return true;
        case QAbstractSlider::SliderSingleStepAdd:
            *code = kSbLineDown;
            return true;
        case QAbstractSlider::SliderPageStepSub:
            *code = kSbPageUp;
            return true;
        case QAbstractSlider::SliderPageStepAdd:
            *code = kSbPageDown;
            return true;
        case QAbstractSlider::SliderToMinimum:
            *code = kSbTop;
            return true;
        case QAbstractSlider::SliderToMaximum:
            *code = kSbBottom;
            return true;
        case QAbstractSlider::SliderMove:
            *code = kSbThumbTrack;
            return true;
        default:
            return false;
    }
}

intptr_t PointParameter(QPoint p) {
    return static_cast<intptr_t>(MakeWord(static_cast<uint32_t>(std::max(0, p.x())),
                                          static_cast<uint32_t>(std::max(0, p.y()))));
}

intptr_t DragParameter(QPoint p) {
    const auto word = [](int v) {
        return static_cast<uint32_t>(static_cast<uint16_t>(std::clamp(v, -32768, 32767)));
    };
    return static_cast<intptr_t>(MakeWord(word(p.x()), word(p.y())));
}

intptr_t SizeParameter(const QWidget* widget) {
    return static_cast<intptr_t>(
        MakeWord(static_cast<uint32_t>(widget->width()), static_cast<uint32_t>(widget->height())));
}

int WheelNotches(int* remainder, int delta) {
    *remainder += delta;
    const int notches = *remainder / 120;  // toward zero: a part-notch stays
    *remainder -= notches * 120;
    return notches;
}

uint32_t VirtualKeyOf(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_PageUp:
            return kVkPrior;
        case Qt::Key_PageDown:
            return kVkNext;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_F3:
            return kVkF3;
        default:
            return 0;
    }
}

ViewWidget::ViewWidget(ReaderWindow* owner)
    : QWidget(owner), owner_(owner), surface_(std::make_unique<QtSurface>(1, 1, 1.0)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 60);
    connect(&autoScroll_, &QTimer::timeout, this,
            [this] { owner_->Send(kWmSelectDrag, 0, DragParameter(lastPointer_)); });
}

void ViewWidget::paintEvent(QPaintEvent*) {
    // A window moved to a screen of another scale gets a back buffer of
    // that scale, so text stays crisp.
    if (surface_->Image().devicePixelRatio() != devicePixelRatioF()) {
        surface_->Resize(width(), height(), devicePixelRatioF());
        programPaint_ = true;
    }
    if (programPaint_) {
        programPaint_ = false;
        owner_->Send(kWmPaint, 0, 0);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), surface_->Image());
    if (!firstFrameDrawn_ && owner_->created()) {
        firstFrameDrawn_ = true;
        // From the loop, once this frame has been flushed.
        QTimer::singleShot(0, owner_, [owner = owner_] { owner->AfterFirstFrame(); });
    }
}

void ViewWidget::resizeEvent(QResizeEvent*) {
    surface_->Resize(width(), height(), devicePixelRatioF());
    programPaint_ = true;
    owner_->Send(kWmSize, 0, SizeParameter(this));
}

void ViewWidget::keyPressEvent(QKeyEvent* event) {
    uint32_t key = VirtualKeyOf(event->key());
    if (event->key() == Qt::Key_Space) {
        // As in every desktop reader: Space pages down, Shift+Space up.
        key = (event->modifiers() & Qt::ShiftModifier) != 0 ? kVkPrior : kVkNext;
    }
    if (key == 0 || owner_->Send(kWmKeyDown, key, 0) != 0) {
        QWidget::keyPressEvent(event);
    }
}

void ViewWidget::SendPress(QMouseEvent* event, int clicks) {
    pressAt_ = event->position().toPoint();
    lastPointer_ = pressAt_;
    clicks_ = clicks;
    extends_ = (event->modifiers() & Qt::ShiftModifier) != 0;
    dragging_ = false;
    owner_->Send(kWmSelectStart,
                 MakeWord(extends_ ? kSelectShift : 0, static_cast<uint32_t>(clicks)),
                 PointParameter(pressAt_));
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press soon after a double click, near it, is a triple click.
    const bool third = lastDoubleClick_.isValid() &&
                       lastDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
                       (event->position().toPoint() - pressAt_).manhattanLength() <
                           QApplication::startDragDistance();
    lastDoubleClick_.invalidate();
    SendPress(event, third ? 3 : 1);
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    lastDoubleClick_.start();
    SendPress(event, 2);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0 || clicks_ == 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    lastPointer_ = event->position().toPoint();
    if (!dragging_ &&
        (lastPointer_ - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    // A point above or left of the view travels as 0: a drag there goes on
    // by the timer, which scrolls while the pointer stays outside.
    owner_->Send(kWmSelectDrag, 0, DragParameter(lastPointer_));
    if (!rect().contains(lastPointer_))
        autoScroll_.start(50);
    else
        autoScroll_.stop();
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || clicks_ == 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    autoScroll_.stop();
    const bool tap = !dragging_ && !extends_ && clicks_ == 1;
    clicks_ = 0;
    dragging_ = false;
    if (tap)
        owner_->Send(kWmLButtonDown, 0, PointParameter(pressAt_));
    else
        owner_->Send(kWmSelectEnd, 0, PointParameter(event->position().toPoint()));
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        // Ctrl+wheel changes the reading size, a step a notch.
        const int notches = WheelNotches(&zoomRemainder_, event->angleDelta().y());
        for (int i = 0; i < std::abs(notches); ++i) {
            owner_->Send(kWmCommand, notches > 0 ? kCmdZoomIn : kCmdZoomOut, 0);
        }
        event->accept();
        return;
    }
    // A notch is 120 units; smooth wheels send less and add up.
    const int notches = WheelNotches(&wheelRemainder_, event->angleDelta().y());
    for (int i = 0; i < std::abs(notches) * kRowsPerWheelNotch; ++i) {
        owner_->Send(kWmVScroll, MakeWord(notches > 0 ? kSbLineUp : kSbLineDown, 0), 0);
    }
    event->accept();
}

void ViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key and a right click open the "Go" menu where the pointer is.
    owner_->OpenGoMenu(event->globalPos());
    event->accept();
}

ReaderWindow::ReaderWindow() {
    // Before the bar is made: the tool bar asks the style for its extension
    // button's picture as it is made, and the page's scroll bar is drawn by
    // the reader's style. Every window made (the reader's, tests', benches')
    // gets it.
    InstallReaderStyle();
    InstallReaderAccessibility();
    setWindowTitle(QStringLiteral("Tavrelon"));

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new ViewWidget(this);
    scrollBar_ = new QScrollBar(Qt::Vertical, central);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->setRange(0, 0);
    SetPageBarColours(scrollBar_, ScrollBarColours(false));
    layout->addWidget(view_, 1);
    layout->addWidget(scrollBar_);
    // Named for screen readers, which otherwise meet them unnamed.
    central->setAccessibleName(QStringLiteral("Page"));
    scrollBar_->setAccessibleName(QStringLiteral("Place in the lesson"));
    setCentralWidget(central);
    // The scroll bar is part of the window when FlagScrollBar says so.
    scrollBar_->setVisible((gApp.appFlags & FlagScrollBar) != 0);
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &ReaderWindow::OnScrollAction);
    connect(scrollBar_, &QScrollBar::sliderReleased, this, [this] {
        Send(kWmVScroll,
             MakeWord(kSbThumbPosition, static_cast<uint32_t>(scrollBar_->sliderPosition())), 0);
    });

    BuildBar();
    // The desktop's help key asks for help as the handheld's did: the About box.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, [this] { Send(kWmHelp, 0, 0); });
    addAction(help);
    view_->setFocus();
}

ReaderWindow::~ReaderWindow() = default;

int ReaderWindow::FirstFramePixelsApart() {
    // What the display shows of the view, read back from it, against the
    // page the program paints into a fresh back buffer of the same size.
    const QPoint at = view_->mapTo(this, QPoint(0, 0));
    QScreen* shownOn = screen();
    if (shownOn == nullptr)
        return -1;
    const QImage shown =
        shownOn->grabWindow(winId(), at.x(), at.y(), view_->width(), view_->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    QtSurface& surface = view_->surface();
    surface.Resize(view_->width(), view_->height(), view_->devicePixelRatioF());
    Send(kWmPaint, 0, 0);
    const QImage fresh = surface.Image().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size())
        return -1;
    int apart = 0;
    for (int y = 0; y < fresh.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        for (int x = 0; x < fresh.width(); ++x)
            apart += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF) ? 1 : 0;
    }
    return apart;
}

void ReaderWindow::AfterFirstFrame() {
    if (endAfterFirstFrame_) {
        if (checkFirstFrame_) {
            const int apart = FirstFramePixelsApart();
            std::fprintf(stderr, "tavrelon: first frame: %d pixels apart from the page\n", apart);
        }
        RequestQuit();
        return;
    }
    if (destroyed_)
        return;
    if (checkFrameOnScreen_) {
        checkFrameOnScreen_ = false;
        const QRect client = geometry();
        const WindowPlacement now{client.x(), client.y(), client.width(), client.height(),
                                  kPlacementNormal};
        const WindowPlacement placed = OnScreen(now);
        if (!isMaximized() && !isFullScreen() &&
            QRect(placed.x, placed.y, placed.width, placed.height) != client)
            setGeometry(placed.x, placed.y, placed.width, placed.height);
    }
    // Seven pictures decoded: they can follow the lesson on the screen.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(LoadPng(QStringLiteral(":/art/icon-%1.png").arg(size)));
    }
    setWindowIcon(icon);
}

void ReaderWindow::BuildBar() {
    bar_ = new QToolBar(Text(kGoMenuText), this);
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setContextMenuPolicy(Qt::PreventContextMenu);
    bar_->setFocusPolicy(Qt::NoFocus);
    addToolBar(gApp.menuBarMode != 0 ? Qt::BottomToolBarArea : Qt::TopToolBarArea, bar_);

    auto* menu = new QMenu(this);
    goMenu_ = menu;
    for (const CommandRow& row : Commands()) {
        if (row.menuText == nullptr && row.shortcut == nullptr)
            continue;
        auto* action = new QAction(this);
        if (row.menuText != nullptr) {
            if (row.separatorAbove)
                menu->addSeparator();
            action->setText(Text(row.menuText));
            menu->addAction(action);
        }
        if (row.shortcut != nullptr) {
            // Bound in the whole window; none takes a key the view pages with.
            // Written as Qt's portable text, which is read without looking
            // up a translation of every key name.
            QList<QKeySequence> keys{QKeySequence(Text(row.shortcut), QKeySequence::PortableText)};
            if (row.otherShortcut != nullptr)
                keys.append(QKeySequence(Text(row.otherShortcut), QKeySequence::PortableText));
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        action->setCheckable(row.checkable);
        AddCommand(row.id, action);
    }
    auto* go = new QToolButton(bar_);
    goButton_ = go;
    go->setText(Text(kGoMenuText));
    go->setMenu(menu);
    go->setPopupMode(QToolButton::InstantPopup);
    go->setToolButtonStyle(Qt::ToolButtonTextOnly);
    go->setFocusPolicy(Qt::NoFocus);
    bar_->addWidget(go);

    // The strip as the handheld drew it, and pixel for pixel twice as large
    // for screens of twice the density, where Qt takes the sharper one.
    const QPixmap strip = LoadPng(QStringLiteral(":/art/toolbar.png"));
    const QPixmap strip2x = LoadPng(QStringLiteral(":/art/toolbar@2x.png"));
    bar_->setIconSize(QSize(kToolImageSize, kToolImageSize));
    for (int place = 0; const CommandRow* row = ToolButtonAt(place); ++place) {
        const int image = row->toolImage;
        QIcon icon(strip.copy(image * kToolImageSize, 0, kToolImageSize, kToolImageSize));
        QPixmap sharp =
            strip2x.copy(image * kToolImageSize * 2, 0, kToolImageSize * 2, kToolImageSize * 2);
        sharp.setDevicePixelRatio(2.0);
        icon.addPixmap(sharp);
        QAction* action = bar_->addAction(icon, Text(row->tooltip));
        action->setToolTip(Text(row->tooltip));
        if (row->id == kCmdToday)
            todayButton_ = action;
        AddCommand(row->id, action);
    }
    for (QWidget* w : bar_->findChildren<QWidget*>()) {
        w->setFocusPolicy(Qt::NoFocus);
    }
    // The bar's own button for the buttons that do not fit.
    if (auto* more = bar_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More Buttons"));

    // Desktop conventions that take no key the view pages with.
    auto* fullScreen = new QAction(this);
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    connect(fullScreen, &QAction::triggered, this, [this] { ToggleFullScreen(); });
    addAction(fullScreen);
    auto* openMenu = new QAction(this);
    openMenu->setShortcuts({QKeySequence(Qt::Key_F10), QKeySequence(QStringLiteral("Alt+G"))});
    connect(openMenu, &QAction::triggered, this,
            [this] { OpenGoMenu(goButton_->mapToGlobal(QPoint(0, goButton_->height()))); });
    addAction(openMenu);
}

void ReaderWindow::AddCommand(uint16_t id, QAction* action) {
    action->setEnabled(IsCommandAvailable(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    commandActions_.emplace_back(id, action);
    // The menu item, or the button of a command without one, shows the mark.
    if (actions_.count(id) == 0)
        actions_[id] = action;
}

void ReaderWindow::UpdateCommandStates() {
    for (const auto& [id, action] : commandActions_)
        action->setEnabled(IsCommandAvailable(id));
}

WindowPlacement ReaderWindow::OnScreen(const WindowPlacement& wanted) const {
    const QRect rect(wanted.x, wanted.y, wanted.width, wanted.height);
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return wanted;
    // A screen that is gone, or smaller now: the window comes back whole,
    // frame and title bar included (zero widths until the desktop framed it).
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const FrameMargins margins{client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom()};
    const QSize least = minimumSizeHint();
    return KeepFrameOnScreen(wanted, ScreenArea{area.x(), area.y(), area.width(), area.height()},
                             margins, least.width(), least.height());
}

void ReaderWindow::ShowAtStoredPlace(bool forceFullScreen) {
    placeForced_ = forceFullScreen;
    WindowPlacement placement{};
    const bool stored = LoadWindowPlacement(&placement);
    if (stored) {
        placement = OnScreen(placement);
        setGeometry(placement.x, placement.y, placement.width, placement.height);
    }
    if (forceFullScreen) {
        showFullScreen();
    } else if (!stored) {
        show();
    } else if (placement.state == kPlacementMaximized) {
        showMaximized();
    } else if (placement.state == kPlacementFullScreen) {
        showFullScreen();
    } else {
        // Only the desktop knows how wide its frame is, once it has framed
        // the window: the place is checked again after the first frame.
        checkFrameOnScreen_ = true;
        show();
    }
}

void ReaderWindow::OpenGoMenu(const QPoint& globalPos) {
    goMenu_->popup(globalPos);
}

void ReaderWindow::ToggleFullScreen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void ReaderWindow::ShowWhereTheReaderIs() {
    char16_t text[160];
    MainWindowTitle(text, std::size(text));
    const QString title = QString::fromUtf16(text);
    if (windowTitle() != title)
        setWindowTitle(title);
    const void* document = gApp.mainView != nullptr ? gApp.mainView->document : nullptr;
    if (document != announcedDocument_ || gApp.lesson != announcedLesson_) {
        announcedDocument_ = document;
        announcedLesson_ = gApp.lesson;
        AnnounceNewLesson(view_);
    }
    AnnounceSelection(view_);
    ReadingStatusText(text, std::size(text));
    // Every message of the program comes here (each line of a scroll too);
    // an unchanged tooltip is not set again, which would have the bar
    // update its button each time.
    if (todayButton_ == nullptr)
        return;
    const QString tip = todayButton_->text() + QChar(u'\n') + QString::fromUtf16(text);
    if (todayButton_->toolTip() != tip)
        todayButton_->setToolTip(tip);
}

QAction* ReaderWindow::action(uint16_t command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void ReaderWindow::Create() {
    if (created_) {
        return;
    }
    created_ = true;
    view_->surface().Resize(view_->width(), view_->height(), view_->devicePixelRatioF());
    view_->RequestProgramPaint();
    Send(kWmCreate, 0, 0);
    Send(kWmSize, 0, SizeParameter(view_));
}

intptr_t ReaderWindow::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!created_ || destroyed_) {
        return 0;
    }
    const intptr_t result = MainWindowProc(handle(), message, wParam, lParam);
    // Show whatever the program painted into the back buffer.
    if (message != kWmPaint && !destroyed_) {
        view_->update();
        ShowWhereTheReaderIs();
        UpdateCommandStates();
    }
    return result;
}

void ReaderWindow::OnCommand(uint16_t id) {
    // Qt flips a checkable item by itself; the program decides the mark.
    if (QAction* a = action(id); a != nullptr && a->isCheckable()) {
        a->setChecked(checks_[id]);
    }
    Send(kWmCommand, id, 0);
}

void ReaderWindow::OnScrollAction(int action) {
    uint32_t code = kSbEndScroll;
    if (!ScrollCodeOf(action, &code)) {
        return;
    }
    Send(kWmVScroll, MakeWord(code, static_cast<uint32_t>(scrollBar_->sliderPosition())), 0);
    // The bar shows where the program put the view, not where Qt's own
    // step would have gone.
    if (action != QAbstractSlider::SliderMove) {
        scrollBar_->setSliderPosition(scrollPosition_);
    }
}

Surface* ReaderWindow::GetDC(WindowHandle) {
    return &view_->surface();
}

void ReaderWindow::ReleaseDC(WindowHandle, Surface*) {}

void ReaderWindow::GetClientRect(WindowHandle, SurfaceRect* out) {
    *out = SurfaceRect{0, 0, view_->width(), view_->height()};
}

void ReaderWindow::SetMenuCheck(WindowHandle, uint16_t id, bool checked) {
    checks_[id] = checked;
    if (QAction* a = action(id)) {
        a->setChecked(checked);
    }
}

bool ReaderWindow::GetMenuCheck(WindowHandle, uint16_t id) {
    return checks_[id];
}

void ReaderWindow::SetScrollInfo(WindowHandle, int32_t minimum, int32_t maximum, int32_t position,
                                 int32_t page, bool) {
    scrollPosition_ = position;
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setRange(minimum, maximum);
    // A thumb as long as a page of rows reads better than a square.
    scrollBar_->setPageStep(std::max(1, page));
    scrollBar_->setValue(position);
    scrollBar_->setSliderPosition(position);
}

void ReaderWindow::SetNight(WindowHandle, bool on) {
    night_ = on;
    view_->surface().SetNight(on);
    // Around the page too: the window's own background.
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Window,
                     on ? QtSurface::NightColour(kWhite) : QtSurface::ToQColor(kWhite));
    view_->setPalette(palette);
    SetPageBarColours(scrollBar_, ScrollBarColours(on));
}

bool ReaderWindow::DesktopPrefersDark() {
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool ReaderWindow::SearchResultsShown(WindowHandle) {
    return results_ != nullptr && !results_->isHidden();
}

void ReaderWindow::ShowSearchResults(WindowHandle, uint32_t count) {
    if (results_ == nullptr) {
        results_ = new ResultsPane(
            this, [this](int row) { Send(kWmShowResult, static_cast<uintptr_t>(row), 0); });
        addDockWidget(Qt::RightDockWidgetArea, results_);
        // The lesson keeps most of the window.
        resizeDocks({results_}, {std::max(280, width() * 2 / 5)}, Qt::Horizontal);
    }
    results_->Show(static_cast<int>(count));
}

void ReaderWindow::DestroyWindow(WindowHandle) {
    if (destroyed_) {
        return;
    }
    // Marked first: a close or a signal that arrives while the settings are
    // being saved (inside a message box, say) must not destroy it again.
    destroyed_ = true;
    if (created_ && !placeForced_) {
        // Saved with the other settings when the window's end saves them.
        const bool whole = isMaximized() || isFullScreen();
        const QRect place = whole ? normalGeometry() : geometry();
        StoreWindowPlacement(WindowPlacement{place.x(), place.y(), place.width(), place.height(),
                                             isFullScreen()  ? kPlacementFullScreen
                                             : isMaximized() ? kPlacementMaximized
                                                             : kPlacementNormal});
    }
    MainWindowProc(handle(), kWmDestroy, 0, 0);
    hide();
}

void ReaderWindow::PostQuitMessage(int32_t exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
        Qt::QueuedConnection);
}

void ReaderWindow::RequestQuit() {
    if (destroyed_ || !created_) {
        if (!quitRequested_) {
            PostQuitMessage(0);
        }
        QCoreApplication::exit(exitCode_);
        return;
    }
    Send(kWmQuitReader, 0, 0);
}

QByteArray ReaderWindow::AnswerLaunch() {
    // The window in front, if it is one of the reader's, by its handle.
    const QWidget* active = QApplication::activeWindow();
    const WindowHandle front = active == this ? handle() : reinterpret_cast<WindowHandle>(active);
    switch (AnswerSecondLaunch(destroyed_ || quitRequested_, handle(), front)) {
        case SecondLaunch::kEnding:
            return kAnswerEnding;
        case SecondLaunch::kToday:
            Send(kWmCommand, kCmdToday, 0);
            return kAnswerToday;
        case SecondLaunch::kLeave:
            return kAnswerBusy;
        case SecondLaunch::kRaise:
            break;
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    return kAnswerRaised;
}

intptr_t ReaderWindow::DefWindowProc(WindowHandle, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

void ReaderWindow::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    OnCommand(button == Qt::BackButton ? kCmdBack : kCmdForward);
    event->accept();
}

void ReaderWindow::closeEvent(QCloseEvent* event) {
    DestroyWindow(handle());
    event->accept();
}

void ReaderWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        Send(kWmActivate, isActiveWindow() ? 1 : kWaInactive, 0);
    }
    QMainWindow::changeEvent(event);
}

}  // namespace tav::qt
