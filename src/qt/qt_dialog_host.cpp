#include "qt/qt_dialog_host.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/messages.h"
#include "qt/dialog_frame.h"
#include "qt/outline_accessible.h"
#include "qt/reader_window.h"
#include "state/app_state.h"

namespace tav::qt {
namespace {

// Edits show their text as the program keeps it, in display order, the way
// the handheld's edit boxes did: the text is held between a left-to-right
// override and its end, so Qt never reorders Hebrew letters.
constexpr char16_t kOverride = 0x202D;
constexpr char16_t kPopOverride = 0x202C;

QString Visual(const QString& text) {
    return QChar(kOverride) + text + QChar(kPopOverride);
}

QString Stripped(QString text) {
    text.remove(QChar(kOverride));
    text.remove(QChar(kPopOverride));
    return text;
}

int32_t CopyOut(const QString& text, char16_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0)
        return 0;
    const auto n = static_cast<int32_t>(std::min<qsizetype>(text.size(), capacity - 1));
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = text.at(i).unicode();
    buffer[n] = 0;
    return n;
}

// A rectangle as the program's interfaces give them (right and bottom outside).
SurfaceRect RectOf(const QRect& r) {
    return SurfaceRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QString FromUtf16(const char16_t* text) {
    return text != nullptr ? QString::fromUtf16(text) : QString();
}

// Text order as the program's sorted lists keep it: case folded, then as is.
bool SortsBefore(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// A one-line edit in display order (see Visual): the caret and the
// selection never leave the text between the two marks. In reading order
// (kStyleReadingOrder) it is a plain edit: no marks, Qt lays the text out
// by its direction and aligns it to the side that direction starts from.
class VisualLineEdit final : public QLineEdit {
  public:
    VisualLineEdit(QWidget* parent, bool reading) : QLineEdit(parent), marks_(reading ? 0 : 1) {
        if (reading) {
            // Not absolute: Qt puts the start of Hebrew text on the right.
            setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            return;
        }
        QLineEdit::setText(Visual(QString()));
        connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int now) { Keep(now); });
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
            // Deleting everything may take the marks with it.
            if (!text.startsWith(QChar(kOverride)) || !text.endsWith(QChar(kPopOverride))) {
                const int at = cursorPosition();
                const QSignalBlocker block(this);
                QLineEdit::setText(Visual(Stripped(text)));
                setCursorPosition(std::clamp(at, 1, Length() + 1));
            }
        });
    }
    QString Text() const { return marks_ != 0 ? Stripped(QLineEdit::text()) : QLineEdit::text(); }
    void SetText(const QString& text) {
        QLineEdit::setText(marks_ != 0 ? Visual(text) : text);
        setCursorPosition(marks_);
    }
    int Length() const { return static_cast<int>(Text().size()); }
    // Limits the program's text, not counting the marks.
    void Limit(int units) { setMaxLength(units > 0 ? units + 2 * marks_ : 32767); }
    void Selection(int32_t* start, int32_t* end) const {
        if (hasSelectedText()) {
            *start = std::max(0, selectionStart() - marks_);
            *end = std::min(Length(),
                            selectionStart() + static_cast<int>(selectedText().size()) - marks_);
        } else {
            *start = *end = std::clamp(cursorPosition() - marks_, 0, Length());
        }
    }
    void Select(int32_t start, int32_t end) {
        const int length = Length();
        start = start < 0 || start > length ? length : start;
        end = end < 0 || end > length ? length : end;
        if (start == end)
            setCursorPosition(start + marks_);
        else
            setSelection(start + marks_, end - start);
    }

  private:
    void Keep(int now) {
        const int last = static_cast<int>(QLineEdit::text().size()) - 1;
        if (last < 1)
            return;
        if (now < 1 && !hasSelectedText())
            setCursorPosition(1);
        else if (now > last && !hasSelectedText())
            setCursorPosition(last);
    }

    int marks_;  // 1: the text sits between the two marks; 0: reading order
};

// Where the host marks its widgets for the rest of the Qt layer.
constexpr char kTemplateProperty[] = "tavrelonDialog";
constexpr char kBitmapProperty[] = "tavrelonBitmap";
constexpr char kDrawnClientProperty[] = "tavrelonDrawnClient";

// A button the dialog procedure draws (kWmDrawItem) on a back buffer.
class DrawnButton final : public QAbstractButton {
  public:
    DrawnButton(QWidget* parent, std::function<void(DrawItem*)> draw)
        : QAbstractButton(parent), draw_(std::move(draw)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QtSurface surface(width(), height(), devicePixelRatioF());
        surface.SetNight(ReadsAtNight(this));
        const SurfaceObject font = surface.AddFont(this->font());
        const SurfaceObject previous = surface.SelectObject(font);
        DrawItem item{0, &surface, SurfaceRect{0, 0, width(), height()}};
        draw_(&item);
        surface.SelectObject(previous);
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), surface.Image());
        if (hasFocus()) {
            QPen pen(Qt::DotLine);
            painter.setPen(pen);
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

  private:
    std::function<void(DrawItem*)> draw_;
};

