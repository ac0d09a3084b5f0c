/*
 * Decides how the reader's dialogs look and where they stand. It requests a frame with only a
 * title and a close button. It gives the dialog a night palette built from the reader's night
 * colours, but only when the owning reader window reads at night on a light desktop. It also keeps
 * the dialog centred over its owner for a short time after opening. ReadsAtNight walks up the
 * parent widgets to find the reader window, and FollowReadingColours combines that answer with the
 * desktop palette's lightness. CentreWhileOwnerIsPlaced attaches a CentreKeeper event filter,
 * owned by the dialog, to the owner's top-level window.
 */
#include "qt/dialog_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

#include "platform/surface.h"
#include "qt/qt_surface.h"
#include "qt/reader_window.h"

namespace tav::qt {

void UseDialogFrame(QWidget* window) {
    // With the customize hint Qt sets exactly these in the window manager's
    // hints (the Motif ones included), instead of adding its own buttons.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

bool ReadsAtNight(const QWidget* owner) {
    // The first ReaderWindow found among the ancestors decides; a null owner, or a chain with no
    // reader window in it, gives false.
    for (const QWidget* w = owner; w != nullptr; w = w->parentWidget()) {
        if (const auto* reader = dynamic_cast<const ReaderWindow*>(w))
            return reader->night();
    }
    return false;
}

QPalette NightPalette() {
    // Every colour derives from the night versions of the program's white, black and blue. The
    // frame is the page made 1.4 times lighter, and dim text is the text colour made 1.6 times
    // darker.
    const QColor page = QtSurface::NightColour(kWhite);
    const QColor text = QtSurface::NightColour(kBlack);
    const QColor frame = page.lighter(140);
    const QColor dim = text.darker(160);
    QPalette palette;
    palette.setColor(QPalette::Window, frame);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, page);
    palette.setColor(QPalette::AlternateBase, frame);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, frame.lighter(120));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, frame);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dim);
    palette.setColor(QPalette::Highlight, QtSurface::NightColour(kBlue).darker(200));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QtSurface::NightColour(kBlue));
    palette.setColor(QPalette::Light, frame.lighter(150));
    palette.setColor(QPalette::Midlight, frame.lighter(125));
    palette.setColor(QPalette::Mid, frame.darker(130));
    palette.setColor(QPalette::Dark, frame.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Disabled labels, text and buttons use the dim colour, so greyed-out controls stand apart
    // from enabled ones.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dim);
    return palette;
}

void FollowReadingColours(QWidget* window, const QWidget* owner) {
    // The desktop counts as dark when its window colour has a lightness below 128 on Qt's 0..255
    // scale; on such a desktop the dialog keeps the desktop's own palette.
    const bool desktopDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    if (ReadsAtNight(owner) && !desktopDark)
        window->setPalette(NightPalette());
}

namespace {

// Moves its dialog over the centre of the owner's window whenever that
// window moves or changes size, for as long as it is placed.
class CentreKeeper final : public QObject {
  public:
    CentreKeeper(QWidget* dialog, QWidget* window)
        : QObject(dialog), dialog_(dialog), window_(window) {
        placing_.start();
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter always returns false, so the owner window still receives every event. The
        // move places the centre of the dialog's rect on the centre of the owner's frame. For
        // example, a frame centre of (600,400) and a rect centre of (150,100) move the dialog to
        // (450,300). After kPlacingMs the filter stays installed but no longer does anything.
        const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (watched == window_ && placed && !placing_.hasExpired(kPlacingMs) &&
            dialog_->isVisible())
            dialog_->move(window_->frameGeometry().center() - dialog_->rect().center());
        return false;
    }

  private:
    static constexpr qint64 kPlacingMs = 1000;
    QWidget* dialog_;
    // Guarded pointer: it turns null if the owner window is destroyed first, and the comparison
    // with watched then fails.
    QPointer<QWidget> window_;
    QElapsedTimer placing_;
};

}  // namespace

void CentreWhileOwnerIsPlaced(QWidget* dialog, QWidget* owner) {
    // Centres over the owner's top-level window, not the owner widget itself.
    QWidget* window = owner != nullptr ? owner->window() : nullptr;
    // The keeper is not held anywhere here; the dialog, as its parent, owns it.
    if (window != nullptr)
        new CentreKeeper(dialog, window);
}

}  // namespace tav::qt
