#include "qt/qt_shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

namespace tav::qt {
namespace {

QString FromUtf16(const char16_t* text) {
    return text != nullptr ? QString::fromUtf16(text) : QString();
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