// A picture of a dialog. One that Tab reaches hands its keys to the
// dialog's procedure and shows where the keyboard stands on it.
class Picture final : public QLabel {
  public:
    using Send = std::function<intptr_t(uint32_t message, uintptr_t wParam)>;
    Picture(QWidget* parent, bool tabStop, Send send) : QLabel(parent), send_(std::move(send)) {
        if (tabStop)
            setFocusPolicy(Qt::TabFocus);
    }
    void SetMark(const QRect& mark) {
        mark_ = mark;
        update();
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const uint32_t key = VirtualKeyOf(event->key());
        if (key != 0 && send_(kWmKeyDown, key) == 0)
            return;
        if (event->key() == Qt::Key_Space && send_(kWmChar, u' ') == 0)
            return;
        QLabel::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!hasFocus() || mark_.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(mark_.adjusted(1, 1, -1, -1));
    }
    void focusInEvent(QFocusEvent* event) override {
        QLabel::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLabel::focusOutEvent(event);
        update();
    }

  private:
    Send send_;
    QRect mark_;
};

}  // namespace

// One control of an open dialog as the host reaches it by ID: one small
// adapter per kind of control over the widgets that show it. What a kind
// does not have does nothing, and reads as nothing (no items, no selection,
// not checked).
class QtDialogHost::Control {
  public:
    Control(Dialog* dialog, int32_t id, QWidget* widget)
        : dialog_(dialog), id_(id), widget_(widget) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Dialog* dialog() const { return dialog_; }
    int32_t id() const { return id_; }
    QWidget* widget() const { return widget_; }

    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetFont(const QFont& font) { widget_->setFont(font); }
    virtual void Move(const QRect& place) { widget_->setGeometry(place); }
    virtual QWidget* FocusTarget() const { return widget_; }

    // Radio and owner-drawn buttons.
    virtual QAbstractButton* Button() const { return nullptr; }
    // The one-line field of an edit, or of a combo box that has one.
    virtual VisualLineEdit* Field() const { return nullptr; }

    // The items of a combo box's list, kept in text order when `sorted`.
    virtual bool HasItems() const { return false; }
    virtual int Count() const { return 0; }
    virtual QString Item(int) const { return {}; }
    virtual void Insert(int, const QString&) {}
    virtual void Clear() {}
    virtual int Selection() const { return -1; }
    virtual void Select(int) {}
    bool sorted = false;

  private:
    Dialog* dialog_;
    int32_t id_;
    QWidget* widget_;
};

namespace {

using Control = QtDialogHost::Control;
using Dialog = QtDialogHost::Dialog;

// kLabel and kPicture.
class LabelControl final : public Control {
  public:
    LabelControl(Dialog* dialog, int32_t id, QLabel* label)
        : Control(dialog, id, label), label_(label) {}
    QString Text() const override { return label_->text(); }
    void SetText(const QString& text) override { label_->setText(text); }

  private:
    QLabel* label_;
};

// kEdit of one line.
class LineEditControl final : public Control {
  public:
    LineEditControl(Dialog* dialog, int32_t id, VisualLineEdit* edit)
        : Control(dialog, id, edit), edit_(edit) {}
    QString Text() const override { return edit_->Text(); }
    void SetText(const QString& text) override { edit_->SetText(text); }
    VisualLineEdit* Field() const override { return edit_; }

  private:
    VisualLineEdit* edit_;
};

// kEdit with several lines, shown in display order as the one-line field is.
class TextEditControl final : public Control {
  public:
    TextEditControl(Dialog* dialog, int32_t id, QPlainTextEdit* edit)
        : Control(dialog, id, edit), edit_(edit) {}
    QString Text() const override { return Stripped(edit_->toPlainText()); }
    void SetText(const QString& text) override { edit_->setPlainText(Visual(text)); }

  private:
    QPlainTextEdit* edit_;
};

// kDropDownList.
class DropDownControl final : public Control {
  public:
    DropDownControl(Dialog* dialog, int32_t id, QComboBox* combo)
        : Control(dialog, id, combo), combo_(combo) {}
    QString Text() const override { return combo_->currentText(); }
    void SetText(const QString& text) override { combo_->setCurrentText(text); }
    void Move(const QRect& place) override {
        // A drop-down list's height counts the list it drops down, as on
        // the handheld; the field itself keeps its own height.
        Control::Move(
            QRect(place.topLeft(),
                  QSize(place.width(), std::min(place.height(), combo_->sizeHint().height()))));
    }
    bool HasItems() const override { return true; }
    int Count() const override { return combo_->count(); }
    QString Item(int index) const override { return combo_->itemText(index); }
    void Insert(int at, const QString& item) override { combo_->insertItem(at, item); }
    void Clear() override { combo_->clear(); }
    int Selection() const override { return combo_->currentIndex(); }
    void Select(int index) override { combo_->setCurrentIndex(index); }

