#include "qt/qt_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QWidget>

#include "qt/dialog_frame.h"

namespace tav::qt {
namespace {

QString FromUtf16(const char16_t* text) {
    return text != nullptr ? QString::fromUtf16(text) : QString();
}

// Names the box's picture by the kind of message it marks and its row of
// answers, which screen readers would otherwise meet unnamed.
void NameForScreenReaders(QMessageBox* box) {
    if (auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
        switch (box->icon()) {
            case QMessageBox::Critical:
                icon->setAccessibleName(QStringLiteral("Error"));
                break;
            case QMessageBox::Question:
                icon->setAccessibleName(QStringLiteral("Question"));
                break;
            case QMessageBox::Warning:
                icon->setAccessibleName(QStringLiteral("Warning"));
                break;
            default:
                icon->setAccessibleName(QStringLiteral("Information"));
                break;
        }
    }
    if (auto* answers = box->findChild<QDialogButtonBox*>())
        answers->setAccessibleName(QStringLiteral("Answers"));
}

// Room the window manager takes beside a title: its buttons, the icon and
// the margins of the title bar.
constexpr int kTitleBarRoom = 120;

// A message box over `owner` (a widget's address, or 0), in the frame and
// colours of the reader's dialogs, and wide enough to show its whole title:
// a short text ("Not Found!") would otherwise make a box whose title bar
// cuts its caption.
void PrepareBox(QMessageBox& box, WindowHandle owner, const char16_t* text,
                const char16_t* caption) {
    auto* parent = reinterpret_cast<QWidget*>(owner);
    box.setText(FromUtf16(text));
    box.setWindowTitle(caption != nullptr ? FromUtf16(caption) : QStringLiteral("Error"));
    UseDialogFrame(&box);
    FollowReadingColours(&box, parent);
    QFont title = box.font();
    title.setBold(true);
    const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    NameForScreenReaders(&box);
}

}  // namespace

int32_t QtShell::MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                            uint32_t flags) {
    // Window handles of the Qt layer are the widgets' addresses.
    QMessageBox box(reinterpret_cast<QWidget*>(owner));
    switch (flags & kMbIconMask) {
        case kMbIconHand:
            box.setIcon(QMessageBox::Critical);
            break;
        case kMbIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case kMbIconExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case kMbIconAsterisk:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    switch (flags & kMbButtonMask) {
        case kMbOkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case kMbYesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case kMbYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    PrepareBox(box, owner, text, caption);
    switch (box.exec()) {
        case QMessageBox::Cancel:
            return kIdCancel;
        case QMessageBox::Yes:
            return kIdYes;
        case QMessageBox::No:
            return kIdNo;
        default:
            return kIdOk;
    }
}

int32_t QtShell::AskNamed(WindowHandle owner, const char16_t* question, const char16_t*,
                          const char16_t* caption, const AnswerNames& names) {
    QMessageBox box(reinterpret_cast<QWidget*>(owner));
    box.setIcon(QMessageBox::Question);
    // In the order of the standard box: the first answer is the default.
    QPushButton* yes = box.addButton(FromUtf16(names.yes), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(FromUtf16(names.no), QMessageBox::RejectRole);
    QPushButton* cancel = box.addButton(FromUtf16(names.cancel), QMessageBox::DestructiveRole);
    box.setDefaultButton(yes);
    QPushButton* escape = nullptr;
    switch (names.escape) {
        case kIdYes:
            escape = yes;
            break;
        case kIdCancel:
            escape = cancel;
            break;
        default:
            escape = no;
            break;
    }
    box.setEscapeButton(escape);
    PrepareBox(box, owner, question, caption);
    box.exec();
    // Closing the box by its frame counts as Escape.
    const QAbstractButton* answer = box.clickedButton();
    if (answer == nullptr)
        answer = escape;
    if (answer == yes)
        return kIdYes;
    return answer == cancel ? kIdCancel : kIdNo;
}

bool QtShell::OpenWebPage(WindowHandle, const char16_t* address) {
    const QUrl url(FromUtf16(address), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return false;
    // The desktop starts the browser on its own (xdg-open); nothing waits
    // for it, and its failure shows no box.
    return QDesktopServices::openUrl(url);
}

}  // namespace tav::qt
