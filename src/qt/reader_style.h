// The application's style: the desktop's own, but for a picture its tool
// bars would load through every image plugin.
#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <QString>

namespace tav::qt {

// The desktop's style, but for the tool bar's button for the buttons that
// do not fit: Qt's common styles read its three small PNG files through
// Qt's image reader, which loads every image plugin first. Here the same
// files are read by LoadPng; any other style, or a Qt without those files,
// draws its own as before.
class ReaderStyle : public QProxyStyle {
  public:
    explicit ReaderStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

  private:
    bool commonExtensionIcon_;
};

// The extension button's icon as Qt's common styles draw it, read from
// Qt's own pictures; null where they are missing.
QIcon CommonExtensionIcon(Qt::Orientation orientation, Qt::LayoutDirection direction);

// Makes ReaderStyle the application's style, over the style it has now,
// before the first tool bar is made. Once per application.
void InstallReaderStyle();

}  // namespace tav::qt