  private:
    QComboBox* combo_;
};

// kSimpleCombo: a one-line field over a list that is always open.
class SimpleComboControl final : public Control {
  public:
    SimpleComboControl(Dialog* dialog, int32_t id, QWidget* box, VisualLineEdit* edit,
                       QListWidget* list)
        : Control(dialog, id, box), edit_(edit), list_(list) {}
    QString Text() const override { return edit_->Text(); }
    void SetText(const QString& text) override { edit_->SetText(text); }
    void SetFont(const QFont& font) override {
        Control::SetFont(font);
        edit_->setFont(font);
        list_->setFont(font);
    }
    QWidget* FocusTarget() const override { return list_; }
    VisualLineEdit* Field() const override { return edit_; }
    bool HasItems() const override { return true; }
    int Count() const override { return list_->count(); }
    QString Item(int index) const override { return list_->item(index)->text(); }
    void Insert(int at, const QString& item) override { list_->insertItem(at, item); }
    void Clear() override { list_->clear(); }
    int Selection() const override {
        const QListWidgetItem* item = list_->currentItem();
        return item != nullptr && item->isSelected() ? list_->row(item) : -1;
    }
    void Select(int index) override { list_->setCurrentRow(index); }

  private:
    VisualLineEdit* edit_;
    QListWidget* list_;
};

// kRadioButton and kOwnerDrawButton.
class ButtonControl final : public Control {
  public:
    ButtonControl(Dialog* dialog, int32_t id, QAbstractButton* button)
        : Control(dialog, id, button), button_(button) {}
    QString Text() const override { return button_->text(); }
    void SetText(const QString& text) override { button_->setText(text); }
    QAbstractButton* Button() const override { return button_; }

  private:
    QAbstractButton* button_;
};

VisualLineEdit* FieldOf(const Control* control) {
    return control != nullptr ? control->Field() : nullptr;
}

}  // namespace

// One open dialog: its widgets, its controls by ID, and the procedure it
// sends the program's messages to.
class QtDialogHost::Dialog final : public QDialog {
  public:
    Dialog(const DialogTemplate& dialog, QWidget* owner, DialogProc proc)
        : QDialog(owner), proc_(proc), surface_(1, 1, 1.0) {
        setWindowTitle(FromUtf16(dialog.caption));
        UseDialogFrame(this);
        FollowReadingColours(this, owner);
        setModal(true);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setProperty(kTemplateProperty, dialog.id);
        const QFontMetrics metrics(font());
        baseX_ = std::max(1, metrics.averageCharWidth());
        baseY_ = std::max(1, metrics.height());

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (dialog.controlCount == 0) {
            BuildDrawnClient(layout);
            // What the dialog draws itself takes the page's colours.
            client_->surface.SetNight(ReadsAtNight(owner));
        } else {
            form_ = new Form(this);
            // The area the controls stand in is the dialog's, to a screen reader too.
            form_->setAccessibleName(windowTitle());
            layout->addWidget(form_, 1);
            for (int32_t i = 0; i < dialog.controlCount; ++i)
                BuildControl(dialog.controls[i]);
        }
        const QSize size(Across(dialog.width), Down(dialog.height));
        if (form_ != nullptr)
            form_->setMinimumSize(size);
        else
            client_->setMinimumSize(
                QSize(std::min(size.width(), 160), std::min(size.height(), 120)));
        BuildButtons(dialog, layout);
        resize(size.width(),
               size.height() + (buttons_ != nullptr ? buttons_->sizeHint().height() : 0));
    }

