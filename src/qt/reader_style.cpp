#include "qt/reader_style.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>
#include <climits>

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

// The page's scroll bar keeps its colours in these properties.
constexpr char kTrack[] = "pageBarTrack";
constexpr char kHandle[] = "pageBarHandle";
constexpr char kHover[] = "pageBarHover";

constexpr int kPageBarWidth = 14;
constexpr int kHandleSideInset = 3;
constexpr int kHandleEndInset = 2;
constexpr int kHandleLeast = 28 + 2 * kHandleEndInset;
constexpr qreal kHandleRadius = 4;

// The options of the page's scroll bar, when `widget` is it.
const QStyleOptionSlider* PageBar(const QStyleOption* option, const QWidget* widget) {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (bar == nullptr || widget == nullptr || bar->orientation != Qt::Vertical ||
        !widget->property(kTrack).isValid())
        return nullptr;
    return bar;
}

bool IsPageBar(const QWidget* widget) {
    const auto* bar = qobject_cast<const QScrollBar*>(widget);
    return bar != nullptr && bar->orientation() == Qt::Vertical && bar->property(kTrack).isValid();
}

// The rounded rectangle of the handle, its corners' arcs drawn from the
// ends of its straight sides.
QPainterPath HandlePath(const QRectF& rect) {
    const qreal rx = std::min(kHandleRadius, rect.width() / 2);
    const qreal ry = std::min(kHandleRadius, rect.height() / 2);
    QPainterPath path;
    path.moveTo(rect.x() + rx, rect.y());
    path.lineTo(rect.right() - rx, rect.y());
    path.arcTo(rect.right() - 2 * rx, rect.y(), 2 * rx, 2 * ry, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - ry);
    path.arcTo(rect.right() - 2 * rx, rect.bottom() - 2 * ry, 2 * rx, 2 * ry, 0, -90);
    path.lineTo(rect.x() + rx, rect.bottom());
    path.arcTo(rect.x(), rect.bottom() - 2 * ry, 2 * rx, 2 * ry, -90, -90);
    path.lineTo(rect.x(), rect.y() + ry);
    path.arcTo(rect.x(), rect.y(), 2 * rx, 2 * ry, 180, -90);
    path.closeSubpath();
    return path;
}

// The handle, rounded as HandlePath draws it antialiased, in `colour`. An
// opaque handle tall enough is drawn as its two rounded ends, each cut from
// a short handle of the same width, and its straight middle filled: every
// row's coverage is its own, so the pixels are the whole path's, but a
// long handle (the page's whole height, on a lesson that fits) no longer
// sends hundreds of rows through the antialiasing rasteriser at every
// repaint.
void FillHandle(QPainter* painter, const QRect& handle, const QColor& colour) {
    constexpr int kEnd = static_cast<int>(kHandleRadius);
    constexpr int kShort = 2 * kEnd + 2;
    if (colour.alpha() != 255 || handle.height() < kShort || handle.width() < 2 * kEnd) {
        painter->fillPath(HandlePath(QRectF(handle)), colour);
        return;
    }
    const QRect ends[] = {QRect(handle.left(), handle.top(), handle.width(), kEnd),
                          QRect(handle.left(), handle.bottom() + 1 - kEnd, handle.width(), kEnd)};
    const QRectF shortHandles[] = {
        QRectF(handle.left(), handle.top(), handle.width(), kShort),
        QRectF(handle.left(), handle.bottom() + 1 - kShort, handle.width(), kShort)};
    for (int i = 0; i < 2; ++i) {
        painter->save();
        painter->setClipRect(ends[i], Qt::IntersectClip);
        painter->fillPath(HandlePath(shortHandles[i]), colour);
        painter->restore();
    }
    painter->fillRect(handle.adjusted(0, kEnd, 0, -kEnd), colour);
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

int ReaderStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    if (IsPageBar(widget)) {
        if (metric == PM_ScrollBarExtent)
            return kPageBarWidth;
        if (metric == PM_ScrollBarSliderMin)
            return kHandleLeast;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ReaderStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& size, const QWidget* widget) const {
    if (type == CT_ScrollBar && IsPageBar(widget))
        return size;
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect ReaderStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl part, const QWidget* widget) const {
    const QStyleOptionSlider* bar = control == CC_ScrollBar ? PageBar(option, widget) : nullptr;
    if (bar == nullptr)
        return QProxyStyle::subControlRect(control, option, part, widget);
    // The whole bar is the groove; the handle's length is the page's share
    // of it, at least kHandleLeast.
    const QRect r = bar->rect;
    const int length = r.height();
    int handle = length;
    if (bar->maximum != bar->minimum) {
        const qint64 range = qint64{bar->maximum} - bar->minimum;
        handle = static_cast<int>(qint64{bar->pageStep} * length / (range + bar->pageStep));
        if (handle < kHandleLeast || range > INT_MAX / 2)
            handle = kHandleLeast;
        handle = std::min(handle, length);
    }
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - handle, bar->upsideDown);
    switch (part) {
        case SC_ScrollBarGroove:
            return r;
        case SC_ScrollBarSlider:
            return QRect(r.left(), r.top() + start, r.width(), handle);
        // The pages reach one row into the handle at each end, so a click
        // on its very first or last row pages.
        case SC_ScrollBarSubPage:
            return QRect(r.left(), r.top(), r.width(), start + 1);
        case SC_ScrollBarAddPage:
            return QRect(r.left(), r.top() + start + handle - 1, r.width(),
                         length - start - handle + 1);
        // No arrows.
        case SC_ScrollBarSubLine:
            return QRect(r.left(), r.top(), r.width(), 0);
        case SC_ScrollBarAddLine:
            return QRect(r.left(), r.bottom() + 1, r.width(), 0);
        default:
            return QRect();
    }
}

