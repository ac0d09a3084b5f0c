#include "qt/reader_style.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleOption>

#include "qt/png_picture.h"

namespace tav::qt {
namespace {

// Where Qt keeps the pictures its common styles draw the extension button
// with, by the height of the arrows in each file's name.
QString ExtensionPicture(Qt::Orientation orientation, bool rightToLeft, int size) {
    const QString base = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    if (orientation == Qt::Vertical)
        return base + QStringLiteral("toolbar-ext-v-%1.png").arg(size);
    return base + (rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-%1.png")
                               : QStringLiteral("toolbar-ext-h-%1.png"))
                      .arg(size);
}

// The styles that draw the extension button with those pictures and
// nothing of their own.
bool DrawsCommonExtensionIcon(const QStyle* style) {
    const QByteArray name = style->metaObject()->className();
    return name == "QFusionStyle" || name == "QWindowsStyle";
}

}  // namespace

QIcon CommonExtensionIcon(Qt::Orientation orientation, Qt::LayoutDirection direction) {
    // The arrows point along the bar: 8x5, 16x10 and 32x20 pixels lying,
    // the same standing.
    const int unit = orientation == Qt::Vertical ? 5 : 8;
    QIcon icon;
    for (const int size : {unit, unit * 2, unit * 4}) {
        const QPixmap picture =
            LoadPng(ExtensionPicture(orientation, direction == Qt::RightToLeft, size));
        if (picture.isNull())
            return QIcon();
        icon.addPixmap(picture);
    }
    return icon;
}

ReaderStyle::ReaderStyle(QStyle* base)
    : QProxyStyle(base), commonExtensionIcon_(DrawsCommonExtensionIcon(baseStyle())) {}

QIcon ReaderStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                const QWidget* widget) const {
    if (commonExtensionIcon_ && (which == SP_ToolBarHorizontalExtensionButton ||
                                 which == SP_ToolBarVerticalExtensionButton)) {
        // The direction as the common styles take it: the option's, else
        // the application's.
        const Qt::LayoutDirection direction =
            option != nullptr ? option->direction : QGuiApplication::layoutDirection();
        QIcon icon = CommonExtensionIcon(
            which == SP_ToolBarVerticalExtensionButton ? Qt::Vertical : Qt::Horizontal, direction);
        if (!icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

void InstallReaderStyle() {
    QStyle* current = QApplication::style();
    if (current == nullptr || dynamic_cast<ReaderStyle*>(current) != nullptr)
        return;
    // The proxy takes the current style as its base, and the application
    // the proxy: the application's end deletes both.
    QApplication::setStyle(new ReaderStyle(current));
}

}  // namespace tav::qt
