// The application's style: the desktop's own, but for a picture its tool
// bars would load through every image plugin.
#pragma once

#include <QColor>
#include <QIcon>
#include <QProxyStyle>
#include <QScrollBar>
#include <QString>
#include <vector>

namespace tav::qt {

// The desktop's style, but for the tool bar's button for the buttons that
// do not fit: Qt's common styles read its three small PNG files through
// Qt's image reader, which loads every image plugin first. Here the same
// files are read by LoadPng; any other style, or a Qt without those files,
// draws its own as before.
//
// The tool bar's panel as its base style draws it, but drawn a row at a
// time: Qt's raster engine blends a translucent line of 96 pixels or more
// on its thread pool, and the base style's light and dark lines along the
// bar would start two threads at every start for a few hundred pixels.
//
// And the page's scroll bar (see SetPageBarColours), which a style sheet
// could draw as well, but at the price of Qt's style sheet engine at every
// start: its parser and its style, some 0.3 MiB of code and data.
class ReaderStyle : public QProxyStyle {
  public:
    explicit ReaderStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& point,
                                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

  private:
    bool DrawToolBarByRows(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const;

    bool commonExtensionIcon_;
    // What the tool bar last drawn was drawn for, and the colours of its
    // rows (none: left to the base style).
    struct BarKey {
        const QWidget* widget = nullptr;
        const QWidget* parent = nullptr;
        qint64 palette = 0;
        int top = 0;
        int height = 0;
        int area = 0;
        int line = 0;
        int within = 0;
        int state = 0;

        bool operator==(const BarKey&) const = default;
    };
    mutable BarKey barKey_;
    mutable std::vector<QRgb> barRows_;
};

// The extension button's icon as Qt's common styles draw it, read from
// Qt's own pictures; null where they are missing.
QIcon CommonExtensionIcon(Qt::Orientation orientation, Qt::LayoutDirection direction);

// The colours of the page's scroll bar: its track, its handle, and the
// handle under the pointer.
struct PageBarColours {
    QColor track;
    QColor handle;
    QColor hover;
};

// Makes the vertical `bar` the page's scroll bar in `colours` (again, when
// the colours change), drawn by ReaderStyle: a flat track 14 pixels wide
// without arrows, and a handle of rounded corners (a radius of 4) inset 3
// pixels from the sides and 2 from its ends, at least 32 pixels long with
// its insets, darker (or, at night, lighter) under the pointer.
void SetPageBarColours(QScrollBar* bar, const PageBarColours& colours);

// Makes ReaderStyle the application's style, over the style it has now,
// before the first tool bar is made. Once per application.
void InstallReaderStyle();

}  // namespace tav::qt
