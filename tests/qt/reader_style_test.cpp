// The pictures the window starts with, read with libpng: the same pixels as
// Qt's own reader gives, nothing from bytes that are not a whole picture,
// and the tool bar's extension button drawn as Qt's common styles draw it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCommonStyle>
#include <QDirIterator>
#include <QFile>
#include <QHoverEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "qt/dialog_frame.h"
#include "qt/png_picture.h"
#include "qt/reader_style.h"

namespace tav::test {
namespace {

using qt::CommonExtensionIcon;
using qt::DecodePng;
using qt::LoadPng;
using qt::ReaderStyle;

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage Comparable(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Pixels that differ; -1 for pictures of different sizes. (Pixels only: a
// colour space Qt's reader notes is no part of what is drawn here.)
int PixelsApart(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = Comparable(a);
    const QImage y = Comparable(b);
    int apart = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            apart += x.pixel(column, row) != y.pixel(column, row) ? 1 : 0;
    return apart;
}

// `bytes` with a chunk of `type` and `data` put in after the header, its
// checksum right.
QByteArray WithChunk(const QByteArray& bytes, const char* type, const QByteArray& data) {
    QByteArray chunk;
    for (int i = 0; i < 4; ++i)
        chunk += static_cast<char>(data.size() >> (24 - 8 * i));
    chunk += QByteArray(type, 4) + data;
    uint32_t crc = 0xFFFFFFFFu;
    for (qsizetype i = 4; i < chunk.size(); ++i) {
        crc ^= static_cast<uint8_t>(chunk[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        chunk += static_cast<char>(crc >> (24 - 8 * i));
    return bytes.left(33) + chunk + bytes.mid(33);
}

QByteArray BigEndian32(uint32_t v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (24 - 8 * i));
    return out;
}

const QString kExtensionPictures = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

TEST(PngPicture, ReadsEveryPictureAsQtsReaderDoes) {
    QStringList paths;
    for (const auto& [folder, pattern] :
         {std::pair{QStringLiteral(":/art"), QStringLiteral("*.png")},
          std::pair{kExtensionPictures, QStringLiteral("toolbar-ext-*.png")}}) {
        QDirIterator it(folder, {pattern}, QDir::Files);
        while (it.hasNext())
            paths << it.next();
    }
    // The program's art (tool strips, icons, markers of every bit depth)
    // and the extension button's pictures.
    ASSERT_GE(paths.filter(QStringLiteral(":/art/")).size(), 14);
    ASSERT_GE(paths.filter(QStringLiteral("toolbar-ext")).size(), 9);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QImage ours = DecodePng(Bytes(path));
        const QImage qts(path);
        ASSERT_FALSE(ours.isNull());
        ASSERT_FALSE(qts.isNull());
        EXPECT_EQ(ours.size(), qts.size());
        EXPECT_EQ(ours.hasAlphaChannel(), qts.hasAlphaChannel());
        EXPECT_EQ(PixelsApart(ours, qts), 0);
        EXPECT_EQ(PixelsApart(LoadPng(path).toImage(), qts), 0);
    }
    EXPECT_TRUE(LoadPng(QStringLiteral(":/art/no-such-picture.png")).isNull());
}

// A picture with a gamma of its own: libpng would convert its colours,
// Qt's reader does not, and the picture is Qt's reader's to read.
TEST(PngPicture, APictureAskingForAColourConversionIsLeftToQt) {
    const QByteArray plain = Bytes(QStringLiteral(":/art/toolbar.png"));
    const QByteArray gamma = WithChunk(plain, "gAMA", BigEndian32(55000));
    const QImage qts = QImage::fromData(gamma, "PNG");
    ASSERT_FALSE(qts.isNull());
    EXPECT_TRUE(DecodePng(gamma).isNull());
    EXPECT_FALSE(
        DecodePng(WithChunk(plain, "tEXt", QByteArray("Comment\0drawn by hand", 21))).isNull())
        << "a chunk of text changes nothing";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("gamma.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gamma);
    file.close();
    EXPECT_EQ(PixelsApart(LoadPng(path).toImage(), qts), 0);
}

TEST(PngPicture, BytesThatAreNotAWholePictureGiveNone) {
    const QByteArray whole = Bytes(QStringLiteral(":/art/toolbar.png"));
    ASSERT_GT(whole.size(), 200);
    QByteArray badData = whole;
    for (qsizetype i = 60; i < badData.size() - 20; i += 7)
        badData[i] = static_cast<char>(badData[i] ^ 0x5A);
    // A header libpng accepts (a million pixels each way, its limit) for a
    // picture of four million million bytes, with its checksum right.
    const QByteArray header = BigEndian32(1000000) + BigEndian32(1000000) + whole.mid(24, 5);
    const QByteArray hugeHeader = WithChunk(whole.left(8), "IHDR", header).left(33) + whole.mid(33);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"not a PNG", QByteArray("GIF89a, say, and more bytes after it")},
        {"the signature alone", whole.left(8)},
        {"the header alone", whole.left(33)},
        {"cut in the middle of its data", whole.left(whole.size() / 2)},
        {"data damaged", badData},
        {"a header too wide for any picture", hugeHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodePng(c.bytes).isNull());
    }
}

// A fresh Fusion style, as the reader's base style is offscreen and on a
// desktop without a style of its own.
std::unique_ptr<QStyle> Fusion() {
    return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
}

void ExpectSamePictures(const QIcon& ours, const QIcon& qts) {
    ASSERT_FALSE(ours.isNull());
    ASSERT_EQ(ours.availableSizes(), qts.availableSizes());
    for (const QSize& size : qts.availableSizes()) {
        SCOPED_TRACE(size.width());
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            EXPECT_EQ(Comparable(ours.pixmap(size, mode).toImage()),
                      Comparable(qts.pixmap(size, mode).toImage()));
    }
}

TEST(ReaderStyle, TheExtensionButtonLooksAsQtsCommonStylesDrawIt) {
    const std::unique_ptr<QStyle> fusion = Fusion();
    ReaderStyle reader(Fusion().release());
    const struct {
        QStyle::StandardPixmap which;
        Qt::Orientation orientation;
    } icons[] = {{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::Horizontal},
                 {QStyle::SP_ToolBarVerticalExtensionButton, Qt::Vertical}};
    for (const auto& icon : icons) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << icon.orientation << " " << direction);
            QStyleOption option;
            option.direction = direction;
            const QIcon qts = fusion->standardIcon(icon.which, &option);
            ExpectSamePictures(CommonExtensionIcon(icon.orientation, direction), qts);
            ExpectSamePictures(reader.standardIcon(icon.which, &option), qts);
            // Without an option, the application's direction decides.
            QApplication::setLayoutDirection(direction);
            ExpectSamePictures(reader.standardIcon(icon.which), fusion->standardIcon(icon.which));
            QApplication::setLayoutDirection(Qt::LeftToRight);
        }
    }
    // Every other picture is the base style's.
    EXPECT_EQ(reader.standardIcon(QStyle::SP_TitleBarCloseButton).availableSizes(),
              fusion->standardIcon(QStyle::SP_TitleBarCloseButton).availableSizes());
}

// A style with a picture of its own for the button keeps it.
class OwnExtensionStyle : public QCommonStyle {
  public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) {
            QPixmap own(12, 12);
            own.fill(Qt::magenta);
            return QIcon(own);
        }
        return QCommonStyle::standardIcon(which, option, widget);
    }
};