    WindowHandle Handle() const { return reinterpret_cast<WindowHandle>(this); }

    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        if (destroyed_)
            return 0;
        const intptr_t result = proc_(Handle(), message, wParam, lParam);
        if (client_ != nullptr && message != kWmPaint && message != kWmDestroy) {
            client_->update();
            NotifyOutlineChanged(client_);
        }
        return result;
    }

    // The procedure's own results and the user's way out.
    void End(intptr_t result) {
        ended_ = true;
        result_ = result;
        done(static_cast<int>(result));
    }
    bool ended() const { return ended_; }
    // Whether the procedure put the dialog in a place of its own (MoveDialog).
    bool placed() const { return placed_; }
    void Place(const QRect& place) {
        placed_ = true;
        resize(place.size());
        move(place.topLeft());
    }
    intptr_t result() const { return result_; }
    void Destroy() {
        Send(kWmDestroy, 0, 0);
        destroyed_ = true;
    }

    Control* Find(int32_t id) const {
        for (const std::unique_ptr<Control>& c : controls_)
            if (c->id() == id && id != -1)
                return c.get();
        return nullptr;
    }
    QtSurface& surface() { return client_ != nullptr ? client_->surface : surface_; }
    QWidget* clientWidget() { return client_ != nullptr ? static_cast<QWidget*>(client_) : form_; }
    QScrollBar* scrollBar() { return scroll_; }
    int32_t baseX() const { return baseX_; }
    int32_t baseY() const { return baseY_; }
    int32_t Across(int32_t units) const { return units * baseX_ / 4; }
    int32_t Down(int32_t units) const { return units * baseY_ / 8; }
    // Runs `change` as the host's own, not the user's: no notifications.
    template <typename F>
    void Quietly(F change) {
        const bool wasQuiet = quiet_;
        quiet_ = true;
        change();
        quiet_ = wasQuiet;
    }

  protected:
    void reject() override {
        // Escape and the window's close button: the procedure decides.
        Send(kWmCommand, kIdCancel, 0);
        if (!ended_)
            End(kIdCancel);
    }
    void accept() override { Send(kWmCommand, kIdOk, 0); }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange)
            Send(kWmActivate, isActiveWindow() ? 1 : kWaInactive, 0);
        QDialog::changeEvent(event);
    }

  private:
    // The area the controls stand in: its top-left is the dialog's client
    // origin, and a tap on it (not on a control) is the dialog's.
    class Form final : public QWidget {
      public:
        explicit Form(Dialog* dialog) : QWidget(dialog), dialog_(dialog) {}

      protected:
        void mousePressEvent(QMouseEvent* event) override {
            if (event->button() != Qt::LeftButton)
                return;
            dialog_->Send(kWmLButtonDown, 0, PointParameter(event->position().toPoint()));
        }
        void resizeEvent(QResizeEvent*) override { dialog_->Send(kWmSize, 0, SizeParameter(this)); }

      private:
        Dialog* dialog_;
    };

    // The client area of a dialog that draws it itself.
    class Client final : public QWidget {
      public:
        explicit Client(Dialog* dialog) : QWidget(dialog), surface(1, 1, 1.0), dialog_(dialog) {
            setProperty(kDrawnClientProperty, true);
            setFocusPolicy(Qt::StrongFocus);
            setAttribute(Qt::WA_OpaquePaintEvent);
        }
        QtSurface surface;

      protected:
        void paintEvent(QPaintEvent*) override {
            if (surface.Image().devicePixelRatio() != devicePixelRatioF()) {
                surface.Resize(width(), height(), devicePixelRatioF());
                programPaint_ = true;
            }
            if (programPaint_) {
                programPaint_ = false;
                FillViewBackground();
                dialog_->Send(kWmPaint, 0, 0);
            }
            QPainter painter(this);
            painter.drawImage(QPoint(0, 0), surface.Image());
        }
        void resizeEvent(QResizeEvent*) override {
            surface.Resize(width(), height(), devicePixelRatioF());
            programPaint_ = true;
            dialog_->Send(kWmSize, 0, SizeParameter(this));
        }
        void keyPressEvent(QKeyEvent* event) override {
            const uint32_t key = VirtualKeyOf(event->key());
            if (key != 0) {
                if (dialog_->Send(kWmKeyDown, key, 0) != 0)
                    QWidget::keyPressEvent(event);
                return;
            }
            // A character typed without a command modifier.
            const QString text = event->text();
            if (text.size() == 1 && text[0].unicode() > u' ' &&
                (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
                dialog_->Send(kWmChar, text[0].unicode(), 0) == 0)
                return;
            QWidget::keyPressEvent(event);
        }
        void mousePressEvent(QMouseEvent* event) override {
            if (event->button() != Qt::LeftButton)
                return;
            dialog_->Send(kWmLButtonDown, 0, PointParameter(event->position().toPoint()));
        }
        void wheelEvent(QWheelEvent* event) override {
            const int notches = WheelNotches(&wheel_, event->angleDelta().y());
            for (int i = 0; i < std::abs(notches) * 3; ++i)
                dialog_->Send(kWmVScroll, MakeWord(notches > 0 ? kSbLineUp : kSbLineDown, 0), 0);
            event->accept();
        }

      private:
        // What the erase message does on the handheld: the procedure
        // fills its client area before it paints.
        void FillViewBackground() {
            QtSurface* s = &surface;
            dialog_->Send(kWmEraseBkgnd, reinterpret_cast<uintptr_t>(static_cast<Surface*>(s)), 0);
        }

        Dialog* dialog_;
        int wheel_ = 0;
        bool programPaint_ = true;
    };

    void BuildDrawnClient(QVBoxLayout* layout) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        client_ = new Client(this);
        scroll_ = new QScrollBar(Qt::Vertical, this);
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->setRange(0, 0);
        scroll_->setAccessibleName(QStringLiteral("Place in the list"));
        row->addWidget(client_, 1);
        row->addWidget(scroll_);
        layout->addLayout(row, 1);
        connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
            uint32_t code = kSbEndScroll;
            if (!ScrollCodeOf(action, &code))
                return;
            Send(kWmVScroll, MakeWord(code, static_cast<uint32_t>(scroll_->sliderPosition())), 0);
            if (action != QAbstractSlider::SliderMove)
                scroll_->setSliderPosition(scrollPosition_);
        });
        connect(scroll_, &QScrollBar::sliderReleased, this, [this] {
            Send(kWmVScroll,
                 MakeWord(kSbThumbPosition, static_cast<uint32_t>(scroll_->sliderPosition())), 0);
        });
        client_->setFocus();
    }

  public:
    void SetScroll(int32_t minimum, int32_t maximum, int32_t position, int32_t page) {
        if (scroll_ == nullptr)
            return;
        scrollPosition_ = position;
        const QSignalBlocker block(scroll_);
        scroll_->setRange(minimum, maximum);
        scroll_->setPageStep(std::max(1, page));
        scroll_->setValue(position);
        scroll_->setSliderPosition(position);
    }

  private:
    void BuildButtons(const DialogTemplate& dialog, QVBoxLayout* layout) {
        if (!dialog.okButton)
            return;
        // A dialog where something is chosen can also be left without it.
        bool choosing = dialog.controlCount == 0;
        for (int32_t i = 0; i < dialog.controlCount; ++i) {
            const ControlKind kind = dialog.controls[i].kind;
            choosing = choosing || kind == ControlKind::kEdit ||
                       kind == ControlKind::kDropDownList || kind == ControlKind::kSimpleCombo ||
                       kind == ControlKind::kRadioButton;
        }
        buttons_ = new QDialogButtonBox(
            choosing ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok,
            this);
        buttons_->setContentsMargins(8, 4, 8, 8);
        buttons_->setAccessibleName(QStringLiteral("Dialog buttons"));
        connect(buttons_, &QDialogButtonBox::accepted, this, [this] { accept(); });
        connect(buttons_, &QDialogButtonBox::rejected, this, [this] { reject(); });
        layout->addWidget(buttons_);
    }

    void Notify(int32_t id, uint32_t notification) {
        if (!quiet_)
            Send(kWmCommand, MakeWord(static_cast<uint32_t>(id), notification), 0);
    }

    // Sends the focus notification of a list when it gets the focus.
    void WatchFocus(QWidget* widget, int32_t id) {
        widget->installEventFilter(this);
        focusIds_[widget] = id;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto it = focusIds_.find(static_cast<QWidget*>(watched));
            if (it != focusIds_.end())
                Notify(it->second, kNotifySetFocus);
        }
        return QDialog::eventFilter(watched, event);
    }

    void BuildControl(const DialogControl& c) {
        std::unique_ptr<Control> control = MakeControl(c);
        control->sorted = (c.style & kStyleSorted) != 0;
        // A picture shows at its own size.
        if (c.kind != ControlKind::kPicture)
            control->widget()->setGeometry(Across(c.x), Down(c.y), Across(c.width), Down(c.height));
        // A control without a text of its own is named by the label right
        // before it, as a screen reader reads the pair.
        if (c.text == nullptr && !lastLabel_.isEmpty() &&
            control->widget()->accessibleName().isEmpty())
            NameControl(*control, lastLabel_);
        lastLabel_ = c.kind == ControlKind::kLabel ? FromUtf16(c.text) : QString();
        controls_.push_back(std::move(control));
    }

    // Names a control for screen readers, with the widgets inside it that
    // reach them on their own (a simple combo box's field and list).
    static void NameControl(const Control& control, const QString& name) {
        control.widget()->setAccessibleName(name);
        if (control.Field() != nullptr)
            control.Field()->setAccessibleName(name);
        control.FocusTarget()->setAccessibleName(name);
        // A several-line edit shows its text in a viewport of its own.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control.widget()))
            area->viewport()->setAccessibleName(name);
    }

    // A several-line edit of a dialog lets Tab move on, as a dialog's fields
    // do; a read-only one can still be selected and read from the keyboard.
    static void KeepTabForTheDialog(QPlainTextEdit* edit, bool readOnly) {
        edit->setTabChangesFocus(true);
        if (!readOnly)
            return;
        edit->setReadOnly(true);
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }

    // A size typed into a simple combo's field picks the item that reads the
    // same, as a click on it would; the field is otherwise never read.
    void SelectWhatIsTyped(VisualLineEdit* edit, QListWidget* list) {
        connect(edit, &QLineEdit::textEdited, this, [edit, list] {
            const QList<QListWidgetItem*> same = list->findItems(edit->Text(), Qt::MatchExactly);
            if (!same.isEmpty() && list->currentItem() != same.first())
                list->setCurrentItem(same.first());
        });
    }

    // A picture drawn black on white turns light on dark over a page read
    // at night, as the page's own pictures do.
    QPixmap NightPicture(const QPixmap& picture) const {
        if (!ReadsAtNight(this))
            return picture;
        QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        image.invertPixels(QImage::InvertRgb);
        return QPixmap::fromImage(image);
    }

    // The widgets of a control of the template, and what they tell the procedure.
    std::unique_ptr<Control> MakeControl(const DialogControl& c) {
        const QString text = FromUtf16(c.text);
        const int32_t id = c.id;
        switch (c.kind) {
            case ControlKind::kLabel: {
                auto* label = new QLabel(text, form_);
                label->setTextFormat(Qt::PlainText);
                if ((c.style & kStyleCentre) != 0)
                    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                return std::make_unique<LabelControl>(this, id, label);
            }
            case ControlKind::kPicture: {
                auto* label = new Picture(form_, (c.style & kStyleTabStop) != 0,
                                          [this, id](uint32_t message, uintptr_t key) {
                                              return Send(message, key, static_cast<intptr_t>(id));
                                          });
                const QPixmap picture(QStringLiteral(":/art/bitmap-%1.png").arg(c.bitmap));
                label->setPixmap(NightPicture(picture));
                label->setProperty(kBitmapProperty, c.bitmap);
                // Taps on a picture are the dialog's, at their place in it.
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                label->setGeometry(Across(c.x), Down(c.y), picture.width(), picture.height());
                return std::make_unique<LabelControl>(this, id, label);
            }
            case ControlKind::kEdit:
                if ((c.style & kStyleMultiLine) != 0) {
                    auto* edit = new QPlainTextEdit(form_);
                    KeepTabForTheDialog(edit, (c.style & kStyleReadOnly) != 0);
                    QTextOption option = edit->document()->defaultTextOption();
                    option.setAlignment((c.style & kStyleRight) != 0 ? Qt::AlignRight
                                                                     : Qt::AlignLeft);
                    edit->document()->setDefaultTextOption(option);
                    edit->setPlainText(Visual(text));
                    return std::make_unique<TextEditControl>(this, id, edit);
                } else {
                    auto* edit = new VisualLineEdit(form_, (c.style & kStyleReadingOrder) != 0);
                    edit->SetText(text);
                    // Absolute: Qt mirrors a plain AlignRight for text
                    // whose first strong letter is Hebrew.
                    if ((c.style & kStyleRight) != 0)
                        edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
                    return std::make_unique<LineEditControl>(this, id, edit);
                }
            case ControlKind::kDropDownList: {
                auto* combo = new QComboBox(form_);
                combo->setMaxVisibleItems(12);
                combo->setAccessibleName(text);
                connect(combo, &QComboBox::activated, this,
                        [this, id](int) { Notify(id, kNotifySelChange); });
                WatchFocus(combo, id);
                return std::make_unique<DropDownControl>(this, id, combo);
            }
            case ControlKind::kSimpleCombo: {
                auto* box = new QWidget(form_);
                auto* column = new QVBoxLayout(box);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(2);
                auto* edit = new VisualLineEdit(box, false);
                auto* list = new QListWidget(box);
                column->addWidget(edit);
                column->addWidget(list, 1);
                box->setAccessibleName(text);
                list->setAccessibleName(text);
                edit->setAccessibleName(text);
                SelectWhatIsTyped(edit, list);
                connect(list, &QListWidget::currentRowChanged, this,
                        [this, id, edit, list](int row) {
                            if (row >= 0)
                                Quietly([&] { edit->SetText(list->item(row)->text()); });
                            Notify(id, kNotifySelChange);
                        });
                WatchFocus(list, id);
                WatchFocus(edit, id);
                return std::make_unique<SimpleComboControl>(this, id, box, edit, list);
            }
            case ControlKind::kRadioButton: {
                auto* radio = new QRadioButton(text, form_);
                connect(radio, &QRadioButton::clicked, this,
                        [this, id] { Notify(id, kNotifyClicked); });
                return std::make_unique<ButtonControl>(this, id, radio);
            }
            case ControlKind::kOwnerDrawButton:
                break;  // the last kind, made below
        }
        auto* button = new DrawnButton(form_, [this, id](DrawItem* item) {
            item->controlId = id;
            Send(kWmDrawItem, static_cast<uintptr_t>(id), reinterpret_cast<intptr_t>(item));
        });
        button->setText(text);
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { Notify(id, kNotifyClicked); });
        return std::make_unique<ButtonControl>(this, id, button);
    }

    DialogProc proc_;
    QtSurface surface_;  // fonts and measuring for dialogs with controls
    int32_t baseX_ = 8;
    int32_t baseY_ = 16;
    Form* form_ = nullptr;
    Client* client_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    int32_t scrollPosition_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    std::map<QWidget*, int32_t> focusIds_;
    bool ended_ = false;
    bool placed_ = false;
    bool destroyed_ = false;
    bool quiet_ = false;  // a change the host makes, not the user
    QString lastLabel_;   // the text of the last label built, which names what follows
    intptr_t result_ = kIdCancel;
};

