// What a screen reader is given of the reader's own widgets, through Qt's
// accessibility framework: the reading view as a named, read-only text
// object whose text is the lesson in reading order.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

class QWidget;

namespace tav::qt {

// Installs the reader's accessibility factory (once; later calls do
// nothing). The reader window calls it before it builds its widgets.
void InstallReaderAccessibility();

// Where AnnounceNewLesson hands its events: Qt's updateAccessibility, which
// passes them on only while assistive technology listens; tests set their
// own (nullptr: Qt's again).
using AccessibilityUpdate = void (*)(QAccessibleEvent* event);
void SetAccessibilityUpdate(AccessibilityUpdate update);

// Whether anyone listens for accessibility events (a test's update, or
// assistive technology); and hands `event` to whoever does.
bool AccessibilityListens();
void UpdateAccessibility(QAccessibleEvent* event);

// Tells assistive technology that the view `view` shows another lesson:
// its name and its whole text changed.
void AnnounceNewLesson(QWidget* view);

// Tells assistive technology that the selection of the view `view` changed,
// when it did since it was last told.
void AnnounceSelection(QWidget* view);

// The reading view: role EditableText, read-only and multi-line, named by
// the lesson's name; its text is the lesson as `--print` writes it.
class ReadingViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ReadingViewAccessible(QWidget* view);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // The text as last made, before any change of lesson is noticed.
    const QString& CachedText() const { return text_; }

    // The part of the text the view shows now, as offsets [*start, *end).
    void VisibleRange(int* start, int* end) const;

    // Whether the selection differs from the one last asked about here;
    // remembers it.
    bool SelectionChanged();

  private:
    // The lesson's text, made again when the view holds another document.
    const QString& LessonText() const;
    // The offset where plain-text line `line` starts (the text's length
    // past its last line).
    int LineStart(int line) const;

    mutable QString text_;
    mutable const void* textOf_ = nullptr;  // the document text_ was made from
    mutable int textLesson_ = -1;
    int announcedStart_ = 0;  // the selection as assistive technology last had it
    int announcedEnd_ = 0;
};

}  // namespace tav::qt
