// Surface: the device context the views draw on, shaped after the handful of
// GDI operations the program uses.
//
// Objects (fonts, pens, brushes, bitmaps) are integer handles; 0 is "none".
// Whoever selects an object into a surface selects the previous one back
// before returning, and deletes the objects it created. Colours are COLORREF
// values 0x00BBGGRR. Coordinates are logical pixels; a rectangle's right and
// bottom edges are exclusive.
//
// Getting a surface for a window and validating its update region belong to
// the window layer: a view is handed the surface it draws on and keeps it.
#pragma once

#include <cstdint>

namespace tav {

using Colour = uint32_t;          // COLORREF 0x00BBGGRR
using SurfaceObject = uintptr_t;  // font, pen, brush or bitmap; 0 = none

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kYellow = 0x00FFFF;

// Stock objects: shared, never deleted.
constexpr int32_t kWhiteBrush = 0;
constexpr int32_t kBlackBrush = 4;

// DrawText format: DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX.
constexpr uint32_t kDrawCentredLine = 0x0825;
// ExtTextOut option: fill the given rectangle with the background colour first.
constexpr uint32_t kEtoOpaque = 0x0002;
// Raster operation of bitmap copies: source copy.
constexpr uint32_t kSourceCopy = 0x00CC0020;
constexpr int32_t kPenSolid = 0;
// Character set of a font family that can show Hebrew.
constexpr uint8_t kHebrewCharset = 177;
constexpr uint8_t kAnsiCharset = 0;

constexpr int32_t kWeightNormal = 400;
constexpr int32_t kWeightBold = 700;

// A logical font. Every field the program does not set stays 0.
struct LogicalFont {
    int32_t height;         // > 0 cell height, < 0 character height, 0 the default size
    int32_t weight;         // 1..1000: 400 normal, 700 bold, 800 extra bold; 0 counts as normal
    char16_t faceName[32];  // 0-terminated; empty = the platform's default face
    bool underline;
};

struct TextMetrics {
    int32_t tmHeight;  // ascent + descent: the line height
    int32_t tmAscent;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;  // the widest advance: the hanging indent unit
};

struct TextSize {
    int32_t cx;
    int32_t cy;
};

struct SurfaceRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// One installed font family, as EnumFontFamilies reports it.
struct FontFamily {
    char16_t faceName[32];  // 0-terminated, cut to 31 units
    uint8_t charset;        // kHebrewCharset when the family has Hebrew glyphs
};

// Called once per family; return false to stop the enumeration.
using FontFamilyCallback = bool (*)(const FontFamily& family, void* context);

class Surface {
  public:
    virtual ~Surface() = default;

    // A new font from `font`, or 0 when none can be made. Deleted by the caller.
    virtual SurfaceObject CreateFontIndirect(const LogicalFont& font) = 0;
    // A new solid brush, or 0. Deleted by the caller.
    virtual SurfaceObject CreateSolidBrush(Colour colour) = 0;
    // A new pen (only kPenSolid, width 0 = one pixel), or 0. Deleted by the caller.
    virtual SurfaceObject CreatePen(int32_t style, int32_t width, Colour colour) = 0;
    // kWhiteBrush or kBlackBrush: a shared brush that is never deleted; 0 for others.
    virtual SurfaceObject GetStockObject(int32_t which) = 0;
    // Makes `object` the current font, pen or brush (by its kind) and returns
    // the one it replaces. Selecting 0 or an unknown handle changes nothing
    // and returns 0.
    virtual SurfaceObject SelectObject(SurfaceObject object) = 0;
    // Releases an object the program created. Stock objects are ignored.
    // Returns false for an unknown handle.
    virtual bool DeleteObject(SurfaceObject object) = 0;

    // Metrics of the selected font.
    virtual bool GetTextMetrics(TextMetrics* out) = 0;
    // Measures the first `count` characters of `text`. `fit` (optional, out)
    // receives how many leading characters have a cumulative width within
    // `maxExtent`; `size` (optional, out) the width and height of all `count`
    // characters. Without `size` a surface may stop as soon as the fit is known.
    virtual bool GetTextExtentExPoint(const char16_t* text, int32_t count, int32_t maxExtent,
                                      int32_t* fit, TextSize* size) = 0;
    // Draws `count` characters of `text`, already in display order, as one
    // line in `rect` per `format` (kDrawCentredLine), clipped to `rect`, on an
    // opaque background of the background colour. Returns the text's height.
    virtual int32_t DrawText(const char16_t* text, int32_t count, const SurfaceRect& rect,
                             uint32_t format) = 0;
    // Draws `count` characters of `text`, already in display order, as one
    // line whose character cell starts at x, y (its top left), in the
    // selected font and the text colour, over what is there (no background
    // of its own). With kEtoOpaque in `options`, `rect` (required then) is
    // first filled with the background colour. The text is not clipped.
    virtual bool ExtTextOut(int32_t x, int32_t y, uint32_t options, const SurfaceRect* rect,
                            const char16_t* text, int32_t count) = 0;

    // Colours: each setter returns the previous value.
    virtual Colour SetTextColor(Colour colour) = 0;
    virtual Colour SetBkColor(Colour colour) = 0;
    virtual Colour GetTextColor() = 0;

    // Fills left..right-1, top..bottom-1 with `brush`.
    virtual bool FillRect(const SurfaceRect& rect, SurfaceObject brush) = 0;
    // Outlines left..right-1, top..bottom-1 with the selected pen and fills
    // the inside with the selected brush.
    virtual bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;

    // Size of a bitmap the platform holds (out parameters), false for an
    // unknown handle.
    virtual bool GetBitmapSize(SurfaceObject bitmap, int32_t* width, int32_t* height) = 0;
    // Copies the source rectangle of `bitmap` into the destination rectangle,
    // scaling as needed, with raster operation `rop` (kSourceCopy).
    virtual bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                            SurfaceObject bitmap, int32_t sourceX, int32_t sourceY,
                            int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) = 0;

    // Moves the pixels of `source` dy rows down (up when dy is negative),
    // within the surface; the rows the move uncovers keep what they held.
    // False, moving nothing, when the surface cannot move its pixels or no
    // longer holds what was drawn on it (a new size, say): the caller then
    // draws everything again.
    virtual bool MovePixels(const SurfaceRect& source, int32_t dy) {
        (void)source;
        (void)dy;
        return false;
    }

    // Reports every installed font family to `callback`.
    virtual void EnumFontFamilies(FontFamilyCallback callback, void* context) = 0;
};

}  // namespace tav