uint16_t DialogTemplateOf(const QWidget* widget) {
    const QWidget* dialog = widget != nullptr ? widget->window() : nullptr;
    return dialog != nullptr ? static_cast<uint16_t>(dialog->property(kTemplateProperty).toUInt())
                             : 0;
}

uint16_t PictureBitmapOf(const QWidget* widget) {
    return widget != nullptr ? static_cast<uint16_t>(widget->property(kBitmapProperty).toUInt())
                             : 0;
}

bool IsDrawnClient(const QWidget* widget) {
    return widget != nullptr && widget->property(kDrawnClientProperty).toBool();
}
namespace {

// A dialog that lays itself out at any size (the full-screen preparation)
// can be resized; any other keeps its size, which also tells the window
// manager there is nothing to maximise.
void KeepTemplateSize(QDialog* window, bool prepared) {
    if (!prepared)
        window->setFixedSize(window->size());
}

}  // namespace

QtDialogHost::QtDialogHost() = default;
QtDialogHost::~QtDialogHost() = default;

QtDialogHost::Dialog* QtDialogHost::Find(WindowHandle dialog) const {
    auto it = open_.find(dialog);
    return it != open_.end() ? it->second : nullptr;
}

QDialog* QtDialogHost::ActiveDialog() const {
    return open_.empty() ? nullptr : open_.rbegin()->second;
}

