// A Surface with metrics the test chooses that records every call.
//
// Every character is `charWidth` pixels wide (unless charWidths says
// otherwise) and every font has the metrics of its logical height, so a test
// derives expected widths from strings (Width(u"abc ")) instead of writing
// pixel literals. Each recorded call carries its arguments and what was
// selected when it was made: font (with its logical font), pen, brush and
// both colours. Misuse (selecting or deleting an object that was deleted,
// deleting a selected object) is noted in `misuse` rather than ignored.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace tav::test {

struct FakeMetrics {
    int32_t charWidth = 8;
    int32_t height = 16;
    int32_t maxCharWidth = 12;
    int32_t ascent = 13;
};

enum class SurfaceOp {
    CreateFont,
    CreateBrush,
    CreatePen,
    Select,
    Delete,
    Metrics,
    Extent,
    DrawText,
    ExtTextOut,
    SetTextColor,
    SetBkColor,
    FillRect,
    Rectangle,
    StretchBlt,
    MovePixels,
};

struct SurfaceCall {
    SurfaceOp op;
    std::u16string text;   // DrawText, ExtTextOut and Extent: the characters given
    SurfaceRect rect;      // DrawText, ExtTextOut (its rectangle), FillRect, Rectangle, StretchBlt,
                           // MovePixels (the source)
    SurfaceObject object;  // Select, Delete, FillRect brush, the object created
    int32_t value;         // format, options, colour, maximum extent, as the call has it
    // What was selected when the call was made.
    SurfaceObject font;
    LogicalFont logicalFont;  // of `font`
    SurfaceObject pen;
    SurfaceObject brush;
    Colour textColour;
    Colour bkColour;
    Colour penColour;
    Colour brushColour;
    int32_t x = 0;  // ExtTextOut: where the text starts
    int32_t y = 0;
};

class RecordingSurface final : public Surface {
  public:
    // Handles of what a new surface has selected, and of the stock brushes.
    static constexpr SurfaceObject kDefaultFont = 1;
    static constexpr SurfaceObject kDefaultPen = 2;
    static constexpr SurfaceObject kStockWhite = 3;
    static constexpr SurfaceObject kStockBlack = 4;

    FakeMetrics metrics;                             // fonts without an entry below
    std::map<int32_t, FakeMetrics> metricsByHeight;  // by logical-font height
    std::map<char16_t, int32_t> charWidths;          // per-character widths for every font
    bool record = true;                              // false: keep no calls (fuzzing)
    bool failFonts = false;
    bool failBrushes = false;
    bool failPens = false;
    // What EnumFontFamilies reports, in this order.
    std::vector<FontFamily> families = {FontFamily{{u'F', u'a', u'k', u'e'}, kHebrewCharset}};

    std::vector<SurfaceCall> calls;
    std::vector<std::string> misuse;

    // Metrics of a font of logical height `height`.
    const FakeMetrics& MetricsFor(int32_t height) const;
    // Width of `text` in a font of logical height `height`.
    int32_t Width(std::u16string_view text, int32_t height = 0) const;
    int32_t Width(std::string_view text, int32_t height = 0) const;

    // Recorded calls of one kind, in order.
    std::vector<SurfaceCall> CallsOf(SurfaceOp op) const;
    // The logical font a font handle was made from (all zero for the default font).
    LogicalFont FontOf(SurfaceObject font) const;

    // True when the font, pen and brush selected now are those a new surface has.
    bool SelectionRestored() const;
    // Fonts, pens and brushes created and not yet deleted.
    int32_t LiveObjects() const;
    SurfaceObject SelectedFont() const { return font_; }
    Colour TextColour() const { return textColour_; }
    Colour BkColour() const { return bkColour_; }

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
    // Recorded with dy as the value; refused (as a surface that cannot move
    // its pixels) unless movesPixels is set.
    bool MovePixels(const SurfaceRect& source, int32_t dy) override;
    bool movesPixels = false;

  private:
    enum class Kind { Font, Pen, Brush };
    struct Object {
        Kind kind;
        LogicalFont font;
        Colour colour;
        bool stock;
        bool deleted;
    };

    const Object* Find(SurfaceObject handle) const;
    const FakeMetrics& SelectedMetrics() const;
    int32_t CharWidth(char16_t c, const FakeMetrics& m) const;
    void Record(SurfaceOp op, std::u16string text, SurfaceRect rect, SurfaceObject object,
                int32_t value);

    std::map<SurfaceObject, Object> objects_ = {
        {kDefaultFont, {Kind::Font, {}, 0, true, false}},
        {kDefaultPen, {Kind::Pen, {}, kBlack, true, false}},
        {kStockWhite, {Kind::Brush, {}, kWhite, true, false}},
        {kStockBlack, {Kind::Brush, {}, kBlack, true, false}},
    };
    SurfaceObject next_ = 100;
    SurfaceObject font_ = kDefaultFont;
    SurfaceObject pen_ = kDefaultPen;
    SurfaceObject brush_ = kStockWhite;
    Colour textColour_ = kBlack;
    Colour bkColour_ = kWhite;
};

}  // namespace tav::test
