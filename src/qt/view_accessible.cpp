/*
 * Hooks the reader's widgets into Qt's accessibility framework: a factory picks the interface for
 * the keyboard, the reading view and the outline. ReadingViewAccessible gives the lesson's plain
 * text, cached per document and lesson, as read-only text. It maps offsets to the view's rows
 * through ShownLines and LineStart. The Announce functions send events through
 * UpdateAccessibility, which goes to a test's hook when one is set, else to Qt.
 */
#include "qt/view_accessible.h"

#include <iterator>
#include <vector>

#include "app/desktop.h"
#include "app/reading_text.h"
#include "qt/keyboard_accessible.h"
#include "qt/outline_accessible.h"
#include "qt/reader_window.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav::qt {
namespace {

// Returning nullptr for other class names leaves those widgets to Qt's own interfaces.
QAccessibleInterface* ReaderAccessibleFactory(const QString& className, QObject* object) {
    // The keyboard is a picture control: Qt asks for it as a QLabel.
    if (className == QLatin1String("QLabel"))
        return MakeKeyboardAccessible(object);
    // The view and the outline declare no meta-object of their own: Qt asks
    // for them as QWidgets.
    if (className != QLatin1String("QWidget"))
        return nullptr;
    // Every QWidget that is not the view goes to MakeOutlineAccessible.
    if (auto* view = dynamic_cast<ViewWidget*>(object))
        return new ReadingViewAccessible(view);
    return MakeOutlineAccessible(object);
}

// The lines the main view shows now, with the lesson's text lines they are.
std::vector<ShownTextLine> ShownLines() {
    std::vector<ShownTextLine> lines;
    const TextView* view = gApp.mainView;
    if (view == nullptr)
        return lines;
    // ShownTextLines returns how many lines there are, which may exceed the room given. For 80
    // lines it returns 80, so the vector grows to 80 and is filled again; for 10 the final resize
    // trims it to 10.
    lines.resize(64);
    const int32_t count = ShownTextLines(*view, lines.data(), static_cast<int32_t>(lines.size()));
    if (count > static_cast<int32_t>(lines.size())) {
        lines.resize(static_cast<size_t>(count));
        ShownTextLines(*view, lines.data(), count);
    }
    lines.resize(static_cast<size_t>(count));
    return lines;
}

}  // namespace

void InstallReaderAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ReaderAccessibleFactory);
}

namespace {
AccessibilityUpdate gUpdate = nullptr;
}  // namespace

void SetAccessibilityUpdate(AccessibilityUpdate update) {
    gUpdate = update;
}

bool AccessibilityListens() {
    return gUpdate != nullptr || QAccessible::isActive();
}

void UpdateAccessibility(QAccessibleEvent* event) {
    if (gUpdate != nullptr)
        gUpdate(event);
    else
        QAccessible::updateAccessibility(event);
}

void AnnounceNewLesson(QWidget* view) {
    if (!AccessibilityListens())
        return;  // nobody listens: the text is not even made
    // The old text must be read from the cache before text() rebuilds it, so the update event
    // carries both the old lesson's text and the new one's.
    QAccessibleEvent named(view, QAccessible::NameChanged);
    UpdateAccessibility(&named);
    auto* reading =
        dynamic_cast<ReadingViewAccessible*>(QAccessible::queryAccessibleInterface(view));
    if (reading == nullptr)
        return;
    const QString before = reading->CachedText();
    const QString after = reading->text(0, reading->characterCount());
    QAccessibleTextUpdateEvent changed(view, 0, before, after);
    UpdateAccessibility(&changed);
}

void AnnounceSelection(QWidget* view) {
    if (!AccessibilityListens())
        return;
    auto* reading =
        dynamic_cast<ReadingViewAccessible*>(QAccessible::queryAccessibleInterface(view));
    // SelectionChanged also records the range, so it is asked once per announcement.
    if (reading == nullptr || !reading->SelectionChanged())
        return;
    int start = 0, end = 0;
    reading->selection(0, &start, &end);
    QAccessibleTextSelectionEvent changed(view, start, end);
    UpdateAccessibility(&changed);
}