intptr_t QtDialogHost::RunModal(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                                intptr_t param) {
    // Window handles of the Qt layer are widget addresses.
    auto* ownerWidget = reinterpret_cast<QWidget*>(owner);
    auto window = std::make_unique<Dialog>(dialog, ownerWidget, proc);
    const WindowHandle handle = window->Handle();
    open_[handle] = window.get();
    params_[handle] = param;
    window->Send(kWmInitDialog, 0, param);
    if (!window->ended()) {
        const bool prepared = prepared_.count(handle) != 0;
        if (gSwitches.fullScreen != 0 && prepared)
            window->showFullScreen();
        else
            KeepTemplateSize(window.get(), prepared);
        if (!window->placed())
            CentreWhileOwnerIsPlaced(window.get(), ownerWidget);
        window->exec();
    }
    window->Destroy();
    const intptr_t result = window->result();
    open_.erase(handle);
    params_.erase(handle);
    prepared_.erase(handle);
    return result;
}

void QtDialogHost::EndDialog(WindowHandle dialog, intptr_t result) {
    if (Dialog* d = Find(dialog))
        d->End(result);
}

intptr_t QtDialogHost::DialogParam(WindowHandle dialog) {
    const auto it = params_.find(dialog);
    return it != params_.end() ? it->second : 0;
}