TEST(ReaderStyle, AStyleWithItsOwnExtensionPictureKeepsIt) {
    ReaderStyle reader(new OwnExtensionStyle);
    const QIcon icon = reader.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(12, 12)});
    EXPECT_EQ(icon.pixmap(12, 12).toImage().pixelColor(6, 6), QColor(Qt::magenta));
}

// The page's scroll bar as a style sheet drew it before: the reference for
// its look, its size and where a click lands.
QString PageBarSheet(const qt::PageBarColours& c) {
    return QStringLiteral(
               "QScrollBar:vertical { background: %1; width: 14px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %2; min-height: 28px;"
               " border-radius: 4px; margin: 2px 3px; }"
               "QScrollBar::handle:vertical:hover { background: %3; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(c.track.name(), c.handle.name(), c.hover.name());
}

QStyleOptionSlider OptionOf(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    return option;
}

// The pointer over the handle, as a mouse moving there leaves it.
void HoverOverHandle(QScrollBar* bar) {
    bar->setAttribute(Qt::WA_UnderMouse, true);
    const QStyleOptionSlider option = OptionOf(*bar);
    const QPointF at =
        bar->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
            .center();
    QHoverEvent move(QEvent::HoverMove, at, at, QPointF(-1, -1));
    QApplication::sendEvent(bar, &move);
}

TEST(ReaderStyle, ThePageBarLooksAndAnswersAsItsStyleSheetDid) {
    ReaderStyle reader(Fusion().release());
    const qt::PageBarColours day{QColor(0xee, 0xee, 0xee), QColor(0x8c, 0x8c, 0x8c),
                                 QColor(0x5f, 0x5f, 0x5f)};
    const qt::PageBarColours night{QColor(0x26, 0x26, 0x26), QColor(0x8a, 0x8a, 0x8a),
                                   QColor(0xb0, 0xb0, 0xb0)};
    for (const qt::PageBarColours& colours : {day, night})
        for (const int height : {60, 200, 577})
            for (const int maximum : {0, 1, 40, 100000})
                for (const int page : {1, 57})
                    for (const int where : {0, 1, 2})  // the top, the middle, the end
                        for (const bool hover : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                         << colours.track.name().toStdString() << " height "
                                         << height << " maximum " << maximum << " page " << page
                                         << " at " << where << " hover " << hover);
                            QScrollBar sheet(Qt::Vertical);
                            sheet.setStyleSheet(PageBarSheet(colours));
                            QScrollBar ours(Qt::Vertical);
                            ours.setStyle(&reader);
                            qt::SetPageBarColours(&ours, colours);
                            for (QScrollBar* bar : {&sheet, &ours}) {
                                bar->setRange(0, maximum);
                                bar->setPageStep(page);
                                bar->setValue(where * maximum / 2);
                                bar->ensurePolished();
                                bar->resize(bar->sizeHint().width(), height);
                                if (hover)
                                    HoverOverHandle(bar);
                            }
                            ASSERT_EQ(ours.sizeHint(), sheet.sizeHint());
                            const QStyleOptionSlider a = OptionOf(sheet);
                            const QStyleOptionSlider b = OptionOf(ours);
                            for (uint part = QStyle::SC_ScrollBarAddLine;
                                 part <= QStyle::SC_ScrollBarGroove; part <<= 1) {
                                const auto sc = static_cast<QStyle::SubControl>(part);
                                const QRect want = sheet.style()->subControlRect(
                                    QStyle::CC_ScrollBar, &a, sc, &sheet);
                                const QRect got = ours.style()->subControlRect(QStyle::CC_ScrollBar,
                                                                               &b, sc, &ours);
                                if (want.isValid() || got.isValid()) {
                                    EXPECT_EQ(got, want) << "part " << part;
                                }
                            }
                            for (int y = 0; y < height; ++y)
                                ASSERT_EQ(ours.style()->hitTestComplexControl(
                                              QStyle::CC_ScrollBar, &b, QPoint(7, y), &ours),
                                          sheet.style()->hitTestComplexControl(
                                              QStyle::CC_ScrollBar, &a, QPoint(7, y), &sheet))
                                    << "at row " << y;
                            EXPECT_EQ(PixelsApart(ours.grab().toImage(), sheet.grab().toImage()),
                                      0);
                        }
}