ReadingViewAccessible::ReadingViewAccessible(QWidget* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {
    // Records the current selection as already announced, so only a later change is announced.
    SelectionChanged();  // what there is now is no change
}

QString ReadingViewAccessible::text(QAccessible::Text t) const {
    char16_t buffer[160];
    switch (t) {
        case QAccessible::Name:
            // A zero result falls back to the name "Lesson".
            if (LessonName(buffer, std::size(buffer)) != 0)
                return QString::fromUtf16(buffer);
            return QStringLiteral("Lesson");
        case QAccessible::Description:
            ReadingStatusText(buffer, std::size(buffer));
            return QString::fromUtf16(buffer);
        case QAccessible::Value:
            return LessonText();
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State ReadingViewAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    // The role is EditableText, but the state marks the text read-only and not editable.
    s.readOnly = true;
    s.multiLine = true;
    s.editable = false;
    return s;
}

void* ReadingViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

const QString& ReadingViewAccessible::LessonText() const {
    const TextView* view = gApp.mainView;
    const void* document = view != nullptr ? view->document : nullptr;
    // The cache holds only while both the document pointer and gApp.lesson match what it was built
    // from. When LessonPlainText fails, the text stays empty.
    if (document == textOf_ && gApp.lesson == textLesson_)
        return text_;
    textOf_ = document;
    textLesson_ = gApp.lesson;
    text_.clear();
    std::string utf8;
    if (document != nullptr && LessonPlainText(view->document, &utf8) == 0)
        text_ = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return text_;
}

int ReadingViewAccessible::LineStart(int line) const {
    const QString& all = LessonText();
    int offset = 0;
    for (int l = 0; l < line && offset < all.size(); ++l) {
        const qsizetype end = all.indexOf(QChar(u'\n'), offset);
        if (end < 0)
            return static_cast<int>(all.size());
        offset = static_cast<int>(end) + 1;
    }
    return offset;
}

void ReadingViewAccessible::VisibleRange(int* start, int* end) const {
    const std::vector<ShownTextLine> lines = ShownLines();
    if (lines.empty()) {
        *start = *end = 0;
        return;
    }
    *start = LineStart(static_cast<int>(lines.front().textLine));
    *end = LineStart(static_cast<int>(lines.back().textLine) + 1);
}

void ReadingViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    int32_t start = 0, end = 0;
    // Only selection index 0 exists, and only when the view reports a selection range.
    if (selectionIndex == 0 && gApp.mainView != nullptr &&
        SelectionTextRange(*gApp.mainView, &start, &end)) {
        *startOffset = start;
        *endOffset = end;
    }
}

int ReadingViewAccessible::selectionCount() const {
    int32_t start = 0, end = 0;
    return gApp.mainView != nullptr && SelectionTextRange(*gApp.mainView, &start, &end) ? 1 : 0;
}

bool ReadingViewAccessible::SelectionChanged() {
    int start = 0, end = 0;
    selection(0, &start, &end);
    if (start == announcedStart_ && end == announcedEnd_)
        return false;
    announcedStart_ = start;
    announcedEnd_ = end;
    return true;
}

// Assistive technology cannot change the selection or the caret: these calls do nothing.
void ReadingViewAccessible::addSelection(int, int) {}
void ReadingViewAccessible::removeSelection(int) {}
void ReadingViewAccessible::setSelection(int, int, int) {}

int ReadingViewAccessible::cursorPosition() const {
    // No caret: reading starts where the page does.
    int start = 0, end = 0;
    VisibleRange(&start, &end);
    return start;
}

void ReadingViewAccessible::setCursorPosition(int) {}

QString ReadingViewAccessible::text(int startOffset, int endOffset) const {
    const QString& all = LessonText();
    // QString::mid clamps an end past the text's length.
    if (startOffset < 0 || endOffset < startOffset || startOffset > all.size())
        return QString();
    return all.mid(startOffset, endOffset - startOffset);
}

int ReadingViewAccessible::characterCount() const {
    return static_cast<int>(LessonText().size());
}

QRect ReadingViewAccessible::characterRect(int offset) const {
    const QString& all = LessonText();
    if (offset < 0 || offset >= all.size())
        return QRect();
    const int line = static_cast<int>(all.left(offset).count(QChar(u'\n')));
    const TextView* view = gApp.mainView;
    for (const ShownTextLine& shown : ShownLines()) {
        if (static_cast<int>(shown.textLine) != line)
            continue;
        // The record's row across the page: the view measures no finer.
        const QRect row(view->left, shown.top, view->width, shown.height);
        // Qt expects screen coordinates, so the row is mapped from the widget to global.
        return QRect(widget()->mapToGlobal(row.topLeft()), row.size());
    }
    return QRect();  // not on the page now
}

int ReadingViewAccessible::offsetAtPoint(const QPoint& point) const {
    // Only the row's height is matched, and the result is the start of that line; a point on no
    // shown line gives -1.
    const QPoint local = widget()->mapFromGlobal(point);
    for (const ShownTextLine& shown : ShownLines()) {
        if (local.y() >= shown.top && local.y() < shown.top + shown.height)
            return LineStart(static_cast<int>(shown.textLine));
    }
    return -1;
}

void ReadingViewAccessible::scrollToSubstring(int, int) {}

QString ReadingViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}

}  // namespace tav::qt