WindowHandle QtDialogHost::GetOwner(WindowHandle dialog) {
    Dialog* d = Find(dialog);
    return d != nullptr ? reinterpret_cast<WindowHandle>(d->parentWidget()) : 0;
}

void QtDialogHost::PrepareDialog(WindowHandle dialog, uint32_t) {
    // The dialogs that filled the handheld's screen cover the screen with
    // the FullScreen switch; on a desktop they are otherwise ordinary
    // dialogs, with OK and Cancel buttons for the handheld's Done button.
    if (Find(dialog) != nullptr)
        prepared_.insert(dialog);
}

void QtDialogHost::GetWindowRect(WindowHandle window, SurfaceRect* out) {
    const QWidget* widget = Find(window);
    for (const auto& [handle, d] : open_) {
        if (widget == nullptr && d->parentWidget() != nullptr &&
            reinterpret_cast<WindowHandle>(d->parentWidget()) == window)
            widget = d->parentWidget()->window();
    }
    *out = widget != nullptr ? RectOf(widget->geometry()) : SurfaceRect{};
}

void QtDialogHost::MoveDialog(WindowHandle dialog, const SurfaceRect& place) {
    if (Dialog* d = Find(dialog))
        d->Place(QRect(place.left, place.top, std::max(0, place.right - place.left),
                       std::max(0, place.bottom - place.top)));
}

Surface* QtDialogHost::GetDC(WindowHandle dialog) {
    Dialog* d = Find(dialog);
    return d != nullptr ? &d->surface() : nullptr;
}

void QtDialogHost::ReleaseDC(WindowHandle, Surface*) {}

void QtDialogHost::GetClientRect(WindowHandle dialog, SurfaceRect* out) {
    Dialog* d = Find(dialog);
    QWidget* client = d != nullptr ? d->clientWidget() : nullptr;
    *out = client != nullptr ? SurfaceRect{0, 0, client->width(), client->height()} : SurfaceRect{};
}

void QtDialogHost::SetScrollInfo(WindowHandle dialog, int32_t minimum, int32_t maximum,
                                 int32_t position, int32_t page, bool) {
    if (Dialog* d = Find(dialog))
        d->SetScroll(minimum, maximum, position, page);
}

uint32_t QtDialogHost::GetDialogBaseUnits() {
    // The base units of the dialogs being shown (all share the dialog font).
    if (const Dialog* d = open_.empty() ? nullptr : open_.rbegin()->second)
        return MakeWord(static_cast<uint32_t>(d->baseX()), static_cast<uint32_t>(d->baseY()));
    const QFontMetrics metrics(QApplication::font());
    return MakeWord(static_cast<uint32_t>(std::max(1, metrics.averageCharWidth())),
                    static_cast<uint32_t>(std::max(1, metrics.height())));
}

int32_t QtDialogHost::PixelsPerInchY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int32_t>(std::lround(screen->logicalDotsPerInchY()))
                             : 96;
}

void QtDialogHost::EdgeSize(int32_t* cx, int32_t* cy) {
    *cx = 2;
    *cy = 2;
}

QtDialogHost::Control* QtDialogHost::ControlOf(WindowHandle dialog, int32_t id) const {
    const Dialog* d = Find(dialog);
    return d != nullptr ? d->Find(id) : nullptr;
}

bool QtDialogHost::HasControl(WindowHandle dialog, int32_t id) {
    return ControlOf(dialog, id) != nullptr;
}

void QtDialogHost::SetControlText(WindowHandle dialog, int32_t id, const char16_t* text) {
    if (Control* c = ControlOf(dialog, id))
        c->dialog()->Quietly([&] { c->SetText(FromUtf16(text)); });
}

int32_t QtDialogHost::GetControlText(WindowHandle dialog, int32_t id, char16_t* buffer,
                                     int32_t capacity) {
    const Control* c = ControlOf(dialog, id);
    return CopyOut(c != nullptr ? c->Text() : QString(), buffer, capacity);
}

void QtDialogHost::SetControlFont(WindowHandle dialog, int32_t id, SurfaceObject font) {
    Control* c = ControlOf(dialog, id);
    if (c == nullptr)
        return;
    Dialog* d = c->dialog();
    c->SetFont(font != 0 ? d->surface().FontOf(font) : d->font());
    c->widget()->update();
}

void QtDialogHost::GetControlFont(WindowHandle dialog, int32_t id, LogicalFont* out) {
    *out = LogicalFont{};
    const Control* c = ControlOf(dialog, id);
    // A control that was never given a font of its own reports none, as
    // the handheld's controls did.
    if (c == nullptr || !c->widget()->testAttribute(Qt::WA_SetFont))
        return;
    const QFont font = c->widget()->font();
    const QFontInfo info(font);
    out->height = -info.pixelSize();
    out->weight = font.bold() ? kWeightBold : kWeightNormal;
    const QString family = info.family().left(31);
    for (qsizetype i = 0; i < family.size(); ++i)
        out->faceName[i] = family.at(i).unicode();
}