QStyle::SubControl ReaderStyle::hitTestComplexControl(ComplexControl control,
                                                      const QStyleOptionComplex* option,
                                                      const QPoint& point,
                                                      const QWidget* widget) const {
    if (control != CC_ScrollBar || PageBar(option, widget) == nullptr)
        return QProxyStyle::hitTestComplexControl(control, option, point, widget);
    // In the order Qt's common style tries them: the pages before the handle.
    for (uint part = SC_ScrollBarAddLine; part <= SC_ScrollBarGroove; part <<= 1) {
        const QRect r = subControlRect(control, option, static_cast<SubControl>(part), widget);
        if (r.isValid() && r.contains(point))
            return static_cast<SubControl>(part);
    }
    return SC_None;
}

void ReaderStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const QStyleOptionSlider* bar = control == CC_ScrollBar ? PageBar(option, widget) : nullptr;
    if (bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->fillRect(bar->rect, widget->property(kTrack).value<QColor>());
    const QRect handle =
        subControlRect(control, option, SC_ScrollBarSlider, widget)
            .adjusted(kHandleSideInset, kHandleEndInset, -kHandleSideInset, -kHandleEndInset);
    if (!handle.isValid())
        return;
    // A bar with nothing to scroll does not answer the pointer.
    const bool hover = (bar->state & State_Enabled) != 0 && bar->maximum != bar->minimum &&
                       (bar->state & State_MouseOver) != 0 &&
                       (bar->activeSubControls & SC_ScrollBarSlider) != 0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    FillHandle(painter, handle, widget->property(hover ? kHover : kHandle).value<QColor>());
    painter->restore();
}

void ReaderStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == CE_ToolBar && DrawToolBarByRows(option, painter, widget))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

// A horizontal bar whose every row is one colour (a gradient from top to
// bottom, lines along it, as Qt's styles draw it) is drawn by the base
// style on a strip a few pixels wide at the same rows of the device, then
// each row of the strip filled along the bar: Qt's own pixels, with no
// line long enough to be blended on threads. Anything else (a bar
// standing, a transformed or scaled painter, a row that is not one opaque
// colour) is left to the base style.
bool ReaderStyle::DrawToolBarByRows(const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
    if (bar == nullptr || (bar->state & State_Horizontal) == 0 ||
        (bar->toolBarArea != Qt::TopToolBarArea && bar->toolBarArea != Qt::BottomToolBarArea))
        return false;
    const QPaintEngine* engine = painter->paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
        painter->deviceTransform().type() > QTransform::TxTranslate ||
        painter->device()->devicePixelRatio() != 1 || painter->opacity() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    constexpr int kStrip = 16;
    const QRect rect = bar->rect;
    const QRect onDevice = painter->deviceTransform().mapRect(rect);
    if (rect.width() <= kStrip || rect.height() <= 0 || onDevice.top() < 0 ||
        onDevice.bottom() >= 1 << 14)
        return false;
    BarKey wanted;
    wanted.widget = widget;
    wanted.parent = widget != nullptr ? widget->parentWidget() : nullptr;
    wanted.palette = bar->palette.cacheKey();
    wanted.top = onDevice.top();
    wanted.height = rect.height();
    wanted.area = bar->toolBarArea;
    wanted.line = bar->positionOfLine;
    wanted.within = bar->positionWithinLine;
    wanted.state = static_cast<int>(bar->state);
    if (barKey_ != wanted) {
        // Found once for a bar, refusal included: it repaints under every
        // button that changes.
        barKey_ = wanted;
        barRows_.clear();
        // The strip reaches from the device's top, so that the base style's
        // gradient is computed at the very rows it would be drawn at.
        QImage strip(kStrip, onDevice.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
        if (strip.isNull())
            return false;
        strip.fill(Qt::transparent);
        {
            QPainter on(&strip);
            on.translate(-rect.left(), onDevice.top() - rect.top());
            QStyleOptionToolBar narrow = *bar;
            narrow.rect = QRect(rect.left(), rect.top(), kStrip, rect.height());
            QProxyStyle::drawControl(CE_ToolBar, &narrow, &on, widget);
        }
        std::vector<QRgb> colours;
        colours.reserve(static_cast<size_t>(rect.height()));
        for (int y = onDevice.top(); y <= onDevice.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
            if (qAlpha(row[0]) != 255 ||
                std::any_of(row + 1, row + kStrip, [&](QRgb p) { return p != row[0]; }))
                return false;
            colours.push_back(row[0]);
        }
        barRows_ = std::move(colours);
    }
    if (barRows_.empty())
        return false;  // the base style draws this bar
    for (int y = 0; y < rect.height(); ++y)
        painter->fillRect(QRect(rect.left(), rect.top() + y, rect.width(), 1),
                          QColor::fromRgb(barRows_[static_cast<size_t>(y)]));
    return true;
}

void SetPageBarColours(QScrollBar* bar, const PageBarColours& colours) {
    const bool first = !bar->property(kTrack).isValid();
    bar->setProperty(kTrack, colours.track);
    bar->setProperty(kHandle, colours.handle);
    bar->setProperty(kHover, colours.hover);
    // Its width and its handle's least length are the style's from now on.
    if (first)
        bar->updateGeometry();
    bar->update();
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