// The handle is drawn by its ends and its middle: at every length, from
// the least to a whole page, the same pixels as the style sheet's rounded
// rectangle.
TEST(ReaderStyle, ThePageBarsHandleIsTheSameAtEveryLength) {
    ReaderStyle reader(Fusion().release());
    const qt::PageBarColours colours{QColor(0xee, 0xee, 0xee), QColor(0x8c, 0x8c, 0x8c),
                                     QColor(0x5f, 0x5f, 0x5f)};
    QScrollBar sheet(Qt::Vertical);
    sheet.setStyleSheet(PageBarSheet(colours));
    QScrollBar ours(Qt::Vertical);
    ours.setStyle(&reader);
    qt::SetPageBarColours(&ours, colours);
    for (int height = 24; height <= 720; ++height) {
        SCOPED_TRACE(height);
        for (QScrollBar* bar : {&sheet, &ours}) {
            bar->setRange(0, 0);  // nothing to scroll: the handle is the whole bar
            bar->ensurePolished();
            bar->resize(bar->sizeHint().width(), height);
        }
        const QImage want = sheet.grab().toImage();
        const QImage got = ours.grab().toImage();
        ASSERT_EQ(got == want ? 0 : PixelsApart(got, want), 0);
    }
}

// Fusion, noting the widest tool bar it was asked to draw.
class RecordingStyle : public QProxyStyle {
  public:
    RecordingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ToolBar)
            widest = std::max(widest, option->rect.width());
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable int widest = 0;
};

