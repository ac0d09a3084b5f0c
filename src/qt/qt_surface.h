// The Surface of the Qt layer: QPainter on a QImage back buffer.
//
// Text arrives in display order; every string is drawn wrapped in U+202D ...
// U+202C (left-to-right override) so that Qt never reorders it. Widths and
// fit counts come from the font's own advances (kerning off, so that what is
// measured is what is drawn). Fonts follow the logical font: a positive
// height is the cell height (ascent + descent), a negative one the character
// height (the pixel size), 0 the desktop's default size. The back buffer has
// the device pixel ratio of the screen it is shown on, so text stays crisp on
// high-DPI screens while the program works in logical pixels.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <memory>
#include <unordered_map>

#include "platform/surface.h"

namespace tav {

class QtSurface final : public Surface {
  public:
    // A white back buffer of width x height logical pixels.
    QtSurface(int width, int height, qreal devicePixelRatio = 1.0);
    ~QtSurface() override;
    QtSurface(const QtSurface&) = delete;
    QtSurface& operator=(const QtSurface&) = delete;

    // A new white back buffer; objects and selections stay.
    void Resize(int width, int height, qreal devicePixelRatio);
    // The back buffer with everything drawn so far.
    const QImage& Image();
    // The QFont a font handle stands for (the default font for others).
    QFont FontOf(SurfaceObject font) const;
    // A font handle for `font` as it is (for drawing in a widget's own
    // font); deleted like any other.
    SurfaceObject AddFont(const QFont& font);
    // The font handle selected now.
    SurfaceObject selectedFont() const { return font_; }

    SurfaceObject CreateFontIndirect(const LogicalFont& font) override;
    SurfaceObject CreateSolidBrush(Colour colour) override;
    SurfaceObject CreatePen(int32_t style, int32_t width, Colour colour) override;
    SurfaceObject GetStockObject(int32_t which) override;
    SurfaceObject SelectObject(SurfaceObject object) override;
    bool DeleteObject(SurfaceObject object) override;
    bool GetTextMetrics(TextMetrics* out) override;
    bool GetTextExtentExPoint(const char16_t* text, int32_t count, int32_t maxExtent, int32_t* fit,
                              TextSize* size) override;
    int32_t DrawText(const char16_t* text, int32_t count, const SurfaceRect& rect,
                     uint32_t format) override;
    bool ExtTextOut(int32_t x, int32_t y, uint32_t options, const SurfaceRect* rect,
                    const char16_t* text, int32_t count) override;
    Colour SetTextColor(Colour colour) override;
    Colour SetBkColor(Colour colour) override;
    Colour GetTextColor() override { return textColour_; }
    bool FillRect(const SurfaceRect& rect, SurfaceObject brush) override;
    bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool GetBitmapSize(SurfaceObject bitmap, int32_t* width, int32_t* height) override;
    bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, SurfaceObject bitmap,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                    uint32_t rop) override;
    void EnumFontFamilies(FontFamilyCallback callback, void* context) override;
    bool MovePixels(const SurfaceRect& source, int32_t dy) override;
    // Moves MovePixels made.
    int64_t pixelMoves() const { return pixelMoves_; }

