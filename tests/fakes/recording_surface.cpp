/*
 * Draws nothing; each call updates a small table of fonts, pens and brushes and the handles and
 * colours now selected, then Record appends a SurfaceCall that pairs the call's arguments with
 * that selection. Text metrics come from the FakeMetrics chosen by the selected font's logical
 * height, and widths are sums of per-character widths, so GetTextExtentExPoint and the Width
 * helpers agree. Misuse found along the way is added to `misuse` and the call usually goes on.
 * With `record` false the state still changes but no calls are kept.
 */
#include "fakes/recording_surface.h"

#include <algorithm>

namespace tav::test {

// A height without an entry in metricsByHeight falls back to `metrics`; the default font's logical
// font has height 0, so it uses MetricsFor(0).
const FakeMetrics& RecordingSurface::MetricsFor(int32_t height) const {
    auto it = metricsByHeight.find(height);
    return it != metricsByHeight.end() ? it->second : metrics;
}

// An entry in charWidths holds for every font; other characters take the font's charWidth.
int32_t RecordingSurface::CharWidth(char16_t c, const FakeMetrics& m) const {
    auto it = charWidths.find(c);
    return it != charWidths.end() ? it->second : m.charWidth;
}

int32_t RecordingSurface::Width(std::u16string_view text, int32_t height) const {
    const FakeMetrics& m = MetricsFor(height);
    int32_t width = 0;
    for (char16_t c : text)
        width += CharWidth(c, m);
    return width;
}

// Each byte is widened as unsigned, so a byte of 0x80 or above becomes U+0080 to U+00FF and not a
// negative value.
int32_t RecordingSurface::Width(std::string_view text, int32_t height) const {
    std::u16string wide;
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    return Width(std::u16string_view(wide), height);
}

std::vector<SurfaceCall> RecordingSurface::CallsOf(SurfaceOp op) const {
    std::vector<SurfaceCall> out;
    for (const auto& c : calls) {
        if (c.op == op)
            out.push_back(c);
    }
    return out;
}

LogicalFont RecordingSurface::FontOf(SurfaceObject font) const {
    const Object* o = Find(font);
    // Handles that are unknown or not fonts give an all-zero LogicalFont, as does kDefaultFont,
    // whose stored font is empty.
    return o != nullptr && o->kind == Kind::Font ? o->font : LogicalFont{};
}

bool RecordingSurface::SelectionRestored() const {
    return font_ == kDefaultFont && pen_ == kDefaultPen && brush_ == kStockWhite;
}

int32_t RecordingSurface::LiveObjects() const {
    int32_t live = 0;
    // The four preset stock objects never count; deleted objects stop counting but stay in the
    // map, so a later select or delete of them is noted as misuse.
    for (const auto& [handle, o] : objects_) {
        if (!o.stock && !o.deleted)
            ++live;
    }
    return live;
}

const RecordingSurface::Object* RecordingSurface::Find(SurfaceObject handle) const {
    auto it = objects_.find(handle);
    return it != objects_.end() ? &it->second : nullptr;
}

const FakeMetrics& RecordingSurface::SelectedMetrics() const {
    const Object* o = Find(font_);
    return MetricsFor(o != nullptr ? o->font.height : 0);
}

void RecordingSurface::Record(SurfaceOp op, std::u16string text, SurfaceRect rect,
                              SurfaceObject object, int32_t value) {
    // Callers change the state before calling Record, so turning `record` off drops only the
    // history.
    if (!record)
        return;
    const Object* pen = Find(pen_);
    const Object* brush = Find(brush_);
    // Pen and brush colours are read now, when the call is made, so a later change is not
    // reflected; an unknown handle gives colour 0.
    calls.push_back(SurfaceCall{
        op, std::move(text), rect, object, value, font_, FontOf(font_), pen_, brush_, textColour_,
        bkColour_, pen != nullptr ? pen->colour : 0, brush != nullptr ? brush->colour : 0});
}

SurfaceObject RecordingSurface::CreateFontIndirect(const LogicalFont& font) {
    if (failFonts)
        return 0;
    // Handles start at 100, above the four preset ones, and are never reused, even after a delete.
    const SurfaceObject handle = next_++;
    objects_[handle] = Object{Kind::Font, font, 0, false, false};
    Record(SurfaceOp::CreateFont, {}, {}, handle, font.height);
    return handle;
}

SurfaceObject RecordingSurface::CreateSolidBrush(Colour colour) {
    if (failBrushes)
        return 0;
    const SurfaceObject handle = next_++;
    objects_[handle] = Object{Kind::Brush, {}, colour, false, false};
    Record(SurfaceOp::CreateBrush, {}, {}, handle, static_cast<int32_t>(colour));
    return handle;
}

SurfaceObject RecordingSurface::CreatePen(int32_t style, int32_t width, Colour colour) {
    if (failPens)
        return 0;
    // Another kind of pen is noted but still created and recorded.
    if (style != kPenSolid || width != 0)
        misuse.push_back("a pen other than the solid one-pixel pen");
    const SurfaceObject handle = next_++;
    objects_[handle] = Object{Kind::Pen, {}, colour, false, false};
    Record(SurfaceOp::CreatePen, {}, {}, handle, static_cast<int32_t>(colour));
    return handle;
}

// Only the two stock brushes are known; any other request gives 0.
SurfaceObject RecordingSurface::GetStockObject(int32_t which) {
    if (which == kWhiteBrush)
        return kStockWhite;
    if (which == kBlackBrush)
        return kStockBlack;
    return 0;
}

SurfaceObject RecordingSurface::SelectObject(SurfaceObject object) {
    const Object* o = Find(object);
    // Selecting 0 quietly gives 0; an unknown non-zero handle is noted as misuse.
    if (o == nullptr) {
        if (object != 0)
            misuse.push_back("selecting an unknown object");
        return 0;
    }
    // A deleted object is noted and still selected, so the test sees the state the code would
    // leave.
    if (o->deleted)
        misuse.push_back("selecting a deleted object");
    // The slot is picked by kind, and the handle it held before is returned so the caller can
    // select it back.
    SurfaceObject* slot = o->kind == Kind::Font ? &font_ : o->kind == Kind::Pen ? &pen_ : &brush_;
    const SurfaceObject previous = *slot;
    *slot = object;
    Record(SurfaceOp::Select, {}, {}, object, 0);
    return previous;
}

bool RecordingSurface::DeleteObject(SurfaceObject object) {
    auto it = objects_.find(object);
    // A second delete, or a delete of an unknown handle, is noted and fails.
    if (it == objects_.end() || it->second.deleted) {
        misuse.push_back("deleting an unknown or deleted object");
        return false;
    }
    // Stock objects report success and are neither marked nor recorded, so they stay usable.
    if (it->second.stock)
        return true;
    // A selected object is noted but is still marked deleted.
    if (object == font_ || object == pen_ || object == brush_)
        misuse.push_back("deleting a selected object");
    it->second.deleted = true;
    Record(SurfaceOp::Delete, {}, {}, object, 0);
    return true;
}

bool RecordingSurface::GetTextMetrics(TextMetrics* out) {
    const FakeMetrics& m = SelectedMetrics();
    *out = TextMetrics{m.height, m.ascent, m.charWidth, m.maxCharWidth};
    Record(SurfaceOp::Metrics, {}, {}, font_, 0);
    return true;
}

bool RecordingSurface::GetTextExtentExPoint(const char16_t* text, int32_t count, int32_t maxExtent,
                                            int32_t* fit, TextSize* size) {
    const FakeMetrics& m = SelectedMetrics();
    int32_t width = 0;
    int32_t fitted = 0;
    bool within = true;
    // `fitted` counts the leading characters whose running width stays within maxExtent; once one
    // goes past it, no later character counts. With width 8, "abcd" and maxExtent 20, the running
    // widths are 8, 16 and 24, so fit is 2 and the size is 32 wide.
    for (int32_t i = 0; i < count; ++i) {
        width += CharWidth(text[i], m);
        if (within && width <= maxExtent)
            fitted = i + 1;
        else
            within = false;
    }
    if (fit != nullptr)
        *fit = fitted;
    if (size != nullptr)
        *size = TextSize{width, m.height};
    // A negative count is recorded as empty text.
    Record(SurfaceOp::Extent, std::u16string(text, static_cast<size_t>(std::max(count, 0))), {}, 0,
           maxExtent);
    return true;
}

int32_t RecordingSurface::DrawText(const char16_t* text, int32_t count, const SurfaceRect& rect,
                                   uint32_t format) {
    Record(SurfaceOp::DrawText, std::u16string(text, static_cast<size_t>(std::max(count, 0))), rect,
           0, static_cast<int32_t>(format));
    // Gives the selected font's height, the height of one line.
    return SelectedMetrics().height;
}

bool RecordingSurface::ExtTextOut(int32_t x, int32_t y, uint32_t options, const SurfaceRect* rect,
                                  const char16_t* text, int32_t count) {
    // The misuse is noted but the call is still recorded; a missing rectangle is recorded as an
    // all-zero one.
    if ((options & kEtoOpaque) != 0 && rect == nullptr)
        misuse.push_back("an opaque ExtTextOut without a rectangle");
    Record(SurfaceOp::ExtTextOut, std::u16string(text, static_cast<size_t>(std::max(count, 0))),
           rect != nullptr ? *rect : SurfaceRect{}, 0, static_cast<int32_t>(options));
    // Only when recording does calls.back() hold this call, so the start point is set only then.
    if (record) {
        calls.back().x = x;
        calls.back().y = y;
    }
    return true;
}

Colour RecordingSurface::SetTextColor(Colour colour) {
    const Colour previous = textColour_;
    textColour_ = colour;
    Record(SurfaceOp::SetTextColor, {}, {}, 0, static_cast<int32_t>(colour));
    return previous;
}

Colour RecordingSurface::SetBkColor(Colour colour) {
    const Colour previous = bkColour_;
    bkColour_ = colour;
    Record(SurfaceOp::SetBkColor, {}, {}, 0, static_cast<int32_t>(colour));
    return previous;
}

bool RecordingSurface::FillRect(const SurfaceRect& rect, SurfaceObject brush) {
    const Object* o = Find(brush);
    // Stock brushes pass, since they are live brushes; a pen, a font or a deleted brush is
    // refused.
    if (o == nullptr || o->kind != Kind::Brush || o->deleted) {
        misuse.push_back("filling with something that is not a live brush");
        return false;
    }
    Record(SurfaceOp::FillRect, {}, rect, brush, static_cast<int32_t>(o->colour));
    return true;
}

bool RecordingSurface::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Record(SurfaceOp::Rectangle, {}, SurfaceRect{left, top, right, bottom}, 0, 0);
    return true;
}

// No bitmap has a size here.
bool RecordingSurface::GetBitmapSize(SurfaceObject, int32_t*, int32_t*) {
    return false;
}

bool RecordingSurface::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                                  SurfaceObject bitmap, int32_t, int32_t, int32_t, int32_t,
                                  uint32_t rop) {
    // The recorded rectangle is the destination, built from its origin and size; the source
    // arguments are dropped.
    Record(SurfaceOp::StretchBlt, {}, SurfaceRect{x, y, x + width, y + height}, bitmap,
           static_cast<int32_t>(rop));
    return true;
}

bool RecordingSurface::MovePixels(const SurfaceRect& source, int32_t dy) {
    // A refusal records nothing.
    if (!movesPixels)
        return false;
    Record(SurfaceOp::MovePixels, {}, source, 0, dy);
    return true;
}

void RecordingSurface::EnumFontFamilies(FontFamilyCallback callback, void* context) {
    for (const FontFamily& family : families) {
        // A false answer from the callback ends the listing early.
        if (!callback(family, context))
            return;
    }
}

}  // namespace tav::test
