#include "qt/qt_shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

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

}  // namespace

int32_t QtShell::MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                            uint32_t flags) {
    // Window handles of the Qt layer are the widgets' addresses.
    auto* parent = reinterpret_cast<QWidget*>(owner);
    QMessageBox box(parent);
    box.setText(FromUtf16(text));
    box.setWindowTitle(caption != nullptr ? FromUtf16(caption) : QStringLiteral("Error"));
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
    NameForScreenReaders(&box);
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

bool QtShell::OpenWebPage(WindowHandle, const char16_t* address) {
    const QUrl url(FromUtf16(address), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return false;
    // The desktop starts the browser on its own (xdg-open); nothing waits
    // for it, and its failure shows no box.
    return QDesktopServices::openUrl(url);
}

}  // namespace tav::qt