// Draws the tool bar `option` shows with `style` on a page of `format`,
// `top` rows down the device, through `painter`'s settings.
QImage DrawnBar(const QStyle& style, const QStyleOptionToolBar& option, const QWidget* bar,
                QImage::Format format, int top, const std::function<void(QPainter*)>& settings) {
    QImage page(560, top + option.rect.height() + 8, format);
    page.fill(QColor(90, 140, 200));
    QPainter painter(&page);
    painter.translate(7, top);
    settings(&painter);
    style.drawControl(QStyle::CE_ToolBar, &option, &painter, bar);
    painter.end();
    return page;
}

// The tool bar's panel, drawn a row at a time, is the base style's to the
// pixel, wherever the bar lies and in either colours; what cannot be drawn
// so is drawn by the base style itself.
TEST(ReaderStyle, TheToolBarIsItsBaseStylesToThePixel) {
    QMainWindow window;
    auto* bar = new QToolBar(&window);  // Fusion draws the panel of a main window's bar only
    const std::unique_ptr<QStyle> fusion = Fusion();
    auto* recording = new RecordingStyle;
    ReaderStyle reader(recording);
    const auto plain = [](QPainter*) {};
    const struct {
        const char* what;
        int width;
        bool standing;
        std::function<void(QPainter*)> settings;
        bool byRows;
    } cases[] = {
        {"wide", 520, false, plain, true},
        {"narrow", 17, false, plain, true},
        {"narrower than the strip", 12, false, plain, false},
        {"standing", 520, true, plain, false},
        {"scaled", 260, false, [](QPainter* p) { p->scale(2, 1); }, false},
        {"half opaque", 520, false, [](QPainter* p) { p->setOpacity(0.5); }, false},
    };
    for (const auto& c : cases) {
        for (const bool night : {false, true}) {
            for (const Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::BottomToolBarArea}) {
                for (const auto line :
                     {QStyleOptionToolBar::OnlyOne, QStyleOptionToolBar::Beginning,
                      QStyleOptionToolBar::Middle, QStyleOptionToolBar::End}) {
                    for (const QImage::Format format :
                         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                        for (const int top : {0, 613}) {
                            SCOPED_TRACE(testing::Message()
                                         << c.what << (night ? " night " : " day ") << area
                                         << " line " << line << " format " << format << " top "
                                         << top);
                            QStyleOptionToolBar option;
                            option.initFrom(bar);
                            option.palette = night ? qt::NightPalette() : QPalette();
                            option.rect =
                                c.standing ? QRect(0, 0, 38, c.width) : QRect(0, 0, c.width, 38);
                            option.state = c.standing
                                               ? QStyle::State_Enabled
                                               : QStyle::State_Enabled | QStyle::State_Horizontal;
                            option.toolBarArea = c.standing ? Qt::LeftToolBarArea : area;
                            option.positionOfLine = line;
                            recording->widest = 0;
                            const QImage ours =
                                DrawnBar(reader, option, bar, format, top, c.settings);
                            EXPECT_EQ(recording->widest, c.byRows ? 16 : option.rect.width());
                            const QImage qts =
                                DrawnBar(*fusion, option, bar, format, top, c.settings);
                            EXPECT_EQ(ours == qts ? 0 : PixelsApart(ours, qts), 0);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tav::test