void QtDialogHost::MoveControl(WindowHandle dialog, int32_t id, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    if (Control* c = ControlOf(dialog, id))
        c->Move(QRect(x, y, std::max(0, width), std::max(0, height)));
}

void QtDialogHost::GetControlRect(WindowHandle dialog, int32_t id, SurfaceRect* out) {
    const Control* c = ControlOf(dialog, id);
    *out = c != nullptr ? RectOf(c->widget()->geometry()) : SurfaceRect{};
}

void QtDialogHost::SetFocus(WindowHandle dialog, int32_t id) {
    if (const Control* c = ControlOf(dialog, id))
        c->FocusTarget()->setFocus();
}

void QtDialogHost::MarkPicture(WindowHandle dialog, int32_t id, const SurfaceRect& part) {
    const Control* c = ControlOf(dialog, id);
    if (auto* picture = c != nullptr ? dynamic_cast<Picture*>(c->widget()) : nullptr)
        picture->SetMark(
            QRect(part.left, part.top, part.right - part.left, part.bottom - part.top));
}

bool QtDialogHost::GetCheck(WindowHandle dialog, int32_t id) {
    const Control* c = ControlOf(dialog, id);
    return c != nullptr && c->Button() != nullptr && c->Button()->isChecked();
}

void QtDialogHost::SetCheck(WindowHandle dialog, int32_t id, bool checked) {
    Control* c = ControlOf(dialog, id);
    QAbstractButton* button = c != nullptr ? c->Button() : nullptr;
    if (button == nullptr)
        return;
    c->dialog()->Quietly([&] {
        // An automatic radio button cannot be cleared by itself while
        // exclusive; the program may clear all of them.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(checked && exclusive);
        button->setChecked(checked);
        button->setAutoExclusive(exclusive);
    });
}

void QtDialogHost::ComboReset(WindowHandle dialog, int32_t id) {
    if (Control* c = ControlOf(dialog, id))
        c->dialog()->Quietly([&] { c->Clear(); });
}

int32_t QtDialogHost::ComboAdd(WindowHandle dialog, int32_t id, const char16_t* text) {
    Control* c = ControlOf(dialog, id);
    if (c == nullptr || !c->HasItems())
        return -1;
    const QString item = FromUtf16(text);
    const int count = c->Count();
    int at = count;
    if (c->sorted) {
        at = 0;
        while (at < count && !SortsBefore(item, c->Item(at)))
            ++at;
    }
    c->dialog()->Quietly([&] { c->Insert(at, item); });
    return at;
}

int32_t QtDialogHost::ComboSelectPrefix(WindowHandle dialog, int32_t id, const char16_t* prefix) {
    Control* c = ControlOf(dialog, id);
    if (c == nullptr || prefix == nullptr)
        return -1;
    const QString wanted = FromUtf16(prefix);
    for (int i = 0; i < c->Count(); ++i) {
        if (c->Item(i).startsWith(wanted, Qt::CaseInsensitive)) {
            c->dialog()->Quietly([&] { c->Select(i); });
            return i;
        }
    }
    return -1;
}

int32_t QtDialogHost::ComboSelection(WindowHandle dialog, int32_t id) {
    const Control* c = ControlOf(dialog, id);
    return c != nullptr ? c->Selection() : -1;
}

int32_t QtDialogHost::ComboCount(WindowHandle dialog, int32_t id) {
    const Control* c = ControlOf(dialog, id);
    return c != nullptr ? c->Count() : 0;
}

int32_t QtDialogHost::ComboItemText(WindowHandle dialog, int32_t id, int32_t index,
                                    char16_t* buffer, int32_t capacity) {
    const Control* c = ControlOf(dialog, id);
    const bool there = c != nullptr && index >= 0 && index < c->Count();
    return CopyOut(there ? c->Item(index) : QString(), buffer, capacity);
}

void QtDialogHost::EditLimitText(WindowHandle dialog, int32_t id, int32_t units) {
    if (VisualLineEdit* field = FieldOf(ControlOf(dialog, id)))
        field->Limit(units);
}

void QtDialogHost::EditSetSelection(WindowHandle dialog, int32_t id, int32_t start, int32_t end) {
    Control* c = ControlOf(dialog, id);
    if (VisualLineEdit* field = FieldOf(c))
        c->dialog()->Quietly([&] { field->Select(start, end); });
}

void QtDialogHost::EditGetSelection(WindowHandle dialog, int32_t id, int32_t* start, int32_t* end) {
    *start = *end = 0;
    if (const VisualLineEdit* field = FieldOf(ControlOf(dialog, id)))
        field->Selection(start, end);
}

void QtDialogHost::EditReplaceSelection(WindowHandle dialog, int32_t id, const char16_t* text) {
    Control* c = ControlOf(dialog, id);
    VisualLineEdit* field = FieldOf(c);
    if (field != nullptr && text != nullptr)
        c->dialog()->Quietly([&] { field->insert(FromUtf16(text)); });
}

}  // namespace tav::qt