    // The QFont of a logical font, as CreateFontIndirect makes it.
    static QFont MakeFont(const LogicalFont& font);
    // The family of logical fonts with an empty face name; without one they
    // take the application's font.
    static void SetDefaultFamily(const QString& family);
    // Where faces keep what they learnt between runs (glyph masks, advances,
    // blends); empty (the default) keeps nothing. Surfaces made after the
    // call use it.
    static void SetFaceCacheFolder(const QString& folder);
    // Glyph masks this process has learnt from Qt's drawing (the others it
    // drew with came from the faces' cache).
    static int64_t MasksLearnt();
    // Makes the Culmus "David CLM" face, when installed, the family of
    // logical fonts with an empty face name: it has every Hebrew letter the
    // almanac uses. The reader and --render fall back to it alike.
    static void UseReadingFaceAsDefault();
    // COLORREF 0x00BBGGRR as a QColor.
    static QColor ToQColor(Colour colour);
    // The colour that stands for `colour` in night reading.
    static QColor NightColour(Colour colour);
    // Night reading: every colour drawn from now on is its night colour,
    // and pictures are drawn inverted. The program repaints after a change.
    void SetNight(bool on);
    bool night() const { return night_; }
    // Whether DrawText composites runs on a solid background itself from
    // Qt's glyph masks (the default) or hands every run to QPainter. Both
    // give the same pixels; the second is the reference the first is
    // checked against.
    void SetOwnTextBlit(bool on) { ownBlit_ = on; }
    // Runs DrawText composited itself, and runs it gave to QPainter.
    int64_t ownBlitRuns() const { return ownBlitRuns_; }
    int64_t qtTextRuns() const { return qtTextRuns_; }

  private:
    enum class Kind { Font, Pen, Brush };
    struct FontData;
    struct Object {
        Kind kind;
        bool stock;
        Colour colour;
        std::shared_ptr<FontData> font;  // shared by the objects of one font
    };

    Object* Find(SurfaceObject handle);
    const Object* Find(SurfaceObject handle) const;
    // One of the program's pictures (QtBitmaps); none for the surface's own objects.
    const QImage* BitmapOf(SurfaceObject bitmap) const;
    FontData& SelectedFont();
    QPainter& Painter();
    // The back buffer, made white at the size of the last Resize if it is
    // not made yet.
    QImage& Buffer();
    // The back buffer's pixels to write to directly, from its first row.
    uchar* WritableBits();
    // The painter's origin on the buffer's first row.
    void PlacePainter();
    // MovePixels by copying the rows themselves.
    bool MoveRows(const QRect& to, int32_t dy);
    SurfaceObject Add(Object object);
    // The data of a font object for `font` (and `sized`, see FontData): an
    // object of the same font already made shares its own, so the face's
    // file is read and checked once and what one learns serves both.
    std::shared_ptr<FontData> FontDataFor(const QFont& font, const QRawFont& sized);
    // MakeFont, and where it found the size by rescaling the face, the face
    // at that size in `sized`.
    static QFont MakeFont(const LogicalFont& font, QRawFont* sized);
    // DrawText's glyphs composited straight into the back buffer; false
    // (nothing drawn) when this run needs Qt's own text path.
    bool BlitGlyphs(FontData& font, const char16_t* text, const quint32* glyphs,
                    const qreal* offsets, int32_t count, int32_t x, int32_t y, qreal width,
                    const QRect& clip);

    // Null until drawn on or shown after a Resize. Once pixels have been
    // moved it is taller than the buffer: its rows from origin_ on are the
    // buffer's, and a move shifts origin_ instead of the rows.
    QImage image_;
    int origin_ = 0;
    QImage shown_;  // the buffer's rows of a taller image, as Image() hands them out
    QSize pixels_;
    qreal ratio_ = 1.0;
    QColor blank_;
    std::unique_ptr<QPainter> painter_;
    std::unordered_map<SurfaceObject, Object> objects_;
    SurfaceObject next_ = 16;
    SurfaceObject defaultFont_ = 0;
    SurfaceObject defaultPen_ = 0;
    SurfaceObject font_ = 0;
    SurfaceObject pen_ = 0;
    SurfaceObject brush_ = 0;
    SurfaceObject whiteBrush_ = 0;
    SurfaceObject blackBrush_ = 0;
    QColor Shown(Colour colour) const;

    bool night_ = false;
    bool ownBlit_ = true;
    int64_t ownBlitRuns_ = 0;
    int64_t qtTextRuns_ = 0;
    int64_t pixelMoves_ = 0;
    Colour textColour_ = kBlack;
    Colour bkColour_ = kWhite;
};

}  // namespace tav
